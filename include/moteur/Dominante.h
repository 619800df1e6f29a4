#ifndef MOTEUR_DOMINANTE_H
#define MOTEUR_DOMINANTE_H

#include <Magick++.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The dominant colour of a photo: its distinct colours counted, ranked, the
// most frequent 5 % averaged.
namespace moteur
{
// One distinct colour: red, green and blue packed 16 bits each, and its count.
struct CouleurComptee
{
    uint64_t cle;
    uint64_t nombre;
};

inline uint64_t Cle(uint64_t r, uint64_t g, uint64_t b)
{
    return (r << 32) | (g << 16) | b;
}

// A rectangle of pixels in memory: `hauteur` rows of `largeur` pixels, each
// row `pas` pixels after the previous one.
struct Zone
{
    const Magick::PixelPacket* pixels;
    size_t largeur, hauteur, pas;
    const Magick::PixelPacket* Ligne(size_t y) const { return pixels + y * pas; }
};

Zone ZoneDe(const Magick::Image& image, size_t x, size_t y, size_t largeur, size_t hauteur);

// Every distinct colour of the zone and its count, in no particular order.
std::vector<CouleurComptee> CompteCouleurs(const Zone& zone);

// The same through the library's histogram.
std::vector<CouleurComptee> CompteCouleursBibliotheque(const Magick::Image& image);

bool AvantDansLeClassement(const CouleurComptee& a, const CouleurComptee& b);

// The dominant colour of the rectangle of `image`.
Magick::Color CouleurDominante(const Magick::Image& image, size_t x, size_t y, size_t largeur,
                               size_t hauteur);
} // namespace moteur

#endif
