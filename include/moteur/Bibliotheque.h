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

// Starts the library with the limits, once for the process. It changes the
// environment for a moment: programs call it before starting any thread (the
// engine's constructor calls it too, for programs that only frame).
void PrepareBibliotheque();

// After that, why the library's limits are not the program's (French), or "".
const std::string& EchecBibliotheque();
} // namespace moteur

#endif
