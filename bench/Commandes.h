#ifndef BENCH_COMMANDES_H
#define BENCH_COMMANDES_H

// The command lines the benchmarks time: the installed ImageMagick 6 convert
// doing the engine's operations, and the engine program doing the same.

#include <string>
#include <vector>

#include "Processus.h"

namespace bench
{
// The installed ImageMagick 6, by its full path: another `convert` may come
// first on the PATH.
extern const char* const CONVERT;

// Whether CONVERT can be run; says what is missing when it cannot.
bool ConvertPresent();

// `s` quoted for the shell.
std::string Guillemets(const std::string& s);

// The command as one shell line.
std::string Texte(const Commande& c);

// A frame: its width in percent of the unframed long side, its colour, or the
// photo's dominant colour when `automatique`.
struct Cadre
{
    double pourcentage;
    int r, g, b;
    bool automatique;
};

// One output: directory, prefix, JPEG quality, long side (0: unscaled).
struct Sortie
{
    std::string repertoire, prefixe;
    int qualite, taille;
};

struct Reglages
{
    std::vector<Cadre> cadres;
    std::string signature;
    double pourcentage_fonte;
    int r, g, b; // signature colour; the corner is "Bas-Droite"
};

// The gallery preset: three black frames of 1.5 %, `signature` at 2 % in black.
Reglages ReglagesGalerie(const std::string& signature);

// The PHPWebGallery layout below `base`, quality 100: reduced to 500 px, the
// thumbnail "TN-" of 500 px in thumbnail/, unscaled in pwg_high/.
std::vector<Sortie> SortiesGalerie(const std::string& base);

// The convert command doing the engine's steps for one output, in its order:
// each frame's border (width from the unframed long side), the signature inset
// from the corner as the engine insets it, the scaling, the quality.
Commande CommandeConvert(const Reglages& reglages, const std::string& photo, size_t largeur,
                         size_t hauteur, const Sortie& sortie, const std::string& nom);

// The engine program (encadre_photos) doing the same outputs for `photos`.
Commande CommandeMoteur(const std::string& programme, const Reglages& reglages,
                        const std::vector<Sortie>& sorties, const std::vector<std::string>& photos);
} // namespace bench

#endif
