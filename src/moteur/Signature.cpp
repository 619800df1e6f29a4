#include "moteur/Signature.h"

namespace moteur
{
double DebordEncre(int points)
{
    // The widest seen, with the library's default font, is a "ĵ" whose hook
    // passes its advance by 0.04 em, and faint edge pixels at small sizes.
    return 3 + points / 25.0;
}

bool TexteTient(Magick::Image& image, const std::string& texte, double largeur, double hauteur)
{
    Magick::TypeMetric mesure;
    image.fontTypeMetrics(texte, &mesure);
    const double marge = DebordEncre(static_cast<int>(image.fontPointsize()));
    // The annotation places the advance and the ascent-to-descent lines.
    return mesure.textWidth() + marge <= largeur &&
           mesure.ascent() - mesure.descent() + marge <= hauteur;
}

int TailleQuiTient(Magick::Image& image, const std::string& texte, int points, double largeur,
                   double hauteur)
{
    if (points <= 1)
        return points;
    image.fontPointsize(points);
    if (TexteTient(image, texte, largeur, hauteur))
        return points;
    // `dedans` fits (or is the smallest size), `dehors` does not.
    int dedans = 1, dehors = points;
    while (dehors - dedans > 1)
    {
        const int milieu = dedans + (dehors - dedans) / 2;
        image.fontPointsize(milieu);
        if (TexteTient(image, texte, largeur, hauteur))
            dedans = milieu;
        else
            dehors = milieu;
    }
    return dedans;
}
} // namespace moteur
