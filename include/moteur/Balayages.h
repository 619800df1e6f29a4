#ifndef MOTEUR_BALAYAGES_H
#define MOTEUR_BALAYAGES_H

#include <cstddef>

// The scans a JPEG stream holds, read from its markers.
namespace moteur
{
// True when the scans among the `n` bytes at `p` bring every coefficient of
// every component of the frame to its full precision: nothing but the end
// marker can be missing after them (the decoder tells whether the last
// scan's data is whole).
bool BalayagesComplets(const unsigned char* p, size_t n);

// True when the `n` bytes at `p` hold no end-of-image marker.
bool SansMarqueurDeFin(const unsigned char* p, size_t n);
} // namespace moteur

#endif
