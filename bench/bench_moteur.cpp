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
#include "Processus.h"

#include <Magick++.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace bench;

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
    std::printf("  %s %s, mémoire max %.0f Mio\n", Cale(c.nom, 34).c_str(), Resume(c.temps).c_str(),
                Mio(c.rss_ko));
}

// Prints the ratio a / b: the median of the per-repetition ratios (the ratio
// that counts), their spread, and the ratio of the medians.
double AfficheRapport(const std::string& libelle, const Cote& a, const Cote& b,
                      const std::string& objectif)
{
    const Serie r = Rapports(a.temps, b.temps);
    std::printf("  %s %.3f  (tours %.3f – %.3f; rapport des médianes %.3f)   objectif %s\n",
                Cale(libelle, 34).c_str(), r.Mediane(), r.Min(), r.Max(),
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
                    ecart / 257.0, differents, a.columns() * a.rows());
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

// A large photo: engine and convert measured side by side, their outputs
// compared, time and memory printed with their targets and put in the table.
void MesureGrande(Lanceur& lanceur, Cote& c_moteur, Cote& c_convert, const Options& options,
                  const std::string& cas, const char* objectif_temps, const char* objectif_memoire)
{
    Mesure(lanceur, {&c_moteur, &c_convert}, options.repetitions_grandes, false);
    Identiques(c_moteur, c_convert);
    AfficheCote(c_moteur);
    AfficheCote(c_convert);
    const double r = AfficheRapport("moteur / convert", c_moteur, c_convert, objectif_temps);
    const double m = static_cast<double>(c_moteur.rss_ko) / c_convert.rss_ko;
    std::printf("  %s %.3f   objectif %s\n", Cale("mémoire moteur / convert", 34).c_str(), m,
                objectif_memoire);
    std::fflush(stdout);
    LigneTableau(options.tableau, cas + ", temps", Secondes(c_moteur.temps),
                 "convert " + Secondes(c_convert.temps), Format("%.3f", r), objectif_temps);
    LigneTableau(options.tableau, cas + ", mémoire", Format("%.0f Mio", Mio(c_moteur.rss_ko)),
                 "convert " + Format("%.0f Mio", Mio(c_convert.rss_ko)), Format("%.3f", m),
                 objectif_memoire);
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

    // One photo, one output.
    {
        const std::string photo = "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";
        if (!fs::exists(photo))
            Arret(photo + " absente: sh bench/prepare-photos.sh");
        const std::string nom = fs::path(photo).filename().string();
        size_t largeur, hauteur;
        Taille(photo, largeur, hauteur);

        const Reglages fixes = {
            {{1, 240, 240, 240, false}, {2, 40, 40, 40, false}, {1, 200, 170, 120, false}},
            "Photo Tavolin 2026",
            2,
            20,
            20,
            20};
        Reglages automatique = fixes;
        automatique.cadres[0].automatique = true;

        const Sortie s_fixe{brouillon + "/fixe", "", 90, 0}, s_auto{brouillon + "/auto", "", 90, 0},
            s_convert{brouillon + "/convert", "", 90, 0};
        for (const Sortie* s : {&s_fixe, &s_auto, &s_convert})
            fs::create_directories(s->repertoire);

        Cote c_fixe{"moteur, couleurs fixes",
                    {CommandeMoteur(moteur, fixes, {s_fixe}, {photo})},
                    {s_fixe.repertoire + "/" + nom}};
        Cote c_convert{"convert, mêmes opérations",
                       {CommandeConvert(fixes, photo, largeur, hauteur, s_convert, nom)},
                       {s_convert.repertoire + "/" + nom}};
        Cote c_auto{"moteur, 1er cadre automatique",
                    {CommandeMoteur(moteur, automatique, {s_auto}, {photo})},
                    {s_auto.repertoire + "/" + nom}};

        Entete("Une photo, " + std::to_string(largeur) + " x " + std::to_string(hauteur) + " (" +
                   photo + ")",
               "cadres 1 %, 2 %, 1 %, signature 2 %, qualité 90, une sortie; convert tel "
               "qu'installé",
               static_cast<size_t>(options.repetitions), true);
        std::fflush(stdout);
        Mesure(lanceur, {&c_fixe, &c_convert, &c_auto}, options.repetitions, true);
        Compare(c_fixe.fichiers[0], c_convert.fichiers[0]);
        for (const Cote* c : {&c_fixe, &c_convert, &c_auto})
            AfficheCote(*c);
        const double r1 = AfficheRapport("moteur / convert", c_fixe, c_convert, "<= 0.8");
        std::printf("  (convert n'a pas de couleur automatique: celle-ci se compare au moteur en "
                    "couleurs fixes)\n");
        const double r2 = AfficheRapport("automatique / fixes", c_auto, c_fixe, "<= 1.25");
        std::fflush(stdout);

        LigneTableau(options.tableau, "5640x3172, moteur / convert", Secondes(c_fixe.temps),
                     "convert " + Secondes(c_convert.temps), Format("%.3f", r1), "<= 0.8");
        LigneTableau(options.tableau, "5640x3172, 1er cadre auto / fixes", Secondes(c_auto.temps),
                     "fixes " + Secondes(c_fixe.temps), Format("%.3f", r2), "<= 1.25");
    }

    const Reglages galerie = {{{1.5, 0, 0, 0, false}, {1.5, 0, 0, 0, false}, {1.5, 0, 0, 0, false}},
                              "Tavolin 2026",
                              2,
                              0,
                              0,
                              0};
    const std::string operations_galerie =
        "trois cadres noirs de 1.5 %, signature 2 %, qualité 100";

    // About 50 megapixels through the PHPWebGallery layout: three outputs, the
    // file read again for each.
    {
        const std::string photo = options.grandes + "/Elephants_9440x5310.jpg";
        if (!fs::exists(photo))
            Arret(photo + " absente: sh bench/prepare-photos.sh " + options.grandes);
        const std::string nom = fs::path(photo).filename().string();
        size_t largeur, hauteur;
        Taille(photo, largeur, hauteur);

        auto sorties = [](const std::string& base)
        {
            return std::vector<Sortie>{{base, "", 100, 500},
                                       {base + "/thumbnail", "TN-", 100, 500},
                                       {base + "/pwg_high", "", 100, 0}};
        };
        const std::vector<Sortie> s_moteur = sorties(brouillon + "/galerie-moteur"),
                                  s_convert = sorties(brouillon + "/galerie-convert");
        Cote c_moteur{"moteur, 3 sorties en 1 processus",
                      {CommandeMoteur(moteur, galerie, s_moteur, {photo})},
                      {}};
        Cote c_convert{"convert, 3 processus", {}, {}};
        for (size_t i = 0; i < s_moteur.size(); ++i)
        {
            fs::create_directories(s_moteur[i].repertoire);
            fs::create_directories(s_convert[i].repertoire);
            c_moteur.fichiers.push_back(s_moteur[i].repertoire + "/" + s_moteur[i].prefixe + nom);
            c_convert.fichiers.push_back(s_convert[i].repertoire + "/" + s_convert[i].prefixe +
                                         nom);
            c_convert.commandes.push_back(
                CommandeConvert(galerie, photo, largeur, hauteur, s_convert[i], nom));
        }

        Entete(Format("%.1f", largeur * hauteur / 1e6) + " Mpx, " + std::to_string(largeur) +
                   " x " + std::to_string(hauteur) +
                   ", présentation PHPWebGallery (réduite 500 px, TN- 500 px, pwg_high)",
               operations_galerie + "; convert tel qu'installé (politique de Debian), une "
                                    "commande par sortie",
               static_cast<size_t>(options.repetitions_grandes), false);
        std::fflush(stdout);
        EnCache(photo);
        MesureGrande(lanceur, c_moteur, c_convert, options, "50 Mpx PHPWebGallery", "<= 1.0",
                     "<= 1.5");
    }

    // 121 megapixels, one output.
    {
        const std::string photo = options.grandes + "/Elephants_11000x11000.jpg";
        if (!fs::exists(photo))
            Arret(photo + " absente: sh bench/prepare-photos.sh " + options.grandes);
        const std::string nom = fs::path(photo).filename().string();
        size_t largeur, hauteur;
        Taille(photo, largeur, hauteur);

        const Sortie s_moteur{brouillon + "/grande-moteur", "", 100, 0},
            s_convert{brouillon + "/grande-convert", "", 100, 0};
        fs::create_directories(s_moteur.repertoire);
        fs::create_directories(s_convert.repertoire);
        Cote c_moteur{"moteur",
                      {CommandeMoteur(moteur, galerie, {s_moteur}, {photo})},
                      {s_moteur.repertoire + "/" + nom}};
        Cote c_convert{"convert",
                       {CommandeConvert(galerie, photo, largeur, hauteur, s_convert, nom)},
                       {s_convert.repertoire + "/" + nom}};

        Entete(Format("%.0f", largeur * hauteur / 1e6) + " Mpx, " + std::to_string(largeur) +
                   " x " + std::to_string(hauteur) + ", une sortie sans réduction",
               operations_galerie + "; pas d'objectif, chiffres seuls",
               static_cast<size_t>(options.repetitions_grandes), false);

        // Untimed: does convert run under the installed policy?
        const Lanceur::Resultat essai = Lance(lanceur, c_convert.commandes, "");
        if (essai.echec >= 0)
        {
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
                        limites +=
                            (limites.empty() ? "" : ", ") + l.substr(l.find_first_not_of(' '));
            std::printf("  convert tel qu'installé échoue sur cette photo (%s); le moteur tel "
                        "qu'installé %s\n"
                        "  convert tourne donc avec MAGICK_CONFIGURE_PATH=%s, politique écrite "
                        "par ce programme\n  (le moteur reçoit le même environnement): %s\n",
                        raison.c_str(), raison_moteur.c_str(), politique.c_str(), limites.c_str());
        }
        else
            std::printf("  convert tel qu'installé (politique de Debian) des deux côtés\n");
        std::fflush(stdout);
        EnCache(photo);
        MesureGrande(lanceur, c_moteur, c_convert, options, "121 Mpx, une sortie", "(aucun)",
                     "(aucun)");
    }

    fs::remove_all(brouillon);
    return 0;
}
