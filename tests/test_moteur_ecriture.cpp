// Writing the framed copy: an earlier file survives a failed write, the new
// file's permissions, destinations that are not plain files, and the photos
// of the source tree that are never written over.
#include "MoteurTest.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using imagestest::FichierExiste;
using imagestest::LitImage;
using imagestest::RepertoireTemporaire;
using moteurtest::Essai;
using moteurtest::Octets;
using moteurtest::U;
using moteurtest::W;

namespace
{
const char* const SAUVEGARDE = "erreur lors de la sauvegarde de l'image encadrée ";

// Every entry of a directory, hidden ones included.
std::set<std::string> Entrees(const std::string& repertoire)
{
    std::set<std::string> noms;
    for (const auto& f : fs::directory_iterator(repertoire))
        noms.insert(f.path().filename().string());
    return noms;
}

void UnCadre(Encadreur& e, int pourcentage)
{
    ASSERT_TRUE(e.SetPourcentagesCadres({static_cast<double>(pourcentage)}));
    e.SetCouleursCadres({wxColour(200, 30, 30)});
    e.SetCouleursAutoCadres({false});
}
} // namespace

// The earlier output survives a write that fails for want of room (a real
// file-size limit), byte for byte, and nothing else is left in the directory.
// Run in a fresh process of its own, where the limit is set.
TEST(Ecriture, UneEcritureEchoueeLaisseLAncienFichierIntact)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto essai = []
    {
        int code = 0;
        {
            Essai t;
            t.Source("p.jpg", 400, 300, 90, 140, 200);
            UnCadre(t.e, 2);
            const std::string ecrit = t.destination / "cadre-p.jpg";
            std::string avant;
            if (t.e.Encadre("p.jpg") == "")
                avant = Octets(ecrit);
            // A larger frame makes a larger file than the limit allows.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limite = {avant.size() / 2, RLIM_INFINITY};
            if (avant.empty() || setrlimit(RLIMIT_FSIZE, &limite) != 0)
                code = 2;
            else
            {
                UnCadre(t.e, 10);
                const std::string message = U(t.e.Encadre("p.jpg"));
                std::fprintf(stderr, "message: %s\n", message.c_str());
                const bool intact = Octets(ecrit) == avant;
                const bool seul =
                    Entrees(t.destination.Chemin()) == std::set<std::string>{"cadre-p.jpg"};
                std::fprintf(stderr, "intact %d, seul %d\n", intact, seul);
                code = intact && seul ? 0 : 1;
            }
        }
        std::_Exit(code);
    };
    EXPECT_EXIT(essai(), testing::ExitedWithCode(0),
                "message: erreur lors de la sauvegarde de l'image encadrée p.jpg:  impossible "
                "d'écrire le fichier .*/cadre-p.jpg \\(File too large\\)\n"
                "intact 1, seul 1");
}

// A new file, and a file written over an older one, get 0666 less the umask,
// whatever the older file's mode; no other file is left.
TEST(Ecriture, PermissionsDUnFichierNeuf)
{
    Essai t;
    t.Source("p.jpg", 60, 40);
    UnCadre(t.e, 5);
    const std::string ecrit = t.destination / "cadre-p.jpg";
    struct Cas
    {
        mode_t umask_processus;
        bool ancien_fichier;
        mode_t attendu;
    };
    const mode_t avant = umask(022);
    for (const Cas& c :
         {Cas{022, false, 0644}, Cas{002, true, 0664}, Cas{077, true, 0600}, Cas{022, true, 0644}})
    {
        if (c.ancien_fichier)
        {
            imagestest::EcritFichier(ecrit, "ancien");
            chmod(ecrit.c_str(), 0600);
        }
        else
            fs::remove(ecrit);
        umask(c.umask_processus);
        EXPECT_EQ(t.e.Encadre("p.jpg"), "");
        struct stat s;
        ASSERT_EQ(stat(ecrit.c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, c.attendu) << std::oct << c.umask_processus;
        EXPECT_EQ(LitImage(ecrit).columns(), 66u);
        EXPECT_EQ(t.Ecrits(), (std::set<std::string>{"cadre-p.jpg"}));
    }
    umask(avant);
}

// A pipe or a directory at the destination is refused and left alone (opening
// a pipe must not block the worker); a link there is replaced, its target untouched.
TEST(Ecriture, DestinationQuiNEstPasUnFichierOrdinaire)
{
    Essai t;
    t.Source("p.jpg", 60, 40);
    UnCadre(t.e, 5);
    const std::string dst = t.destination.Chemin();

    ASSERT_EQ(mkfifo((dst + "/cadre-p.jpg").c_str(), 0644), 0);
    EXPECT_EQ(U(t.e.Encadre("p.jpg")),
              std::string(SAUVEGARDE) + "p.jpg:  la destination n'est pas un fichier ordinaire");
    struct stat s;
    ASSERT_EQ(lstat((dst + "/cadre-p.jpg").c_str(), &s), 0);
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
    fs::remove(dst + "/cadre-p.jpg");

    fs::create_directory(dst + "/cadre-p.jpg");
    imagestest::EcritFichier(dst + "/cadre-p.jpg/dedans", "x");
    EXPECT_EQ(U(t.e.Encadre("p.jpg")),
              std::string(SAUVEGARDE) + "p.jpg:  la destination est un répertoire");
    EXPECT_TRUE(fs::is_directory(dst + "/cadre-p.jpg"));
    EXPECT_EQ(Octets(dst + "/cadre-p.jpg/dedans"), "x");
    fs::remove_all(dst + "/cadre-p.jpg");

    RepertoireTemporaire ailleurs;
    imagestest::EcritFichier(ailleurs / "cible", "cible");
    fs::create_symlink(ailleurs / "cible", dst + "/cadre-p.jpg");
    EXPECT_EQ(t.e.Encadre("p.jpg"), "");
    EXPECT_FALSE(fs::is_symlink(dst + "/cadre-p.jpg"));
    EXPECT_EQ(LitImage(dst + "/cadre-p.jpg").columns(), 66u);
    EXPECT_EQ(Octets(ailleurs / "cible"), "cible");
    // A link that leads nowhere is replaced as well.
    fs::remove(dst + "/cadre-p.jpg");
    fs::create_symlink(ailleurs / "absente", dst + "/cadre-p.jpg");
    EXPECT_EQ(t.e.Encadre("p.jpg"), "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dst + "/cadre-p.jpg")));
    EXPECT_FALSE(FichierExiste(ailleurs / "absente"));

    EXPECT_EQ(t.Ecrits(), (std::set<std::string>{"cadre-p.jpg"}));
}

// With the output directory inside the source tree, no photo of the tree is
// written over, whether the destination names it directly, through another
// path, a hard link or a symbolic link; other files are written as usual.
TEST(Ecriture, AucuneImageSourceEcraseeParUneAutre)
{
    RepertoireTemporaire racine;
    const std::string s = racine / "S", sous = racine / "S/2023";
    fs::create_directories(sous);
    fs::create_directories(racine / "dur");
    fs::create_directories(racine / "lien");
    for (const char* nom : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"})
        imagestest::EcritJpegUni(s + "/" + nom, 80, 60, 200, 100, 50);
    imagestest::EcritJpegUni(sous + "/IMG_0001.jpg", 40, 30, 10, 10, 10);
    fs::create_hard_link(sous + "/IMG_0001.jpg", racine / "dur/IMG_0002.jpg");
    fs::create_symlink(sous + "/IMG_0001.jpg", racine / "lien/IMG_0003.jpg");
    const std::string avant = Octets(sous + "/IMG_0001.jpg");

    Encadreur e;
    e.SetImagesSources({W(s + "/IMG_0001.jpg"), W(s + "/IMG_0002.jpg"), W(s + "/IMG_0003.jpg"),
                        W(sous + "/IMG_0001.jpg")});
    e.SetRepertoireSource(W(s));
    UnCadre(e, 5);
    struct Cas
    {
        std::string destination, prefixe, nom;
    };
    for (const Cas& c : {Cas{sous, "", "IMG_0001.jpg"}, Cas{s + "/./2023/", "", "IMG_0001.jpg"},
                         Cas{s, "2023/", "IMG_0001.jpg"}, Cas{racine / "dur", "", "IMG_0002.jpg"},
                         Cas{racine / "lien", "", "IMG_0003.jpg"}})
    {
        e.SetRepertoireDestination(W(c.destination));
        e.SetPrefixeFichier(W(c.prefixe));
        EXPECT_EQ(U(e.Encadre(W(c.nom))),
                  std::string(SAUVEGARDE) + c.nom + ":  la destination est une image source")
            << c.destination << " " << c.prefixe;
    }
    EXPECT_EQ(Octets(sous + "/IMG_0001.jpg"), avant);
    EXPECT_TRUE(fs::is_symlink(racine / "lien/IMG_0003.jpg"));
    EXPECT_EQ(Entrees(racine / "dur"), (std::set<std::string>{"IMG_0002.jpg"}));

    // The photo being read keeps its own message; any other file is written.
    e.SetRepertoireDestination(W(s));
    e.SetPrefixeFichier("");
    EXPECT_EQ(U(e.Encadre("IMG_0002.jpg")),
              std::string(SAUVEGARDE) +
                  "IMG_0002.jpg:  la destination est l'image source elle-même");
    e.SetRepertoireDestination(W(sous));
    e.SetPrefixeFichier("cadre-");
    EXPECT_EQ(e.Encadre("IMG_0001.jpg"), "");
    EXPECT_EQ(LitImage(sous + "/cadre-IMG_0001.jpg").columns(), 88u);
    EXPECT_EQ(Entrees(sous), (std::set<std::string>{"IMG_0001.jpg", "cadre-IMG_0001.jpg"}));

    // A new list replaces the old one: the photo is no longer protected.
    e.SetImagesSources({});
    e.SetPrefixeFichier("");
    EXPECT_EQ(e.Encadre("IMG_0001.jpg"), "");
    EXPECT_EQ(LitImage(sous + "/IMG_0001.jpg").columns(), 88u);
}
