// The framing engine against the installed ImageMagick 6 `convert` doing the
// same operations, both timed the same way: whole processes (fork/exec, wait4
// for the time and the peak resident memory), the engine through the
// encadre_photos program built beside this one. Each repetition runs every
// side once, back to back, the order turning from one repetition to the next;
// a side whose command fails or writes nothing stops the benchmark.
//
//   bench_moteur [--repetitions N] [--repetitions-grandes N] [--photos-grandes DIR]
//                [--tableau FILE]
//
// DIR holds the large photos made by bench/prepare-photos.sh (default:
// photos-bench beside this program); FILE receives the rows of the final table.
#include "Commandes.h"
#include "Processus.h"
#include "Tableau.h"
#include "moteur/Constantes.h"

#include <unistd.h>

#include <Magick++.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace bench;
namespace fs = std::filesystem;

std::string brouillon;

[[noreturn]] void Arret(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "erreur: %s\n", message.c_str());
    std::error_code ec;
    if (!brouillon.empty())
        fs::remove_all(brouillon, ec);
    std::exit(1);
}

// One side of a comparison: its commands, the files they must write, and the
// environment they run in.
struct Cote
{
    std::string nom;
    std::vector<Commande> commandes;
    std::vector<std::string> fichiers;
    std::string environnement;
    Serie temps;
    long rss_ko = 0;

    Cote(std::string n, std::vector<Commande> c, std::vector<std::string> f)
        : nom(std::move(n)), commandes(std::move(c)), fichiers(std::move(f))
    {
    }
};

Lanceur::Resultat Lance(Lanceur& lanceur, const std::vector<Commande>& commandes,
                        const std::string& environnement)
{
    const std::string journal = brouillon + "/journal.txt";
    fs::remove(journal);
    return lanceur.Lance(commandes, environnement, journal);
}

// Runs the side once; stops everything when a command fails or a file is
// missing. Timed runs add to its series.
void Execute(Lanceur& lanceur, Cote& cote, bool chronometre)
{
    for (const std::string& f : cote.fichiers)
        fs::remove(f);
    const Lanceur::Resultat r = Lance(lanceur, cote.commandes, cote.environnement);
    if (r.echec >= 0)
        Arret(cote.nom + ": la commande a échoué (" + Etat(r.etat) + ")\n  " +
              (cote.environnement.empty() ? "" : cote.environnement + " ") +
              Texte(cote.commandes[static_cast<size_t>(r.echec)]) + "\n" +
              Contenu(brouillon + "/journal.txt"));
    for (const std::string& f : cote.fichiers)
    {
        std::error_code ec;
        if (!fs::is_regular_file(f, ec) || fs::file_size(f, ec) == 0)
            Arret(cote.nom + ": aucun fichier écrit en " + f);
    }
    if (chronometre)
    {
        cote.temps.valeurs.push_back(r.secondes);
        cote.rss_ko = std::max(cote.rss_ko, r.max_rss_ko);
    }
}

// `repetitions` rounds of all sides back to back, each round starting one side
// later than the previous; first one untimed round when `rodage`.
void Mesure(Lanceur& lanceur, const std::vector<Cote*>& cotes, int repetitions, bool rodage)
{
    if (rodage)
        for (Cote* c : cotes)
            Execute(lanceur, *c, false);
    const size_t n = cotes.size();
    for (int r = 0; r < repetitions; ++r)
        for (size_t k = 0; k < n; ++k)
            Execute(lanceur, *cotes[(static_cast<size_t>(r) + k) % n], true);
}

// Reads the file once, so that no side pays for the first reading from disk.
void EnCache(const std::string& photo)
{
    std::ifstream f(photo, std::ios::binary);
    std::vector<char> tampon(1 << 20);
    while (f.read(tampon.data(), static_cast<std::streamsize>(tampon.size())) || f.gcount() > 0)
    {
    }
}

void AfficheCote(const Cote& c)
{
    std::printf("  %s %s, mémoire max %.0f Mio\n", Cale(c.nom, LARGEUR_LIBELLE).c_str(),
                Resume(c.temps).c_str(), Mio(c.rss_ko));
}

// Prints the ratio a / b: the median of the per-repetition ratios (the ratio
// that counts), their spread, and the ratio of the medians.
double AfficheRapport(const std::string& libelle, const Cote& a, const Cote& b,
                      const std::string& objectif)
{
    const Serie r = Rapports(a.temps, b.temps);
    std::printf("  %s %.3f  (tours %.3f – %.3f; rapport des médianes %.3f)   objectif %s\n",
                Cale(libelle, LARGEUR_LIBELLE).c_str(), r.Mediane(), r.Min(), r.Max(),
                a.temps.Mediane() / b.temps.Mediane(), objectif.c_str());
    return r.Mediane();
}

std::string Secondes(const Serie& s)
{
    return Format("%.3f s", s.Mediane());
}

void Entete(const std::string& titre, const std::string& operations, size_t tours, bool rodage)
{
    std::printf("\n== %s\n  %s\n", titre.c_str(), operations.c_str());
    std::printf("  chronométrage: processus entiers des deux côtés (fork/exec, wait4); %zu tours, "
                "chaque côté une fois par tour, dos à dos,\n"
                "  le côté qui commence changeant à chaque tour%s; temps: médiane (min – max) "
                "des tours; mémoire: pic résident\n"
                "  (ru_maxrss) du processus, le plus grand des tours, pour convert le plus grand "
                "de ses processus\n",
                tours, rodage ? ", après un tour non chronométré" : "");
}

// Width and height from the file's header.
void Taille(const std::string& photo, size_t& largeur, size_t& hauteur)
{
    try
    {
        Magick::Image image;
        image.ping(photo);
        largeur = image.columns();
        hauteur = image.rows();
    }
    catch (const std::exception& e)
    {
        Arret("lecture de " + photo + " impossible: " + e.what());
    }
}

// Compares the two files; when they differ, the largest difference of one
// colour component, in 8-bit units.
void Compare(const std::string& moteur, const std::string& convert)
{
    if (Contenu(moteur) == Contenu(convert))
    {
        std::printf("  sorties du moteur et de convert: identiques octet pour octet\n");
        return;
    }
    try
    {
        Magick::Image a(moteur), b(convert);
        if (a.columns() != b.columns() || a.rows() != b.rows())
        {
            std::printf("  sorties du moteur et de convert: tailles différentes, %zu x %zu et "
                        "%zu x %zu\n",
                        a.columns(), a.rows(), b.columns(), b.rows());
            return;
        }
        unsigned ecart = 0;
        size_t differents = 0;
        for (size_t y = 0; y < a.rows(); ++y)
        {
            const Magick::PixelPacket* p =
                a.getConstPixels(0, static_cast<ssize_t>(y), a.columns(), 1);
            const Magick::PixelPacket* q =
                b.getConstPixels(0, static_cast<ssize_t>(y), b.columns(), 1);
            for (size_t x = 0; x < a.columns(); ++x)
            {
                const unsigned e =
                    std::max({static_cast<unsigned>(std::abs(int(p[x].red) - int(q[x].red))),
                              static_cast<unsigned>(std::abs(int(p[x].green) - int(q[x].green))),
                              static_cast<unsigned>(std::abs(int(p[x].blue) - int(q[x].blue)))});
                ecart = std::max(ecart, e);
                differents += e != 0;
            }
        }
        std::printf("  sorties du moteur et de convert: fichiers différents; écart maximal d'une "
                    "composante %.1f / 255, %zu pixels différents sur %zu\n",
                    ecart / double(moteur::facteur_8_vers_16_bits), differents,
                    a.columns() * a.rows());
    }
    catch (const std::exception& e)
    {
        Arret(std::string("comparaison des sorties impossible: ") + e.what());
    }
}

// How many of the files the two sides wrote last are the same, byte for byte.
void Identiques(const Cote& a, const Cote& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.fichiers.size() && i < b.fichiers.size(); ++i)
        n += Contenu(a.fichiers[i]) == Contenu(b.fichiers[i]);
    std::printf("  sorties du moteur et de convert identiques octet pour octet: %zu sur %zu\n", n,
                a.fichiers.size());
}

// A policy of our own raising Debian's limits, first on the configuration path.
std::string EcritPolitique()
{
    const std::string rep = brouillon + "/politique";
    fs::create_directories(rep);
    std::ofstream(rep + "/policy.xml")
        << "<policymap>\n"
           "  <policy domain=\"resource\" name=\"width\" value=\"32000\"/>\n"
           "  <policy domain=\"resource\" name=\"height\" value=\"32000\"/>\n"
           "  <policy domain=\"resource\" name=\"area\" value=\"160MP\"/>\n"
           "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
           "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
           "  <policy domain=\"resource\" name=\"disk\" value=\"1GiB\"/>\n"
           "</policymap>\n";
    return rep;
}

// Whether the engine program applies ImageMagick's policy: framed under a
// policy capping the width below the photo's, it must then fail.
bool MoteurAppliquePolitique(Lanceur& lanceur, const std::string& moteur)
{
    const std::string rep = brouillon + "/politique-etroite";
    fs::create_directories(rep + "/sortie");
    std::ofstream(rep + "/policy.xml")
        << "<policymap>\n  <policy domain=\"resource\" name=\"width\" value=\"1000\"/>\n"
           "</policymap>\n";
    const Reglages un_cadre = {{{1, 0, 0, 0, false}}, "", 2, 0, 0, 0};
    const std::string photo = "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg";
    if (!fs::exists(photo))
        Arret(photo + " absente: sh bench/prepare-photos.sh");
    const Lanceur::Resultat r =
        Lance(lanceur, {CommandeMoteur(moteur, un_cadre, {{rep + "/sortie", "", 90, 0}}, {photo})},
              "MAGICK_CONFIGURE_PATH=" + rep);
    return r.echec >= 0;
}

std::string PremiereLigne(const std::string& texte)
{
    return texte.substr(0, texte.find('\n'));
}

struct Options
{
    int repetitions = 7;
    int repetitions_grandes = 3;
    std::string grandes, tableau;
};

// Untimed: whether convert runs under the installed policy. When it does not,
// both sides run under a policy written by this program, and the reasons and
// limits are printed.
void EssaiePolitique(Lanceur& lanceur, Cote& c_moteur, Cote& c_convert)
{
    const Lanceur::Resultat essai = Lance(lanceur, c_convert.commandes, "");
    if (essai.echec < 0)
    {
        std::printf("  convert tel qu'installé (politique de Debian) des deux côtés\n");
        return;
    }
    const std::string raison = PremiereLigne(Contenu(brouillon + "/journal.txt"));
    const Lanceur::Resultat essai_moteur = Lance(lanceur, c_moteur.commandes, "");
    const std::string raison_moteur =
        essai_moteur.echec >= 0
            ? "échoue aussi: " + PremiereLigne(Contenu(brouillon + "/journal.txt"))
            : "réussit";
    const std::string politique = EcritPolitique();
    c_moteur.environnement = c_convert.environnement = "MAGICK_CONFIGURE_PATH=" + politique;
    Lance(lanceur, {{CONVERT, "-list", "resource"}}, c_convert.environnement);
    std::string limites;
    std::istringstream lignes(Contenu(brouillon + "/journal.txt"));
    for (std::string l; std::getline(lignes, l);)
        for (const char* n : {"Width:", "Height:", "Area:", "Memory:", "Map:", "Disk:"})
            if (l.find(n) != std::string::npos)
                limites += (limites.empty() ? "" : ", ") + l.substr(l.find_first_not_of(' '));
    std::printf("  convert tel qu'installé échoue sur cette photo (%s); le moteur tel "
                "qu'installé %s\n"
                "  convert tourne donc avec MAGICK_CONFIGURE_PATH=%s, politique écrite "
                "par ce programme\n  (le moteur reçoit le même environnement): %s\n",
                raison.c_str(), raison_moteur.c_str(), politique.c_str(), limites.c_str());
}

// One side of a case: the engine program or convert, its settings, its outputs.
struct CoteCas
{
    std::string nom;
    bool moteur;
    Reglages reglages;
    std::vector<Sortie> sorties;
};

// The times of two sides of a case, a / b, printed with their target and put
// in the table.
struct RapportCas
{
    size_t a, b;
    std::string libelle, objectif;
    std::string ligne, pair; // the table's row, the words before b's time there
    std::string note;        // printed after the ratio, when there is one
};

// One case of the benchmark: a photo, the sides run on it, what is printed.
struct Cas
{
    std::string photo;
    std::string aide; // how to make the photo when it is missing
    std::string (*titre)(size_t largeur, size_t hauteur, const std::string& photo);
    std::string operations;
    std::vector<CoteCas> cotes; // the engine first, convert second
    int repetitions;
    bool rodage;          // one untimed round first; otherwise the file is read once before
    bool ecart_pixels;    // the first files compared down to the pixels; otherwise counted
    bool essai_politique; // whether convert runs under the installed policy, tried first
    std::vector<RapportCas> rapports;
    std::string ligne_memoire, objectif_memoire; // the first two sides' peaks, when named
};

std::vector<Cas> LesCas(const Options& options)
{
    const Reglages fixes = {
        {{1, 240, 240, 240, false}, {2, 40, 40, 40, false}, {1, 200, 170, 120, false}},
        "Photo Tavolin 2026",
        2,
        20,
        20,
        20};
    Reglages automatique = fixes;
    automatique.cadres[0].automatique = true;
    const Reglages galerie = ReglagesGalerie("Tavolin 2026");
    const std::string operations_galerie =
        "trois cadres noirs de 1.5 %, signature 2 %, qualité 100";
    auto une_sortie = [](const std::string& rep, int qualite) {
        return std::vector<Sortie>{{brouillon + "/" + rep, "", qualite, 0}};
    };
    const std::string aide_grandes = "sh bench/prepare-photos.sh " + options.grandes;

    return {
        // One photo, one output.
        {"/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg",
         "sh bench/prepare-photos.sh",
         [](size_t l, size_t h, const std::string& photo) {
             return "Une photo, " + std::to_string(l) + " x " + std::to_string(h) + " (" + photo +
                    ")";
         },
         "cadres 1 %, 2 %, 1 %, signature 2 %, qualité 90, une sortie; convert tel qu'installé",
         {{"moteur, couleurs fixes", true, fixes, une_sortie("fixe", 90)},
          {"convert, mêmes opérations", false, fixes, une_sortie("convert", 90)},
          {"moteur, 1er cadre automatique", true, automatique, une_sortie("auto", 90)}},
         options.repetitions,
         true,
         true,
         false,
         {{0, 1, "moteur / convert", "<= 0.8", "5640x3172, moteur / convert", "convert ",
           "(convert n'a pas de couleur automatique: celle-ci se compare au moteur en couleurs "
           "fixes)"},
          {2, 0, "automatique / fixes", "<= 1.25", "5640x3172, 1er cadre auto / fixes", "fixes ",
           ""}},
         "",
         ""},
        // About 50 megapixels through the PHPWebGallery layout: three outputs,
        // the file read again for each.
        {options.grandes + "/Elephants_9440x5310.jpg",
         aide_grandes,
         [](size_t l, size_t h, const std::string&)
         {
             return Format("%.1f", l * h / 1e6) + " Mpx, " + std::to_string(l) + " x " +
                    std::to_string(h) +
                    ", présentation PHPWebGallery (réduite 500 px, TN- 500 px, pwg_high)";
         },
         operations_galerie + "; convert tel qu'installé (politique de Debian), une commande par "
                              "sortie",
         {{"moteur, 3 sorties en 1 processus", true, galerie,
           SortiesGalerie(brouillon + "/galerie-moteur")},
          {"convert, 3 processus", false, galerie, SortiesGalerie(brouillon + "/galerie-convert")}},
         options.repetitions_grandes,
         false,
         false,
         false,
         {{0, 1, "moteur / convert", "<= 1.0", "50 Mpx PHPWebGallery, temps", "convert ", ""}},
         "50 Mpx PHPWebGallery, mémoire",
         "<= 1.5"},
        // 121 megapixels, one output.
        {options.grandes + "/Elephants_11000x11000.jpg",
         aide_grandes,
         [](size_t l, size_t h, const std::string&)
         {
             return Format("%.0f", l * h / 1e6) + " Mpx, " + std::to_string(l) + " x " +
                    std::to_string(h) + ", une sortie sans réduction";
         },
         operations_galerie + "; pas d'objectif, chiffres seuls",
         {{"moteur", true, galerie, une_sortie("grande-moteur", 100)},
          {"convert", false, galerie, une_sortie("grande-convert", 100)}},
         options.repetitions_grandes,
         false,
         false,
         true,
         {{0, 1, "moteur / convert", "(aucun)", "121 Mpx, une sortie, temps", "convert ", ""}},
         "121 Mpx, une sortie, mémoire",
         "(aucun)"},
    };
}

// A case: its sides built and measured, their outputs compared, their times
// (and peaks) printed with their targets and put in the table.
void MesureCas(Lanceur& lanceur, const std::string& moteur, const Cas& cas,
               const std::string& tableau)
{
    if (!fs::exists(cas.photo))
        Arret(cas.photo + " absente: " + cas.aide);
    const std::string nom = fs::path(cas.photo).filename().string();
    size_t largeur, hauteur;
    Taille(cas.photo, largeur, hauteur);

    // The engine writes every output in one process; convert takes one per output.
    std::vector<Cote> cotes;
    for (const CoteCas& d : cas.cotes)
    {
        Cote c{d.nom, {}, {}};
        if (d.moteur)
            c.commandes.push_back(CommandeMoteur(moteur, d.reglages, d.sorties, {cas.photo}));
        for (const Sortie& s : d.sorties)
        {
            fs::create_directories(s.repertoire);
            c.fichiers.push_back(s.repertoire + "/" + s.prefixe + nom);
            if (!d.moteur)
                c.commandes.push_back(
                    CommandeConvert(d.reglages, cas.photo, largeur, hauteur, s, nom));
        }
        cotes.push_back(std::move(c));
    }

    Entete(cas.titre(largeur, hauteur, cas.photo), cas.operations,
           static_cast<size_t>(cas.repetitions), cas.rodage);
    if (cas.essai_politique)
        EssaiePolitique(lanceur, cotes[0], cotes[1]);
    std::fflush(stdout);
    if (!cas.rodage)
        EnCache(cas.photo);
    std::vector<Cote*> ordre;
    for (Cote& c : cotes)
        ordre.push_back(&c);
    Mesure(lanceur, ordre, cas.repetitions, cas.rodage);

    if (cas.ecart_pixels)
        Compare(cotes[0].fichiers[0], cotes[1].fichiers[0]);
    else
        Identiques(cotes[0], cotes[1]);
    for (const Cote& c : cotes)
        AfficheCote(c);
    for (const RapportCas& r : cas.rapports)
    {
        const Cote &a = cotes[r.a], &b = cotes[r.b];
        const double x = AfficheRapport(r.libelle, a, b, r.objectif);
        if (!r.note.empty())
            std::printf("  %s\n", r.note.c_str());
        LigneTableau(tableau, r.ligne, Secondes(a.temps), r.pair + Secondes(b.temps),
                     Format("%.3f", x), r.objectif);
    }
    if (!cas.ligne_memoire.empty())
    {
        const Cote &a = cotes[0], &b = cotes[1];
        const double m = static_cast<double>(a.rss_ko) / b.rss_ko;
        std::printf("  %s %.3f   objectif %s\n",
                    Cale("mémoire moteur / convert", LARGEUR_LIBELLE).c_str(), m,
                    cas.objectif_memoire.c_str());
        LigneTableau(tableau, cas.ligne_memoire, Format("%.0f Mio", Mio(a.rss_ko)),
                     "convert " + Format("%.0f Mio", Mio(b.rss_ko)), Format("%.3f", m),
                     cas.objectif_memoire);
    }
    std::fflush(stdout);
}

Options LitOptions(int argc, char** argv, const fs::path& ici)
{
    Options o;
    o.grandes = (ici / "photos-bench").string();
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            Arret("valeur manquante après " + a);
        if (a == "--repetitions")
            o.repetitions = std::max(1, std::atoi(argv[++i]));
        else if (a == "--repetitions-grandes")
            o.repetitions_grandes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--photos-grandes")
            o.grandes = fs::absolute(argv[++i]).string();
        else if (a == "--tableau")
            o.tableau = argv[++i];
        else
            Arret("option inconnue: " + a);
    }
    return o;
}
} // namespace

int main(int argc, char** argv)
{
    Lanceur lanceur; // first, while this process is small

    const fs::path ici = fs::read_symlink("/proc/self/exe").parent_path();
    const Options options = LitOptions(argc, argv, ici);
    if (!ConvertPresent())
        return 1;
    const std::string moteur = (ici / "encadre_photos").string();
    if (access(moteur.c_str(), X_OK) != 0)
        Arret(moteur + " absent: construire la cible encadre_photos");

    char modele[] = "/tmp/bench-moteur-XXXXXX";
    if (!mkdtemp(modele))
        Arret("mkdtemp impossible");
    brouillon = modele;

    const bool politique_moteur = MoteurAppliquePolitique(lanceur, moteur);
    std::printf("Politique d'ImageMagick (policy.xml: limites de mémoire, de disque, de taille): "
                "convert l'applique; le moteur %s\n",
                politique_moteur ? "l'applique aussi"
                                 : "fixe les siennes, qui passent avant celles du fichier (essai: "
                                   "une limite de largeur de 1000 px ne l'arrête pas)");

    for (const Cas& cas : LesCas(options))
        MesureCas(lanceur, moteur, cas, options.tableau);

    fs::remove_all(brouillon);
    return 0;
}
