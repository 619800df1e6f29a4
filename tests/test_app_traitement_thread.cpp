// Whole runs from the "Encadrer" button over real trees of real JPEG files,
// with the worker thread, the progress, the logged errors and cancellation.
#include "ApplicationTest.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "ImagesTest.h"

namespace fs = std::filesystem;
using namespace imagestest;

namespace
{
struct Taille
{
    unsigned largeur, hauteur;
    bool operator==(const Taille& t) const { return largeur == t.largeur && hauteur == t.hauteur; }
};

std::ostream& operator<<(std::ostream& os, const Taille& t)
{
    return os << t.largeur << "x" << t.hauteur;
}

Taille TailleImage(const std::string& chemin)
{
    Magick::Image image = LitImage(chemin);
    return {static_cast<unsigned>(image.columns()), static_cast<unsigned>(image.rows())};
}

// The three default frames of 1.5 % of the long side.
Taille Encadree(Taille t)
{
    const double taille = std::max(t.largeur, t.hauteur);
    const unsigned cadre = static_cast<unsigned>(static_cast<int>(taille * (1.5 / 100)));
    return {t.largeur + 6 * cadre, t.hauteur + 6 * cadre};
}

// Fitted in an r x r square, long side r.
Taille Reduite(Taille t, unsigned r)
{
    const double e = std::min(double(r) / t.largeur, double(r) / t.hauteur);
    return {static_cast<unsigned>(std::floor(e * t.largeur + 0.5)),
            static_cast<unsigned>(std::floor(e * t.hauteur + 0.5))};
}

// Bare names of the files of `rep` whose names end in `ext` (ignoring case),
// in the order the directory listing gives them.
std::vector<std::string> Liste(const std::string& rep, const std::string& ext)
{
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(rep))
    {
        std::string nom = e.path().filename().string();
        std::string bas = nom;
        std::transform(bas.begin(), bas.end(), bas.begin(), ::tolower);
        if (e.is_regular_file() && nom[0] != '.' && bas.size() > ext.size() &&
            bas.compare(bas.size() - ext.size(), ext.size(), ext) == 0)
            noms.push_back(nom);
    }
    return noms;
}

std::vector<std::string> ListeJpeg(const std::string& rep)
{
    std::vector<std::string> noms = Liste(rep, ".jpg");
    for (const auto& n : Liste(rep, ".jpeg"))
        noms.push_back(n);
    return noms;
}

// Every file below `rep`, relative names.
std::set<std::string> Arbre(const std::string& rep)
{
    std::set<std::string> noms;
    for (const auto& e : fs::recursive_directory_iterator(rep))
        noms.insert(fs::relative(e.path(), rep).string() + (e.is_directory() ? "/" : ""));
    return noms;
}

void DemiJpeg(const std::string& source, const std::string& cible)
{
    std::string octets = LitFichier(source);
    EcritFichier(cible, octets.substr(0, octets.size() / 2));
}

wxString W(const std::string& s)
{
    return wxString::FromUTF8(s);
}

struct Traitement : ::testing::Test
{
    JournalTest journal;
    RepertoireTemporaire tmp;
    const std::string src = tmp / "src";
    const std::string base = tmp / "base";

    // A small dark photo at `rel` below the source folder, with the directories above it.
    void PetitePhoto(const std::string& rel)
    {
        fs::create_directories(fs::path(src + "/" + rel).parent_path());
        EcritJpegUni(src + "/" + rel, 40, 30, 10, 10, 10);
    }
    void SansMessage()
    {
        for (const auto& m : journal.Messages())
            ADD_FAILURE() << "message: " << m.second.utf8_string();
    }
};

// The sequence of progress updates a run over `dirs` (relative names, sorted,
// with their listed files) and `sorties` (sub-directories) must apply.
std::vector<wxString>
SequenceAttendue(const std::vector<std::pair<std::string, std::vector<std::string>>>& dirs,
                 const std::vector<std::string>& sorties)
{
    std::vector<wxString> seq;
    seq.push_back(wxString::Format("GlobalRange %d", int(dirs.size()) - 1));
    for (size_t d = 0; d < dirs.size(); ++d)
    {
        const auto& [rel, fichiers] = dirs[d];
        if (!fichiers.empty())
        {
            seq.push_back(W("LabelGlobal Traitement du répertoire SOURCE" + rel + " en cours..."));
            seq.push_back(wxString::Format("LocalRange %d", int(sorties.size() * fichiers.size())));
            for (size_t s = 0; s < sorties.size(); ++s)
            {
                seq.push_back(W("LabelLocal Écriture vers: DESTINATION" + rel + "/" + sorties[s]));
                for (size_t f = 0; f < fichiers.size(); ++f)
                {
                    seq.push_back(W("LabelFichier Fichier en cours: " + fichiers[f]));
                    seq.push_back(
                        wxString::Format("LocalValue %d", int(s * fichiers.size() + f + 1)));
                }
            }
        }
        seq.push_back(wxString::Format("GlobalValue %d", int(d)));
    }
    seq.push_back("Termine");
    return seq;
}

// The tree of the main road: the root with three JPEG names in three cases and
// files that are not listed, an empty sub-directory, a sub-directory with one
// photo and one damaged JPEG.
struct Arborescence : Traitement
{
    std::map<std::string, Taille> tailles; // relative path -> source size

    void SetUp() override
    {
        Traitement::SetUp();
        fs::create_directories(src + "/sous");
        fs::create_directories(src + "/vide");
        Photo("a.jpg", {200, 100});
        Photo("b.JPG", {100, 200});
        Photo("c.jpeg", {300, 300});
        Photo("sous/d.jpg", {400, 200});
        EcritFichier(src + "/notes.txt", "pas une image");
        EcritFichier(src + "/photo.jpg.txt", LitFichier(src + "/a.jpg"));
        EcritJpegUni(src + "/.hidden.jpg", 50, 50, 0, 255, 0);
        DemiJpeg(src + "/a.jpg", src + "/sous/abime.jpg");
    }

    void Photo(const std::string& rel, Taille t)
    {
        EcritJpegUni(src + "/" + rel, t.largeur, t.hauteur, 200, 120, 40);
        tailles[rel] = t;
    }

    std::vector<std::pair<std::string, std::vector<std::string>>> Repertoires()
    {
        return {{"/", ListeJpeg(src)}, {"/sous", ListeJpeg(src + "/sous")}, {"/vide", {}}};
    }
};

TEST_F(Arborescence, DeuxSortiesPuisPHPWebGallery)
{
    const std::string base = tmp / "sortie";
    fs::create_directory(base);
    Application app;
    app.Prepare(src, true, base);
    app.AjouteSortie();
    ASSERT_EQ(app.frame->Sorties()->GetNombreEncadrement(), 2u);

    app.Lance();
    ASSERT_FALSE(app.resultat->TraitementEnCours());

    // What is listed: .jpg names first, any case; not the hidden file nor photo.jpg.txt.
    auto dirs = Repertoires();
    ASSERT_EQ(dirs[0].second.size(), 3u);
    EXPECT_EQ(dirs[0].second.back(), "c.jpeg");
    EXPECT_EQ(app.vus, SequenceAttendue(dirs, {"Sortie 1", "Sortie 2"}));

    std::set<std::string> attendu = {"sous/",     "vide/",          "Sortie 1/",
                                     "Sortie 2/", "sous/Sortie 1/", "sous/Sortie 2/"};
    for (const char* s : {"Sortie 1", "Sortie 2"})
    {
        for (const char* f : {"a.jpg", "b.JPG", "c.jpeg"})
            attendu.insert(std::string(s) + "/cadre-" + f);
        attendu.insert(std::string("sous/") + s + "/cadre-d.jpg");
    }
    EXPECT_EQ(Arbre(base), attendu);
    // The root's outputs are named with a doubled separator.
    for (const char* f : {"a.jpg", "b.JPG", "c.jpeg"})
        EXPECT_EQ(TailleImage(base + "//Sortie 2/cadre-" + f), Encadree(tailles[f])) << f;
    EXPECT_EQ(TailleImage(base + "/sous/Sortie 1/cadre-d.jpg"), Encadree(tailles["sous/d.jpg"]));

    // The damaged file is logged once per output, word for word up to the library's text.
    std::vector<wxString> erreurs = journal.Erreurs();
    ASSERT_EQ(erreurs.size(), 2u);
    for (int s = 0; s < 2; ++s)
    {
        const wxString debut = wxString::Format(
            W("Erreur à l'encadrement: Sortie %d: encadrement de abime.jpg PROBLÈME... erreur "
              "lors de l'ouverture de l'image abime.jpg:  "),
            s + 1);
        EXPECT_TRUE(erreurs[s].StartsWith(debut)) << erreurs[s].utf8_string();
        EXPECT_GT(erreurs[s].length(), debut.length());
    }
    EXPECT_EQ(journal.Messages().size(), 2u);
    EXPECT_EQ(app.Ligne(0), W("Terminé !!!"));
    EXPECT_EQ(app.Ligne(1), W("Terminé !!!"));
    EXPECT_EQ(app.Ligne(2), "");
    EXPECT_EQ(app.Jauge(0)->GetRange(), 2);
    EXPECT_EQ(app.Jauge(0)->GetValue(), 2);
    EXPECT_EQ(app.Jauge(1)->GetRange(), 4);
    EXPECT_EQ(app.Jauge(1)->GetValue(), 4);
    EXPECT_TRUE(app.Encadrer()->IsShown());
    EXPECT_FALSE(app.Annuler()->IsShown());

    // Then the PHPWebGallery layout into another base directory.
    journal.Vide();
    const std::string galerie = tmp / "galerie";
    fs::create_directory(galerie);
    app.ChoisitBase(galerie);
    app.ChoisitType(2);
    app.Lance();
    EXPECT_EQ(app.vus, SequenceAttendue(dirs, {"", "thumbnail", "pwg_high"}));
    attendu = {"sous/",
               "vide/",
               "thumbnail/",
               "pwg_high/",
               "sous/thumbnail/",
               "sous/pwg_high/",
               "sous/d.jpg",
               "sous/thumbnail/TN-d.jpg",
               "sous/pwg_high/d.jpg"};
    for (const char* f : {"a.jpg", "b.JPG", "c.jpeg"})
    {
        attendu.insert(f);
        attendu.insert(std::string("thumbnail/TN-") + f);
        attendu.insert(std::string("pwg_high/") + f);
    }
    EXPECT_EQ(Arbre(galerie), attendu);
    for (const char* f : {"a.jpg", "b.JPG", "c.jpeg"})
    {
        const Taille cadre = Encadree(tailles[f]);
        EXPECT_EQ(TailleImage(galerie + "//" + f), Reduite(cadre, 500)) << f;
        EXPECT_EQ(TailleImage(galerie + "//thumbnail/TN-" + f), Reduite(cadre, 500)) << f;
        EXPECT_EQ(TailleImage(galerie + "//pwg_high/" + f), cadre) << f;
    }
    erreurs = journal.Erreurs();
    ASSERT_EQ(erreurs.size(), 3u);
    const char* noms[] = {"Image réduite", "Vignette", "Image Haute Résolution"};
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(erreurs[s].StartsWith(W(std::string("Erreur à l'encadrement: ") + noms[s] +
                                            ": encadrement de abime.jpg PROBLÈME... ")))
            << erreurs[s].utf8_string();
}

// The example of the worker's progress: root with two images, an empty
// sub-directory x, a sub-directory y with one image, two outputs.
TEST_F(Traitement, SequenceDeProgressionDeLExemple)
{
    fs::create_directories(src + "/x");
    PetitePhoto("a.jpg");
    PetitePhoto("b.jpg");
    PetitePhoto("y/c.jpg");
    Application app;
    app.Prepare(src, true, tmp.Chemin());
    app.AjouteSortie();
    app.Lance();
    const auto ab = ListeJpeg(src);
    std::vector<wxString> attendu = {
        "GlobalRange 2",
        W("LabelGlobal Traitement du répertoire SOURCE/ en cours..."),
        "LocalRange 4",
        W("LabelLocal Écriture vers: DESTINATION//Sortie 1"),
        W("LabelFichier Fichier en cours: " + ab[0]),
        "LocalValue 1",
        W("LabelFichier Fichier en cours: " + ab[1]),
        "LocalValue 2",
        W("LabelLocal Écriture vers: DESTINATION//Sortie 2"),
        W("LabelFichier Fichier en cours: " + ab[0]),
        "LocalValue 3",
        W("LabelFichier Fichier en cours: " + ab[1]),
        "LocalValue 4",
        "GlobalValue 0",
        "GlobalValue 1",
        W("LabelGlobal Traitement du répertoire SOURCE/y en cours..."),
        "LocalRange 2",
        W("LabelLocal Écriture vers: DESTINATION/y/Sortie 1"),
        "LabelFichier Fichier en cours: c.jpg",
        "LocalValue 1",
        W("LabelLocal Écriture vers: DESTINATION/y/Sortie 2"),
        "LabelFichier Fichier en cours: c.jpg",
        "LocalValue 2",
        "GlobalValue 2",
        "Termine",
    };
    EXPECT_EQ(app.vus, attendu);
    SansMessage();
}

// "Encadrer" clicked in the very step that ends a run: the new run keeps its
// flag until its own end, whatever the previous worker still does.
TEST_F(Traitement, EncadrerAussitotApresLaFin)
{
    fs::create_directories(src);
    EcritJpegUni(src + "/a.jpg", 400, 300, 10, 10, 10);
    EcritJpegUni(src + "/b.jpg", 400, 300, 10, 10, 10);
    Application app;
    app.Prepare(src, false, tmp.Chemin());
    int fins = 0;
    std::vector<bool> en_cours_apres_fin;
    app.sur_progression = [&](const wxString& quoi)
    {
        if (quoi == "Termine" && ++fins == 1)
        {
            // Still inside the step that shows "Encadrer" again.
            CliqueBouton(app.Encadrer());
            en_cours_apres_fin.push_back(app.resultat->TraitementEnCours());
        }
        else if (fins == 1)
            en_cours_apres_fin.push_back(app.resultat->TraitementEnCours());
    };
    app.Demarre();
    ASSERT_TRUE(ProcessEventsUntil([&] { return fins >= 1; }));
    EXPECT_TRUE(app.AttendFin());
    EXPECT_EQ(fins, 2);
    EXPECT_FALSE(en_cours_apres_fin.empty());
    for (bool b : en_cours_apres_fin)
        EXPECT_TRUE(b);
    EXPECT_EQ(app.Ligne(0), W("Terminé !!!"));
    SansMessage();
}

// Two runs in a row: the second starts from empty gauges, whatever the first left
// in them; their ranges stay until the worker sets its own.
TEST_F(Traitement, UneSecondeCourseRepartDeJaugesVides)
{
    PetitePhoto("a.jpg");
    PetitePhoto("b.jpg");
    PetitePhoto("y/c.jpg");
    Application app;
    app.Prepare(src, true, tmp.Chemin());
    app.Lance();
    ASSERT_EQ(app.Jauge(0)->GetValue(), 1);
    ASSERT_EQ(app.Jauge(1)->GetValue(), 1);
    const int plage_globale = app.Jauge(0)->GetRange();
    const int plage_locale = app.Jauge(1)->GetRange();

    // What the gauges show when the worker's first update arrives.
    std::vector<int> au_premier_envoi;
    app.sur_progression = [&](const wxString&)
    {
        if (au_premier_envoi.empty())
            au_premier_envoi = {app.Jauge(0)->GetValue(), app.Jauge(1)->GetValue()};
    };
    app.Demarre();
    // The worker's updates wait for the event loop: none is applied yet.
    EXPECT_TRUE(app.vus.empty());
    EXPECT_EQ(app.Jauge(0)->GetValue(), 0);
    EXPECT_EQ(app.Jauge(1)->GetValue(), 0);
    EXPECT_EQ(app.Jauge(0)->GetRange(), plage_globale);
    EXPECT_EQ(app.Jauge(1)->GetRange(), plage_locale);
    EXPECT_TRUE(app.AttendFin());
    ASSERT_FALSE(app.vus.empty());
    EXPECT_EQ(app.vus.front(), "GlobalRange 1");
    EXPECT_EQ(au_premier_envoi, (std::vector<int>{0, 0}));
    EXPECT_EQ(app.Jauge(0)->GetValue(), 1);
    EXPECT_EQ(app.Jauge(1)->GetValue(), 1);
    SansMessage();
}

TEST_F(Traitement, SansRepertoireSource)
{
    Application app;
    app.Lance();
    EXPECT_EQ(app.vus, (std::vector<wxString>{"GlobalRange -1", "Termine"}));
    EXPECT_EQ(app.Ligne(0), W("Terminé !!!"));
    EXPECT_EQ(app.Ligne(1), W("Terminé !!!"));
    SansMessage();
}

// "Aucune": every directory is listed and announced, nothing is written. With
// no base directory nothing at all is created (not below the file system's root).
TEST_F(Traitement, TypeAucune)
{
    const std::string sous = "tavolin-essai-" + std::to_string(getpid());
    PetitePhoto("a.jpg");
    PetitePhoto(sous + "/b.jpg");
    Application app;
    app.ChoisitSource(src, true);
    ASSERT_EQ(app.frame->Sorties()->GetRepertoireDestination(), "");
    ASSERT_TRUE(!fs::exists("/" + sous));
    app.Lance();
    const std::vector<wxString> attendu = {
        "GlobalRange 1",
        W("LabelGlobal Traitement du répertoire SOURCE/ en cours..."),
        "LocalRange 0",
        "GlobalValue 0",
        W("LabelGlobal Traitement du répertoire SOURCE/" + sous + " en cours..."),
        "LocalRange 0",
        "GlobalValue 1",
        "Termine",
    };
    EXPECT_EQ(app.vus, attendu);
    EXPECT_FALSE(fs::exists("/" + sous));
    SansMessage();

    // With a base directory, the source tree's directories are created there, empty.
    fs::create_directory(base);
    app.ChoisitBase(base);
    app.Lance();
    EXPECT_EQ(app.vus, attendu);
    EXPECT_EQ(Arbre(base), std::set<std::string>{sous + "/"});
    SansMessage();
}

// A plain file where the first output's directory should be: that output is
// logged and skipped, the second is written, its gauge counting after the first.
TEST_F(Traitement, RepertoireDeSortieImpossible)
{
    PetitePhoto("a.jpg");
    PetitePhoto("b.jpg");
    fs::create_directory(base);
    EcritFichier(base + "/Sortie 1", "un fichier");
    Application app;
    app.Prepare(src, false, base);
    app.AjouteSortie();
    app.Lance();
    EXPECT_EQ(journal.Erreurs(),
              std::vector<wxString>{W(
                  "erreur à la création d'un des répertoires de sortie: " + base + "//Sortie 1")});
    EXPECT_EQ(journal.Messages().size(), 1u);
    EXPECT_TRUE(FichierExiste(base + "/Sortie 2/cadre-a.jpg"));
    EXPECT_TRUE(FichierExiste(base + "/Sortie 2/cadre-b.jpg"));
    EXPECT_EQ(app.Compte("LabelLocal"), 1);
    EXPECT_EQ(app.Compte("LocalValue 3"), 1);
    EXPECT_EQ(app.Compte("LocalValue 4"), 1);
    EXPECT_EQ(app.Compte("LocalValue 1"), 0);
}

// A plain file where a source directory's output directory should be: it is
// logged, the directory is still listed and announced, and its output's
// directory below then fails in turn.
TEST_F(Traitement, RepertoireDuSousRepertoireImpossible)
{
    PetitePhoto("sous/a.jpg");
    fs::create_directory(base);
    EcritFichier(base + "/sous", "un fichier");
    Application app;
    app.Prepare(src, true, base);
    app.Lance();
    EXPECT_EQ(
        journal.Erreurs(),
        (std::vector<wxString>{
            W("erreur à la création d'un des répertoires de sortie: " + base + "/sous"),
            W("erreur à la création d'un des répertoires de sortie: " + base + "/sous/Sortie 1")}));
    EXPECT_EQ(journal.Messages().size(), 2u);
    EXPECT_EQ(app.vus, (std::vector<wxString>{
                           "GlobalRange 1", "GlobalValue 0",
                           W("LabelGlobal Traitement du répertoire SOURCE/sous en cours..."),
                           "LocalRange 1", "GlobalValue 1", "Termine"}));
    EXPECT_EQ(LitFichier(base + "/sous"), "un fichier");
}

// Only plain files are listed: a link to a photo is, a broken link, a link to a
// device and a directory named like a photo are not.
TEST_F(Traitement, SeulsLesFichiersOrdinairesSontListes)
{
    fs::create_directories(src + "/dossier.jpg");
    PetitePhoto("a.jpg");
    fs::create_symlink(src + "/a.jpg", src + "/vers-a.JPG");
    fs::create_symlink(src + "/absent.jpg", src + "/casse.jpg");
    fs::create_symlink("/dev/null", src + "/nul.jpeg");
    fs::create_directory(base);
    Application app;
    app.Prepare(src, false, base);
    app.Lance();
    std::set<std::string> fichiers;
    for (const auto& v : app.vus)
        if (v.StartsWith("LabelFichier "))
            fichiers.insert(v.utf8_string());
    EXPECT_EQ(fichiers, (std::set<std::string>{"LabelFichier Fichier en cours: a.jpg",
                                               "LabelFichier Fichier en cours: vers-a.JPG"}));
    EXPECT_EQ(app.Compte("LocalRange 2"), 1);
    EXPECT_EQ(Arbre(base + "/Sortie 1"),
              (std::set<std::string>{"cadre-a.jpg", "cadre-vers-a.JPG"}));
    SansMessage();
}

// A source directory removed after the list was built is logged; the others are processed.
TEST_F(Traitement, RepertoireSourceDisparu)
{
    PetitePhoto("partie/a.jpg");
    PetitePhoto("reste/b.jpg");
    fs::create_directory(base);
    Application app;
    app.Prepare(src, true, base);
    fs::remove_all(src + "/partie");
    app.Lance();
    EXPECT_EQ(journal.Erreurs(),
              std::vector<wxString>{
                  W("erreur lors de l'ouverture du répertoire source: " + src + "/partie")});
    EXPECT_TRUE(FichierExiste(base + "/reste/Sortie 1/cadre-b.jpg"));
    EXPECT_EQ(app.vus.back(), "Termine");
    EXPECT_EQ(app.Jauge(0)->GetValue(), 2);
}

// Directories that cannot be listed when the run starts (one removed, one
// replaced by a plain file) are reported each at its own turn, between the
// errors of the directories before and after it.
TEST_F(Traitement, RepertoiresIllisiblesSignalesChacunASonTour)
{
    PetitePhoto("a.jpg");
    DemiJpeg(src + "/a.jpg", src + "/abime.jpg");
    PetitePhoto("partie/b.jpg");
    PetitePhoto("reste/c.jpg");
    DemiJpeg(src + "/a.jpg", src + "/reste/abime.jpg");
    PetitePhoto("zz/d.jpg");
    fs::create_directory(base);
    Application app;
    app.Prepare(src, true, base);
    const auto racine = ListeJpeg(src);
    const auto reste = ListeJpeg(src + "/reste");
    fs::remove_all(src + "/partie");
    fs::remove_all(src + "/zz");
    EcritFichier(src + "/zz", "un fichier");
    app.Lance();

    EXPECT_EQ(app.vus,
              SequenceAttendue({{"/", racine}, {"/partie", {}}, {"/reste", reste}, {"/zz", {}}},
                               {"Sortie 1"}));
    const std::vector<wxString> erreurs = journal.Erreurs();
    ASSERT_EQ(erreurs.size(), 4u);
    const wxString abime = W("Erreur à l'encadrement: Sortie 1: encadrement de abime.jpg "
                             "PROBLÈME... erreur lors de l'ouverture de l'image abime.jpg:  ");
    EXPECT_TRUE(erreurs[0].StartsWith(abime)) << erreurs[0].utf8_string();
    EXPECT_EQ(erreurs[1], W("erreur lors de l'ouverture du répertoire source: " + src + "/partie"));
    EXPECT_TRUE(erreurs[2].StartsWith(abime)) << erreurs[2].utf8_string();
    EXPECT_EQ(erreurs[3], W("erreur lors de l'ouverture du répertoire source: " + src + "/zz"));
    EXPECT_EQ(journal.Messages().size(), 4u);
    EXPECT_TRUE(FichierExiste(base + "/Sortie 1/cadre-a.jpg"));
    EXPECT_TRUE(FichierExiste(base + "/reste/Sortie 1/cadre-c.jpg"));
}

// The gallery's layout written into a folder of the source tree itself
// (recursive): the framed copy of S/IMG_0001.jpg would land on
// S/2023/IMG_0001.jpg, which is refused and leaves that photo as it was; the
// files written into S/2023 during the run are not framed again into S/2023/2023.
TEST_F(Traitement, SortiesDansLArbreSourceNiEcraseesNiReencadrees)
{
    const std::string album = src + "/2023";
    fs::create_directories(album);
    EcritJpegUni(src + "/IMG_0001.jpg", 200, 100, 200, 120, 40);
    EcritJpegUni(src + "/IMG_0002.jpg", 120, 80, 40, 120, 200);
    EcritJpegUni(album + "/IMG_0001.jpg", 300, 200, 20, 200, 20);
    const std::string original = LitFichier(album + "/IMG_0001.jpg");
    Application app;
    app.ChoisitSource(src, true);
    app.ChoisitBase(album);
    app.ChoisitType(2);
    const auto racine = ListeJpeg(src);
    app.Lance();

    EXPECT_EQ(LitFichier(album + "/IMG_0001.jpg"), original);
    EXPECT_EQ(journal.Erreurs(),
              std::vector<wxString>{W("Erreur à l'encadrement: Image réduite: encadrement de "
                                      "IMG_0001.jpg PROBLÈME... erreur lors de la sauvegarde de "
                                      "l'image encadrée IMG_0001.jpg:  la destination est une "
                                      "image source")});
    EXPECT_EQ(journal.Messages().size(), 1u);
    // Only the photos there at the start are framed, each once per output.
    EXPECT_EQ(app.vus, SequenceAttendue({{"/", racine}, {"/2023", {"IMG_0001.jpg"}}},
                                        {"", "thumbnail", "pwg_high"}));
    const std::set<std::string> attendu = {"IMG_0001.jpg",
                                           "IMG_0002.jpg",
                                           "thumbnail/",
                                           "thumbnail/TN-IMG_0001.jpg",
                                           "thumbnail/TN-IMG_0002.jpg",
                                           "pwg_high/",
                                           "pwg_high/IMG_0001.jpg",
                                           "pwg_high/IMG_0002.jpg",
                                           "2023/",
                                           "2023/IMG_0001.jpg",
                                           "2023/thumbnail/",
                                           "2023/thumbnail/TN-IMG_0001.jpg",
                                           "2023/pwg_high/",
                                           "2023/pwg_high/IMG_0001.jpg"};
    EXPECT_EQ(Arbre(album), attendu);
    // Each output comes from the photo of its own directory, framed once.
    EXPECT_EQ(TailleImage(album + "/pwg_high/IMG_0001.jpg"), Encadree({200, 100}));
    EXPECT_EQ(TailleImage(album + "/IMG_0002.jpg"), Reduite(Encadree({120, 80}), 500));
    EXPECT_EQ(TailleImage(album + "/2023/pwg_high/IMG_0001.jpg"), Encadree({300, 200}));
    EXPECT_EQ(TailleImage(album + "/2023/IMG_0001.jpg"), Reduite(Encadree({300, 200}), 500));
    const Rgb8 centre = Pixel(LitImage(album + "/2023/pwg_high/IMG_0001.jpg"), 150, 100);
    EXPECT_TRUE(Proche(centre, 20, 200, 20)) << centre.r << " " << centre.g << " " << centre.b;
}

// A run long enough to be cancelled in its middle: one output, many files.
struct Annulation : Traitement
{
    Application app;

    void SetUp() override
    {
        Traitement::SetUp();
        fs::create_directories(src);
        fs::create_directory(base);
        for (int i = 0; i < 12; ++i)
            EcritJpegUni(src + "/p" + std::to_string(i) + ".jpg", 1600, 1200, 30, 60, 90);
        app.Prepare(src, false, base);
    }

    int Ecrits()
    {
        return fs::exists(base + "/Sortie 1")
                   ? int(std::distance(fs::directory_iterator(base + "/Sortie 1"),
                                       fs::directory_iterator()))
                   : 0;
    }

    void VerifieEtatAnnule()
    {
        EXPECT_FALSE(app.resultat->TraitementEnCours());
        EXPECT_EQ(ThreadTraitement::NombreInstances(), 0);
        EXPECT_EQ(app.Ligne(0), W("Traitement annulé !!!"));
        EXPECT_EQ(app.Ligne(1), W("Traitement annulé !!!"));
        EXPECT_EQ(app.Ligne(2), "");
        EXPECT_EQ(app.Jauge(0)->GetValue(), 0);
        EXPECT_EQ(app.Jauge(1)->GetValue(), 0);
        EXPECT_TRUE(app.Encadrer()->IsShown());
        EXPECT_FALSE(app.Annuler()->IsShown());
    }
};

TEST_F(Annulation, ConfirmeeEnCoursDeTraitement)
{
    app.Demarre();
    EXPECT_TRUE(app.resultat->TraitementEnCours());
    EXPECT_FALSE(app.Encadrer()->IsShown());
    EXPECT_TRUE(app.Annuler()->IsShown());
    ASSERT_TRUE(ProcessEventsUntil([&] { return app.Compte("LocalValue") >= 2; }));

    QuestionVue q;
    wxTEST_DIALOG(CliqueBouton(app.Annuler()), Reponse(wxYES, &q));
    EXPECT_EQ(q.message, W("Voulez-vous vraiment interrompre le traitement ?"));
    EXPECT_EQ(q.titre, "Tavolin");
    EXPECT_EQ(q.style & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
    // The worker has ended when the handler returns.
    VerifieEtatAnnule();
    const int commences = app.Compte("LabelFichier");
    EXPECT_LT(commences, 12);
    // The file being framed was completed but not counted; nothing else started.
    EXPECT_EQ(app.Compte("LocalValue"), commences - 1);
    EXPECT_EQ(app.Compte("Termine"), 0);
    EXPECT_EQ(app.vus.back(), "Annule");
    ProcessEvents(300);
    EXPECT_EQ(app.Compte("LabelFichier"), commences);
    EXPECT_EQ(Ecrits(), commences);
    SansMessage();

    // A new run starts normally and runs to its end.
    app.Lance();
    EXPECT_EQ(app.vus.back(), "Termine");
    EXPECT_EQ(Ecrits(), 12);
}

TEST_F(Annulation, RefuseeRienNeChange)
{
    app.Demarre();
    ASSERT_TRUE(ProcessEventsUntil([&] { return app.Compte("LocalValue") >= 1; }));
    const size_t vus_avant = app.vus.size();
    const wxString lignes[] = {app.Ligne(0), app.Ligne(1), app.Ligne(2)};
    const int valeurs[] = {app.Jauge(0)->GetValue(), app.Jauge(1)->GetValue()};
    QuestionVue q;
    wxTEST_DIALOG(CliqueBouton(app.Annuler()), Reponse(wxNO, &q));
    EXPECT_EQ(q.fois, 1);
    EXPECT_TRUE(app.resultat->TraitementEnCours());
    EXPECT_EQ(app.vus.size(), vus_avant);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(app.Ligne(i), lignes[i]);
    EXPECT_EQ(app.Jauge(0)->GetValue(), valeurs[0]);
    EXPECT_EQ(app.Jauge(1)->GetValue(), valeurs[1]);
    EXPECT_FALSE(app.Encadrer()->IsShown());
    EXPECT_TRUE(app.Annuler()->IsShown());
    // The run goes on to its end.
    EXPECT_TRUE(app.AttendFin());
    EXPECT_EQ(app.vus.back(), "Termine");
    EXPECT_EQ(Ecrits(), 12);
    EXPECT_EQ(app.Ligne(0), W("Terminé !!!"));
}

// The box is answered only after the worker has made its end-of-run update:
// nothing is waited for, the cancelled state is shown over "Terminé !!!".
TEST_F(Annulation, ConfirmeeApresLaFin)
{
    app.Demarre();
    ASSERT_TRUE(ProcessEventsUntil([&] { return app.Compte("LocalValue") >= 1; }));
    wxTEST_DIALOG(CliqueBouton(app.Annuler()),
                  Reponse(wxYES, nullptr,
                          [&]
                          {
                              EXPECT_TRUE(ProcessEventsUntil(
                                  [&] { return ThreadTraitement::NombreInstances() == 0; }, 60000));
                              EXPECT_FALSE(app.resultat->TraitementEnCours());
                          }));
    VerifieEtatAnnule();
    EXPECT_EQ(app.Compte("Termine"), 1);
    EXPECT_EQ(app.vus.back(), "Annule");
    EXPECT_EQ(Ecrits(), 12);
}

// A run with no cancellation point ("Aucune", many directories): the wait lasts
// until the worker's end. A second click on the cancel button during the wait
// does nothing.
TEST_F(Traitement, AnnulationSansPointDArretEtSecondClic)
{
    for (int i = 0; i < 150; ++i)
        fs::create_directories(src + "/d" + std::to_string(1000 + i));
    PetitePhoto("d1149/a.jpg");
    fs::create_directory(base);
    Application app;
    app.ChoisitSource(src, true);
    app.ChoisitBase(base);
    app.Demarre();
    ASSERT_TRUE(ProcessEventsUntil([&] { return app.Compte("GlobalValue") >= 1; }));

    bool repondu = false;
    int seconds_clics = 0;
    app.sur_progression = [&](const wxString&)
    {
        if (repondu && seconds_clics < 3)
        {
            ++seconds_clics;
            CliqueBouton(app.Annuler());
        }
    };
    QuestionVue q;
    wxTEST_DIALOG(CliqueBouton(app.Annuler()), Reponse(wxYES, &q, [&] { repondu = true; }));
    app.sur_progression = nullptr;
    EXPECT_EQ(q.fois, 1);
    EXPECT_EQ(seconds_clics, 3);
    EXPECT_EQ(ThreadTraitement::NombreInstances(), 0);
    EXPECT_EQ(app.Compte("GlobalValue"), 151);
    ASSERT_GE(app.vus.size(), 2u);
    EXPECT_EQ(app.vus[app.vus.size() - 2], "Termine");
    EXPECT_EQ(app.vus.back(), "Annule");
    EXPECT_EQ(app.Ligne(0), W("Traitement annulé !!!"));
    EXPECT_FALSE(app.resultat->TraitementEnCours());
    EXPECT_EQ(Arbre(base).size(), 150u);
}

TEST_F(Annulation, TrenteCyclesDemarrageAnnulation)
{
    for (int cycle = 0; cycle < 30; ++cycle)
    {
        app.Demarre();
        // Cancel at varied moments: before any update, after a few, later.
        ProcessEventsUntil([&] { return app.Compte("LabelFichier") >= cycle % 4; }, 20000);
        wxTEST_DIALOG(CliqueBouton(app.Annuler()), Reponse(wxYES));
        ASSERT_EQ(ThreadTraitement::NombreInstances(), 0) << cycle;
        ASSERT_FALSE(app.resultat->TraitementEnCours()) << cycle;
        ASSERT_EQ(app.Ligne(0), W("Traitement annulé !!!")) << cycle;
    }
    SansMessage();
}

// During a run the main window refuses page changes and closing, each time
// with its message, and the run goes on; afterwards both work.
TEST_F(Annulation, GardesDeLaFenetrePrincipale)
{
    wxNotebook* nb = app.frame->Notebook();
    // Tall enough for every tab to show.
    app.frame->SetSize(wxSize(1000, 900));
    ProcessEvents(100);
    ASSERT_TRUE(CliqueOnglet(nb, 4));
    ASSERT_EQ(nb->GetSelection(), 4);
    journal.Vide();
    app.Demarre();
    ASSERT_TRUE(CliqueOnglet(nb, 0));
    EXPECT_EQ(nb->GetSelection(), 4);
    ASSERT_TRUE(CliqueOnglet(nb, 2));
    EXPECT_EQ(nb->GetSelection(), 4);
    app.frame->Close();
    ProcessEvents(20);
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(app.frame));
    EXPECT_TRUE(app.frame->IsShown());
    EXPECT_TRUE(app.resultat->TraitementEnCours());
    const wxString changement =
        W("Vous ne pouvez pas modifier les paramètres pendant le traitement, veuillez l'annuler "
          "avant.");
    const wxString fermeture =
        W("Vous ne pouvez pas quitter le programme pendant le traitement, veuillez l'annuler "
          "avant.");
    const std::vector<std::pair<wxLogLevel, wxString>> attendus = {
        {wxLOG_Message, changement}, {wxLOG_Message, changement}, {wxLOG_Message, fermeture}};
    EXPECT_EQ(journal.Messages(), attendus);

    EXPECT_TRUE(app.AttendFin());
    EXPECT_EQ(app.vus.back(), "Termine");
    EXPECT_EQ(Ecrits(), 12);
    journal.Vide();
    ASSERT_TRUE(CliqueOnglet(nb, 1));
    EXPECT_EQ(nb->GetSelection(), 1);
    app.frame->Close();
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(app.frame));
    SansMessage();
    app.frame = nullptr;
    ProcessEvents(20);
}
} // namespace
