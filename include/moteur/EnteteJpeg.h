#ifndef MOTEUR_ENTETEJPEG_H
#define MOTEUR_ENTETEJPEG_H

#include <Magick++.h>

#include <cstddef>
#include <string>

// The size a JPEG stream declares, read before anything is decoded.
namespace moteur
{
// The size in the frame header of the `n` bytes at `p`; false when no such
// header comes before the image data.
bool TailleDeclaree(const unsigned char* p, size_t n, size_t& largeur, size_t& hauteur);

// False, with `raison` set, when the declared size passes the library's limits.
bool TailleAcceptee(const Magick::Blob& blob, std::string& raison);
} // namespace moteur

#endif
