#ifndef IMAGESTEST_H
#define IMAGESTEST_H

#include "moteur/Constantes.h"

#include <Magick++.h>
#include <string>

// Helpers for tests that work on real JPEG files and real directories.
namespace imagestest
{

// A fresh, empty temporary directory, removed with the object.
class RepertoireTemporaire
{
public:
    RepertoireTemporaire();
    ~RepertoireTemporaire();
    const std::string& Chemin() const { return chemin; }
    std::string operator/(const std::string& nom) const { return chemin + "/" + nom; }

private:
    std::string chemin;
};

// Writes a JPEG of one flat colour (8-bit components) to `chemin`, quality 95.
void EcritJpegUni(const std::string& chemin, unsigned largeur, unsigned hauteur, unsigned char r,
                  unsigned char g, unsigned char b);

// Writes an image exactly as given (format taken from the name) without IM
// interpreting characters of the name.
void EcritImage(Magick::Image image, const std::string& chemin);

// Marks `image` as stored with this EXIF orientation (2 to 8: on its side or
// mirrored): an EXIF block holding only the orientation, and the orientation.
void Oriente(Magick::Image& image, int orientation);

// Reads an image without IM interpreting characters of the name.
Magick::Image LitImage(const std::string& chemin);

// The 8-bit colour of one pixel, read through getConstPixels.
struct Rgb8
{
    int r, g, b;
};
Rgb8 Pixel(const Magick::Image& image, long x, long y);

// True when every component of `c` lies within `tolerance` of (r, g, b).
bool Proche(const Rgb8& c, int r, int g, int b, int tolerance = 6);

bool FichierExiste(const std::string& chemin);
void EcritFichier(const std::string& chemin, const std::string& contenu);
std::string LitFichier(const std::string& chemin);
} // namespace imagestest

#endif
