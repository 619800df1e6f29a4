#ifndef MOTEUR_TEST_H
#define MOTEUR_TEST_H

#include "Encadreur.h"
#include "ImagesTest.h"
#include "moteur/Dominante.h"
#include "moteur/Texte.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace moteurtest
{
struct Rgb16
{
    unsigned r, g, b;
    bool operator==(const Rgb16& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline Rgb16 Composantes(const Magick::Color& c)
{
    return Rgb16{c.redQuantum(), c.greenQuantum(), c.blueQuantum()};
}

// The dominant colour of the whole image, computed afresh.
inline Rgb16 Dominante(const Magick::Image& image)
{
    return Composantes(moteur::CouleurDominante(image, 0, 0, image.columns(), image.rows()));
}

inline std::ostream& operator<<(std::ostream& os, const Rgb16& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// An image whose pixels are exactly the given 16-bit colours, row by row.
inline Magick::Image ImageDePixels(size_t largeur, size_t hauteur, const std::vector<Rgb16>& px)
{
    std::vector<uint16_t> donnees;
    donnees.reserve(px.size() * 3);
    for (const Rgb16& c : px)
    {
        donnees.push_back(static_cast<uint16_t>(c.r));
        donnees.push_back(static_cast<uint16_t>(c.g));
        donnees.push_back(static_cast<uint16_t>(c.b));
    }
    return Magick::Image(largeur, hauteur, "RGB", Magick::ShortPixel, donnees.data());
}

// One row holding each colour as many times as its count.
inline Magick::Image ImageDeComptes(const std::vector<std::pair<Rgb16, unsigned>>& comptes)
{
    std::vector<Rgb16> px;
    for (const auto& c : comptes)
        px.insert(px.end(), c.second, c.first);
    return ImageDePixels(px.size(), 1, px);
}
inline wxString W(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

inline std::string U(const wxString& texte)
{
    return std::string(texte.utf8_str());
}

// A source and a destination directory with an engine pointed at them.
struct Essai
{
    imagestest::RepertoireTemporaire source, destination;
    Encadreur e;
    Essai()
    {
        e.SetRepertoireSource(W(source.Chemin()));
        e.SetRepertoireDestination(W(destination.Chemin()));
    }
    void Source(const std::string& nom, unsigned l, unsigned h, int r = 128, int g = 128,
                int b = 128)
    {
        imagestest::EcritJpegUni(source / nom, l, h, static_cast<unsigned char>(r),
                                 static_cast<unsigned char>(g), static_cast<unsigned char>(b));
    }
    std::set<std::string> Ecrits() const
    {
        std::set<std::string> noms;
        for (const auto& f : std::filesystem::directory_iterator(destination.Chemin()))
            noms.insert(f.path().filename().string());
        return noms;
    }
};

struct Boite
{
    long x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; // inclusive
    bool Vide() const { return x1 < 0; }
};

// Bounding box of the pixels of `rect` that differ clearly from the flat
// background (the signature's ink): by more than `seuil`, the sum of the
// three 8-bit components' differences.
inline Boite Encre(const Magick::Image& image, int r, int g, int b, long rx0, long ry0, long rx1,
                   long ry1, int seuil = 150)
{
    Boite boite;
    const size_t largeur = static_cast<size_t>(rx1 - rx0);
    for (long y = ry0; y < ry1; ++y)
    {
        const Magick::PixelPacket* p = image.getConstPixels(rx0, y, largeur, 1);
        for (size_t i = 0; i < largeur; ++i)
        {
            const int d = std::abs(p[i].red / 257 - r) + std::abs(p[i].green / 257 - g) +
                          std::abs(p[i].blue / 257 - b);
            if (d > seuil)
            {
                const long x = rx0 + static_cast<long>(i);
                boite.x0 = std::min(boite.x0, x);
                boite.x1 = std::max(boite.x1, x);
                boite.y0 = std::min(boite.y0, y);
                boite.y1 = std::max(boite.y1, y);
            }
        }
    }
    return boite;
}

inline std::string Octets(const std::string& chemin)
{
    return imagestest::LitFichier(chemin);
}
} // namespace moteurtest

#endif
