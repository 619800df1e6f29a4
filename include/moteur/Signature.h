#ifndef MOTEUR_SIGNATURE_H
#define MOTEUR_SIGNATURE_H

#include <Magick++.h>

#include <string>

// The signature's size: as asked where it fits the photo, smaller where not.
namespace moteur
{
// Where the signature goes on the framed image: the frames' total width, the
// inset from the right edge and from the top or bottom edge, the corner
// (NorthEastGravity or SouthEastGravity).
struct PlaceSignature
{
    long cadres;
    long retrait;
    MagickCore::GravityType coin;
};

// The bounding area given to the annotation for an image of `colonnes` ×
// `lignes` pixels: the text ends `retrait` pixels from the right edge and
// from the corner's top or bottom edge.
Magick::Geometry AncrageSignature(size_t colonnes, size_t lignes, long retrait,
                                  MagickCore::GravityType coin);

// Pixels that the drawn ink may reach beyond the library's metrics at a
// point size (a glyph's negative side bearing, antialiasing).
double DebordEncre(int points);

struct BoiteEncre
{
    long x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive
    bool Vide() const { return x1 < x0; }
};

// The pixels that annotating `texte` on `image` at `place` changes, with the
// image's own font settings at its current point size: the box of every
// pixel the glyphs cover, in the image's coordinates, whether or not on the
// image. The image is left as it is; the text is drawn on a scratch image.
BoiteEncre EncreDuTexte(const Magick::Image& image, const std::string& texte,
                        const PlaceSignature& place);

// Whether `texte` at `image`'s current point size fits `place`: its advance
// and ascent-to-descent height within the room (the photo inside the frames,
// up to the inset), and its ink inside the frames. The ink is drawn only
// when the metrics leave less than `DebordEncre` to spare.
bool TexteTient(Magick::Image& image, const std::string& texte, const PlaceSignature& place);

// The point size to draw `texte` at: `points` when the text fits `place` at
// that size, else the largest smaller size (1 at least) that fits. The
// image's point size is left at an unspecified value: the caller sets the
// one returned.
int TailleQuiTient(Magick::Image& image, const std::string& texte, int points,
                   const PlaceSignature& place);
} // namespace moteur

#endif
