#ifndef MOTEUR_DECODAGE_H
#define MOTEUR_DECODAGE_H

#include <Magick++.h>

#include <cstddef>

// A photo decoded into the framed image, upright and in sRGB.
namespace moteur
{
// Keeps a greyscale image able to hold a colour drawn on it.
void GardeLesCouleurs(Magick::Image& image, const Magick::Color& couleur);

bool EspaceGris(MagickCore::ColorspaceType espace);

// Turns the pixels upright as the photo is displayed.
void MetDebout(Magick::Image& image);

// Brings a photo in another colour space than sRGB or greyscale to sRGB.
void VersSrgb(Magick::Image& image);

// Drops a colour profile whose colour space is not that of the components
// `image` is to be written with.
void ProfilDesComposantes(Magick::Image& image);

// Reads the JPEG `blob` into `image`, with its options: its header alone
// (`entete`) or whole. Throws the library's exception, warnings too, but for
// those that leave the photo whole (Avertissements.h).
void LitPhoto(Magick::Image& image, const Magick::Blob& blob, bool entete);

// The photo must be read whole (turned, brought to sRGB, transparent).
bool LectureComplete(const Magick::Image& entete);

// The framed image, `marge` pixels more on every side than `photo`.
Magick::Image Canevas(Magick::Image& photo, size_t marge);

// Decodes the JPEG `blob` (whose header is `entete`) inside the frames.
void DecodeDans(Magick::Image& canevas, const Magick::Image& entete, const Magick::Blob& blob,
                size_t marge);

// Copies `photo` inside the frames.
void CopieDans(Magick::Image& canevas, const Magick::Image& photo, size_t marge);
} // namespace moteur

#endif
