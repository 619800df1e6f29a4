// Frames photos with the engine alone, as the run's worker drives it: the
// frame and signature settings once, then for each output its destination,
// prefix, quality and size, and every photo framed for it. The benchmarks time
// it as a whole process beside convert.
//
//   encadre_photos [--cadre PERCENT R,G,B|auto]... [--signature TEXT PERCENT CORNER R,G,B]
//                  --sortie DIRECTORY PREFIX QUALITY LONG_SIDE [--sortie ...]... -- PHOTO...
//
// LONG_SIDE 0 leaves the image unscaled, a negative one is refused; CORNER is
// "Bas-Droite" or "Haut-Droite". Exits with status 1 and the engine's message
// at the first failure, 2 on a bad command line.
#include "Encadreur.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{
struct Sortie
{
    wxString repertoire, prefixe;
    int qualite, taille;
};

[[noreturn]] void Usage(const char* raison)
{
    std::fprintf(stderr,
                 "encadre_photos: %s\n"
                 "usage: encadre_photos [--cadre POURCENT R,V,B|auto]... "
                 "[--signature TEXTE POURCENT COIN R,V,B]\n"
                 "       --sortie REPERTOIRE PREFIXE QUALITE GRAND_COTE [--sortie ...]... "
                 "-- PHOTO...\n",
                 raison);
    std::exit(2);
}

double Nombre(const char* texte)
{
    char* fin = nullptr;
    const double x = std::strtod(texte, &fin);
    if (fin == texte || *fin != '\0')
        Usage("nombre attendu");
    return x;
}

// A number from `min` to the largest int, cut to an int; outside, the cast
// would be undefined, and the command line is refused for `raison`.
int Entier(const char* texte, int min, const char* raison)
{
    const double x = Nombre(texte);
    if (!(x >= min && x <= std::numeric_limits<int>::max()))
        Usage(raison);
    return static_cast<int>(x);
}

wxColour Couleur(const char* texte)
{
    int r, g, b;
    char reste;
    if (std::sscanf(texte, "%d,%d,%d%c", &r, &g, &b, &reste) != 3 || r < 0 || r > 255 || g < 0 ||
        g > 255 || b < 0 || b > 255)
        Usage("couleur R,V,B attendue");
    return wxColour(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                    static_cast<unsigned char>(b));
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<double> pourcentages;
    std::vector<wxColour> couleurs;
    std::vector<bool> automatiques;
    wxString signature, coin = "Bas-Droite";
    double fonte = 2;
    wxColour couleur_signature(0, 0, 0);
    std::vector<Sortie> sorties;
    std::vector<std::string> photos;

    int i = 1;
    auto arguments = [&](int n)
    {
        if (i + n >= argc)
            Usage("arguments manquants");
        char** a = argv + i + 1;
        i += n + 1;
        return a;
    };
    while (i < argc)
    {
        const std::string option = argv[i];
        if (option == "--cadre")
        {
            char** a = arguments(2);
            pourcentages.push_back(Nombre(a[0]));
            const bool automatique = std::strcmp(a[1], "auto") == 0;
            couleurs.push_back(automatique ? wxColour(0, 0, 0) : Couleur(a[1]));
            automatiques.push_back(automatique);
        }
        else if (option == "--signature")
        {
            char** a = arguments(4);
            signature = wxString::FromUTF8(a[0]);
            fonte = Nombre(a[1]);
            coin = wxString::FromUTF8(a[2]);
            couleur_signature = Couleur(a[3]);
        }
        else if (option == "--sortie")
        {
            char** a = arguments(4);
            sorties.push_back({wxString::FromUTF8(a[0]), wxString::FromUTF8(a[1]),
                               Entier(a[2], std::numeric_limits<int>::min(), "qualité refusée"),
                               Entier(a[3], 0, "grand côté refusé")});
        }
        else if (option == "--")
        {
            photos.assign(argv + i + 1, argv + argc);
            break;
        }
        else
            Usage(("option inconnue: " + option).c_str());
    }
    if (sorties.empty() || photos.empty())
        Usage("il faut au moins une sortie et une photo");

    Encadreur encadreur;
    if (!encadreur.SetPourcentagesCadres(pourcentages))
        Usage("pourcentages des cadres refusés");
    encadreur.SetCouleursCadres(couleurs);
    encadreur.SetCouleursAutoCadres(automatiques);
    if (!encadreur.SetPourcentageFonteSignature(fonte))
        Usage("taille de la signature refusée");
    if (!encadreur.SetPositionSignature(coin))
        Usage("coin de la signature refusé");
    encadreur.SetCouleurSignature(couleur_signature);
    encadreur.SetSignature(signature);

    for (const Sortie& s : sorties)
    {
        encadreur.SetRepertoireDestination(s.repertoire);
        encadreur.SetPrefixeFichier(s.prefixe);
        if (!encadreur.SetQualiteEnregistrement(s.qualite))
            Usage("qualité refusée");
        encadreur.SetRedimensionnement(s.taille);
        for (const std::string& photo : photos)
        {
            const std::filesystem::path chemin(photo);
            const std::string repertoire =
                chemin.has_parent_path() ? chemin.parent_path().string() : ".";
            encadreur.SetRepertoireSource(wxString::FromUTF8(repertoire));
            const wxString erreur =
                encadreur.Encadre(wxString::FromUTF8(chemin.filename().string()));
            if (!erreur.empty())
            {
                std::fprintf(stderr, "encadre_photos: %s\n",
                             static_cast<const char*>(erreur.utf8_str()));
                return 1;
            }
        }
    }
    return 0;
}
