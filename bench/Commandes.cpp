/*
 * Builds the argument vectors for the two sides the benchmarks compare: ImageMagick 6 convert
 * commands that reproduce the engine's frames, signature and output settings in pixels, and one
 * encadre_photos command that receives the same Reglages and Sortie values as options. Guillemets
 * and Texte only render a Commande as text for messages, because the vectors themselves are run
 * without a shell.
 */
#include "Commandes.h"

#include "moteur/Constantes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace bench
{
const char* const CONVERT = "/usr/bin/convert-im6.q16";

namespace
{
std::string Rgb(int r, int g, int b)
{
    return "rgb(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")";
}

// "r,g,b", as encadre_photos reads a colour.
std::string Composantes(int r, int g, int b)
{
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}
} // namespace

bool ConvertPresent()
{
    if (access(CONVERT, X_OK) == 0)
        return true;
    std::fprintf(stderr, "erreur: %s absent (paquet imagemagick-6.q16)\n", CONVERT);
    return false;
}

std::string Guillemets(const std::string& s)
{
    std::string r = "'";
    // Inside single quotes the shell takes every character literally, so only a quote needs care:
    // it closes the string, adds an escaped quote and reopens it, so l'eau becomes 'l'\''eau'.
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

std::string Texte(const Commande& c)
{
    std::string t;
    for (const std::string& a : c)
        t += (t.empty() ? "" : " ") + Guillemets(a);
    return t;
}

Reglages ReglagesGalerie(const std::string& signature)
{
    const Cadre noir = {1.5, 0, 0, 0, false};
    // Positional initialisation in field order: the three frames, the signature, pourcentage_fonte
    // 2, then the signature colour 0, 0, 0.
    return {{noir, noir, noir}, signature, 2, 0, 0, 0};
}

std::vector<Sortie> SortiesGalerie(const std::string& base)
{
    return {{base, "", 100, 500},
            {base + "/thumbnail", "TN-", 100, 500},
            {base + "/pwg_high", "", 100, 0}};
}

Commande CommandeConvert(const Reglages& reglages, const std::string& photo, size_t largeur,
                         size_t hauteur, const Sortie& sortie, const std::string& nom)
{
    // Border widths and font size come from the unframed long side, not the growing framed size:
    // for 5640 x 3172 at 1 %, each border is static_cast<int>(56.4) = 56 px.
    const double taille = static_cast<double>(std::max(largeur, hauteur));
    Commande c = {CONVERT, photo};
    int total = 0;
    for (const Cadre& k : reglages.cadres)
    {
        // A zero-width frame adds no option at all.
        if (k.pourcentage == 0)
            continue;
        const int t = static_cast<int>(taille * (k.pourcentage / 100));
        total += t;
        // -border adds t pixels on every side, and convert applies operators in argument order, so
        // each frame surrounds the ones before it.
        c.insert(c.end(), {"-bordercolor", Rgb(k.r, k.g, k.b), "-border",
                           std::to_string(t) + "x" + std::to_string(t)});
    }
    if (!reglages.signature.empty())
    {
        // The inset from the corner is the summed border widths scaled by
        // moteur::facteur_retrait_signature, truncated to unsigned.
        const unsigned d = static_cast<unsigned>(moteur::facteur_retrait_signature * total);
        c.insert(c.end(),
                 {"-fill", Rgb(reglages.r, reglages.g, reglages.b), "-pointsize",
                  std::to_string(static_cast<int>(taille * (reglages.pourcentage_fonte / 100))),
                  "-gravity", "SouthEast", "-annotate",
                  "+" + std::to_string(d) + "+" + std::to_string(d), reglages.signature});
    }
    // A taille of 0 keeps the framed size; otherwise -scale fits the image in a taille x taille
    // box, keeping its aspect ratio.
    if (sortie.taille != 0)
        c.insert(c.end(),
                 {"-scale", std::to_string(sortie.taille) + "x" + std::to_string(sortie.taille)});
    // The output path comes last, where convert takes the file to write.
    c.insert(c.end(), {"-quality", std::to_string(sortie.qualite),
                       sortie.repertoire + "/" + sortie.prefixe + nom});
    return c;
}

Commande CommandeMoteur(const std::string& programme, const Reglages& reglages,
                        const std::vector<Sortie>& sorties, const std::vector<std::string>& photos)
{
    Commande c = {programme};
    // Every frame is passed here, even at 0 %, and the signature options follow even when its text
    // is empty, unlike CommandeConvert.
    for (const Cadre& k : reglages.cadres)
        c.insert(c.end(), {"--cadre", std::to_string(k.pourcentage),
                           k.automatique ? "auto" : Composantes(k.r, k.g, k.b)});
    c.insert(c.end(),
             {"--signature", reglages.signature, std::to_string(reglages.pourcentage_fonte),
              "Bas-Droite", Composantes(reglages.r, reglages.g, reglages.b)});
    for (const Sortie& s : sorties)
        c.insert(c.end(), {"--sortie", s.repertoire, s.prefixe, std::to_string(s.qualite),
                           std::to_string(s.taille)});
    // Marks the end of the options before the photo paths.
    c.push_back("--");
    c.insert(c.end(), photos.begin(), photos.end());
    return c;
}
} // namespace bench
