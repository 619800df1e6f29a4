#ifndef MOTEUR_BIBLIOTHEQUE_H
#define MOTEUR_BIBLIOTHEQUE_H

#include <Magick++.h>

#include <string>

// The image library's start and the limits it is given.
namespace moteur
{
// The library's limits, set once for the process before any image is read:
// a photograph's pixels stay in memory, an image of absurd declared size is
// refused before anything is allocated for it.
struct Limites
{
    MagickCore::MagickSizeType cote = 32000;         // pixels, width and height
    MagickCore::MagickSizeType aire = 160000000;     // pixels
    MagickCore::MagickSizeType disque = 1ull << 30;  // bytes of disk cache
    MagickCore::MagickSizeType memoire = 4ull << 30; // bytes, heap and maps
    MagickCore::MagickSizeType fils = 1;

    // Memory from the machine's size, threads from the usable cores.
    Limites();
};

const Limites& LimitesBibliotheque();

// A directory holding a policy file with the limits `l`, or "" when it
// could not be written.
std::string PolitiqueTemporaire(const Limites& l);

// Starts the library with the limits, once for the process.
void PrepareBibliotheque();
} // namespace moteur

#endif
