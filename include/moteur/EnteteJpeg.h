#ifndef MOTEUR_ENTETEJPEG_H
#define MOTEUR_ENTETEJPEG_H

#include <Magick++.h>

#include <cstddef>
#include <string>
#include <vector>

// The size a JPEG stream declares, read before anything is decoded.
namespace moteur
{
// The size in the frame header of the `n` bytes at `p`; false when no such
// header comes before the image data.
bool TailleDeclaree(const unsigned char* p, size_t n, size_t& largeur, size_t& hauteur);

// The frames' widths in pixels around a photo whose long side is `cote`: each
// fraction of it, rounded down.
std::vector<size_t> LargeursCadres(size_t cote, const std::vector<double>& fractions);

// The size an image of `largeur` × `hauteur` pixels is scaled to so as to fit
// `cote` × `cote`, as the library computes it.
void TailleRedimensionnee(size_t cote, size_t& largeur, size_t& hauteur);

// False, with `raison` set, when the declared size `largeur` × `hauteur` passes
// the library's limits, or the size framed by frames of `fractions` of the
// long side, or that size scaled to `redimensionnement` (0: unscaled).
bool TailleAcceptee(size_t largeur, size_t hauteur, std::string& raison,
                    const std::vector<double>& fractions = {}, size_t redimensionnement = 0);

// The same for the size in the frame header of `blob`; true when none is
// found (the decoder reports what is wrong).
bool TailleAcceptee(const Magick::Blob& blob, std::string& raison,
                    const std::vector<double>& fractions = {}, size_t redimensionnement = 0);
} // namespace moteur

#endif
