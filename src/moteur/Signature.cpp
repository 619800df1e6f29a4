#include "moteur/Signature.h"

#include <cmath>

namespace moteur
{
Magick::Geometry AncrageSignature(size_t colonnes, size_t lignes, long retrait,
                                  MagickCore::GravityType coin)
{
    const ssize_t decalage = static_cast<ssize_t>(retrait);
    if (coin == MagickCore::NorthEastGravity)
        return Magick::Geometry(colonnes, 0, decalage, decalage, false, true);
    return Magick::Geometry(colonnes, lignes, decalage, decalage, false, false);
}

double DebordEncre(int points)
{
    // The widest seen, with the library's default font, is a "ĵ" whose hook
    // passes its advance by 0.04 em, and faint edge pixels at small sizes.
    return 3 + points / 25.0;
}

BoiteEncre EncreDuTexte(const Magick::Image& image, const std::string& texte,
                        const PlaceSignature& place)
{
    Magick::TypeMetric m;
    const_cast<Magick::Image&>(image).fontTypeMetrics(texte, &m);
    // Room around the metrics' box for any overhang; ink reaching the
    // scratch's edge is reported as reaching beyond it.
    const long points = static_cast<long>(image.fontPointsize());
    const long bord = points / 2 + 8;
    const long largeur = static_cast<long>(std::ceil(m.textWidth())) + 2 * bord;
    const long hauteur = static_cast<long>(std::ceil(m.ascent() - m.descent())) + 2 * bord;

    // A copy of one pixel carries the image's options (font, density, stroke,
    // encoding...) and attributes; then black, ink white.
    Magick::Image brouillon(image, Magick::Geometry(1, 1, 0, 0));
    brouillon.backgroundColor(Magick::Color(0, 0, 0));
    brouillon.extent(Magick::Geometry(largeur, hauteur));
    brouillon.erase();
    // The page's offsets move the text; its size, the scratch's own.
    brouillon.image()->page.x = image.constImage()->page.x;
    brouillon.image()->page.y = image.constImage()->page.y;
    brouillon.fillColor(Magick::Color(65535, 65535, 65535));
    if (brouillon.strokeColor().isValid() && brouillon.strokeColor().alpha() < 1.0)
        brouillon.strokeColor(Magick::Color(65535, 65535, 65535));
    brouillon.annotate(texte,
                       AncrageSignature(static_cast<size_t>(largeur), static_cast<size_t>(hauteur),
                                        bord, place.coin),
                       place.coin);

    BoiteEncre boite;
    boite.x0 = largeur;
    boite.y0 = hauteur;
    const Magick::PixelPacket* p = brouillon.getConstPixels(0, 0, largeur, hauteur);
    for (long y = 0; y < hauteur; ++y)
        for (long x = 0; x < largeur; ++x, ++p)
            if (p->red != 0 || p->green != 0 || p->blue != 0)
            {
                boite.x0 = std::min(boite.x0, x - (x == 0));
                boite.x1 = std::max(boite.x1, x + (x == largeur - 1));
                boite.y0 = std::min(boite.y0, y - (y == 0));
                boite.y1 = std::max(boite.y1, y + (y == hauteur - 1));
            }
    if (boite.Vide())
        return BoiteEncre();
    // Integer shifts of the anchor move the ink by as much: same right
    // anchor, same top or bottom anchor as on the image.
    const long dx = static_cast<long>(image.columns()) - place.retrait - (largeur - bord);
    const long dy = place.coin == MagickCore::NorthEastGravity
                        ? place.retrait - bord
                        : static_cast<long>(image.rows()) - place.retrait - (hauteur - bord);
    boite.x0 += dx;
    boite.x1 += dx;
    boite.y0 += dy;
    boite.y1 += dy;
    return boite;
}

bool TexteTient(Magick::Image& image, const std::string& texte, const PlaceSignature& place)
{
    Magick::TypeMetric mesure;
    image.fontTypeMetrics(texte, &mesure);
    const long colonnes = static_cast<long>(image.columns()),
               lignes = static_cast<long>(image.rows());
    const double largeur = static_cast<double>(colonnes - place.retrait - place.cadres);
    const double hauteur = static_cast<double>(lignes - place.retrait - place.cadres);
    // The annotation places the advance and the ascent-to-descent lines.
    const double l = mesure.textWidth(), h = mesure.ascent() - mesure.descent();
    const double marge = DebordEncre(static_cast<int>(image.fontPointsize()));
    if (l + marge <= largeur && h + marge <= hauteur)
        return true;
    if (l > largeur || h > hauteur)
        return false;
    // Less than the allowance to spare: the ink itself decides.
    const BoiteEncre encre = EncreDuTexte(image, texte, place);
    return encre.Vide() || (encre.x0 >= place.cadres && encre.x1 < colonnes - place.cadres &&
                            encre.y0 >= place.cadres && encre.y1 < lignes - place.cadres);
}

int TailleQuiTient(Magick::Image& image, const std::string& texte, int points,
                   const PlaceSignature& place)
{
    if (points <= 1)
        return points;
    image.fontPointsize(points);
    if (TexteTient(image, texte, place))
        return points;
    // `dedans` fits (or is the smallest size), `dehors` does not.
    int dedans = 1, dehors = points;
    while (dehors - dedans > 1)
    {
        const int milieu = dedans + (dehors - dedans) / 2;
        image.fontPointsize(milieu);
        if (TexteTient(image, texte, place))
            dedans = milieu;
        else
            dehors = milieu;
    }
    return dedans;
}
} // namespace moteur
