#ifndef MOTEUR_TAS_H
#define MOTEUR_TAS_H

#include <cstddef>

// The heap's handling of the large pixel buffers of the photos.
namespace moteur
{
// Grows the heap on huge pages to hold `octets` more bytes of large buffers.
void PrepareTas(size_t octets);

// Gives the heap's free memory back to the system.
void RendsLeTas();
} // namespace moteur

#endif
