#ifndef MOTEUR_SIGNATURE_H
#define MOTEUR_SIGNATURE_H

#include <Magick++.h>

#include <string>

// The signature's size: as asked where it fits the photo, smaller where not.
namespace moteur
{
// Pixels that the drawn ink may reach beyond the library's metrics at a
// point size (a glyph's negative side bearing, antialiasing): the text keeps
// this much clear of the room's edges.
double DebordEncre(int points);

// Whether `texte`, drawn with `image`'s own font settings at its current
// point size, keeps its ink within `largeur` × `hauteur` pixels.
bool TexteTient(Magick::Image& image, const std::string& texte, double largeur, double hauteur);

// The point size to draw `texte` at: `points` when the text fits
// `largeur` × `hauteur` at that size, else the largest smaller size (1 at
// least) that fits. The image's point size is left at an unspecified value:
// the caller sets the one returned.
int TailleQuiTient(Magick::Image& image, const std::string& texte, int points, double largeur,
                   double hauteur);
} // namespace moteur

#endif
