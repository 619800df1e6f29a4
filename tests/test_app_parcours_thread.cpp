// Whole runs over source trees that cannot be walked in full: directories
// without the rights to list or enter them, and a tree deeper than the
// longest path the system resolves. Every photo is framed or reported.
#include "ApplicationTest.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "ImagesTest.h"

namespace fs = std::filesystem;
using namespace imagestest;

namespace
{
wxString W(const std::string& s)
{
    return wxString::FromUTF8(s);
}

// Every file and directory below `rep`, relative names, directories ending in "/".
std::set<std::string> Arbre(const std::string& rep)
{
    std::set<std::string> noms;
    for (const auto& e : fs::recursive_directory_iterator(rep))
        noms.insert(fs::relative(e.path(), rep).string() + (e.is_directory() ? "/" : ""));
    return noms;
}

// `texte` with every "{src}" replaced by `src`.
std::string Remplace(std::string texte, const std::string& src)
{
    for (size_t p; (p = texte.find("{src}")) != std::string::npos;)
        texte.replace(p, 5, src);
    return texte;
}

// The logged errors against the expected ones, each given by its beginning,
// in any order; every error matches exactly one of them.
void CompareErreurs(std::vector<wxString> erreurs, const std::vector<std::string>& debuts)
{
    for (const std::string& debut : debuts)
    {
        auto e = std::find_if(erreurs.begin(), erreurs.end(),
                              [&](const wxString& m) { return m.StartsWith(W(debut)); });
        if (e == erreurs.end())
            ADD_FAILURE() << "erreur attendue absente: " << debut;
        else
            erreurs.erase(e);
    }
    for (const wxString& e : erreurs)
        ADD_FAILURE() << "erreur inattendue: " << e.utf8_string();
}

// Every photo (its directory `rep`, its name `nom`) was framed into `sortie`
// or is named by an error: its own, or that of its directory or of a
// directory above it, source or output.
void EncadreeOuSignalee(const std::vector<wxString>& erreurs, const std::string& rep,
                        const std::string& nom, const std::string& sortie,
                        const std::string& sortie_rep, bool encadree)
{
    if (encadree)
        return;
    const wxString de_la_photo = W(": encadrement de " + nom + " PROBLÈME... ");
    for (const wxString& e : erreurs)
    {
        if (e.Contains(de_la_photo))
            return;
        const wxString chemin = e.AfterLast(':').Trim(false);
        for (const std::string& r : {rep, sortie_rep})
            if (!chemin.empty() && (W(r) == chemin || W(r).StartsWith(chemin + "/")))
                return;
    }
    ADD_FAILURE() << "photo ni encadrée ni signalée: " << rep << "/" << nom << " (sortie " << sortie
                  << ")";
}

struct Parcours : ::testing::Test
{
    JournalTest journal;
};

// The first of `noms` found in the PATH, or "".
std::string Programme(const std::string& nom)
{
    const char* path = std::getenv("PATH");
    std::string reste = path ? path : "/usr/bin:/bin";
    while (!reste.empty())
    {
        const size_t p = reste.find(':');
        const std::string rep = reste.substr(0, p);
        reste = p == std::string::npos ? "" : reste.substr(p + 1);
        const std::string chemin = rep + "/" + nom;
        if (!rep.empty() && access(chemin.c_str(), X_OK) == 0)
            return chemin;
    }
    return "";
}

constexpr unsigned nobody = 65534;

// Runs the current test again, as the user nobody (uid and gid 65534), in a
// copy of this program under an X server of its own: root ignores the
// permission bits. Its output is shown here. Returns the reason why it could
// not be run, or "".
std::string RelanceCommeNobody()
{
    const std::string setpriv = Programme("setpriv");
    const std::string xvfb = Programme("xvfb-run");
    if (setpriv.empty() || xvfb.empty())
        return "setpriv ou xvfb-run absent: impossible de quitter les droits de root";
    // A place of its own: this program and a home directory, all in reach of nobody.
    RepertoireTemporaire lieu;
    const std::string programme = lieu / "essai";
    const std::string maison = lieu / "maison";
    std::error_code ec;
    fs::copy_file(fs::read_symlink("/proc/self/exe"), programme, ec);
    if (ec)
        return "copie du programme d'essai impossible: " + ec.message();
    fs::create_directory(maison);
    if (chmod(lieu.Chemin().c_str(), 0755) != 0 || chmod(programme.c_str(), 0755) != 0 ||
        chown(maison.c_str(), nobody, nobody) != 0)
        return "le programme d'essai ne peut être rendu accessible à nobody";

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string nom = std::string(test->test_suite_name()) + "." + test->name();
    const std::string commande =
        "cd '" + maison + "' && '" + setpriv + "' --reuid=" + std::to_string(nobody) +
        " --regid=" + std::to_string(nobody) +
        " --clear-groups env -u XAUTHORITY -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS"
        " HOME='" +
        maison + "' TMPDIR='" + maison + "' NO_AT_BRIDGE=1 '" + xvfb + "' -a -n " +
        std::to_string(100 + getpid() % 20000) + " -s '-screen 0 1280x1024x24' '" + programme +
        "' --gtest_filter='" + nom + "' 2>&1";
    FILE* sortie = popen(commande.c_str(), "r");
    if (!sortie)
        return "lancement impossible";
    std::string texte;
    char tampon[4096];
    for (size_t n; (n = fread(tampon, 1, sizeof tampon, sortie)) > 0;)
        texte.append(tampon, n);
    const int statut = pclose(sortie);
    std::printf("---- en tant que nobody ----\n%s---- fin ----\n", texte.c_str());
    // Refused privileges or no display: the test never started there.
    if (texte.find("[ RUN      ] " + nom) == std::string::npos)
        return "le programme d'essai n'a pas pu démarrer en tant que nobody: " +
               texte.substr(0, texte.find('\n'));
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_NE(texte.find("[       OK ] " + nom), std::string::npos);
    EXPECT_EQ(texte.find("[  SKIPPED ]"), std::string::npos);
    return "";
}

// One source tree whose rights are changed before the source is chosen.
struct CasDroits
{
    const char* nom;
    bool recursif;
    std::vector<std::string> photos; // relative paths
    std::vector<std::string> repertoires;
    // Relative path ("" for the root) and mode, applied in order.
    std::vector<std::pair<std::string, fs::perms>> modes;
    // Beginnings of the logged errors, "{src}" standing for the root.
    std::vector<std::string> erreurs;
    // Every file and directory written below the base directory.
    std::set<std::string> sorties;
};

const fs::perms rw_r_r = fs::perms(0644), aucun = fs::perms(0), wx_x_x = fs::perms(0311);

const std::vector<CasDroits> cas_droits = {
    {"sous-répertoire listable mais impénétrable",
     true,
     {"a.jpg", "ferme/c.jpg", "ferme/sous/d.jpg", "ok/e.jpg"},
     {},
     {{"ferme", rw_r_r}},
     {"erreur lors de l'accès au contenu du répertoire source: {src}/ferme"},
     {"Sortie 1/", "Sortie 1/cadre-a.jpg", "ferme/", "ok/", "ok/Sortie 1/",
      "ok/Sortie 1/cadre-e.jpg"}},
    {"répertoire impénétrable sous un impénétrable",
     true,
     {"ferme/c.jpg", "ferme/sous/d.jpg"},
     {},
     {{"ferme/sous", rw_r_r}, {"ferme", rw_r_r}},
     {"erreur lors de l'accès au contenu du répertoire source: {src}/ferme"},
     {"ferme/"}},
    {"racine impénétrable, parcours récursif",
     true,
     {"a.jpg", "sous/b.jpg"},
     {},
     {{"", rw_r_r}},
     {"erreur lors de l'accès au contenu du répertoire source: {src}"},
     {}},
    {"racine impénétrable seule",
     false,
     {"a.jpg"},
     {},
     {{"", rw_r_r}},
     {"erreur lors de l'accès au contenu du répertoire source: {src}"},
     {}},
    {"répertoire impénétrable vide",
     true,
     {"a.jpg"},
     {"ferme"},
     {{"ferme", rw_r_r}},
     {"erreur lors de l'accès au contenu du répertoire source: {src}/ferme"},
     {"Sortie 1/", "Sortie 1/cadre-a.jpg", "ferme/"}},
    {"impénétrable hors du parcours",
     false,
     {"a.jpg", "ferme/c.jpg"},
     {},
     {{"ferme", rw_r_r}},
     {},
     {"Sortie 1/", "Sortie 1/cadre-a.jpg"}},
    {"sous-répertoire illisible",
     true,
     {"a.jpg", "ferme/c.jpg"},
     {},
     {{"ferme", aucun}},
     {"erreur lors de l'ouverture du répertoire source: {src}/ferme"},
     {"Sortie 1/", "Sortie 1/cadre-a.jpg", "ferme/"}},
    {"sous-répertoire impénétrable sans droit de lecture",
     true,
     {"a.jpg", "ferme/c.jpg"},
     {},
     {{"ferme", wx_x_x}},
     {"erreur lors de l'ouverture du répertoire source: {src}/ferme"},
     {"Sortie 1/", "Sortie 1/cadre-a.jpg", "ferme/"}},
    {"photo illisible",
     false,
     {"a.jpg", "b.jpg"},
     {},
     {{"b.jpg", aucun}},
     {"Erreur à l'encadrement: Sortie 1: encadrement de b.jpg PROBLÈME... erreur lors de "
      "l'ouverture de l'image b.jpg:  impossible d'ouvrir le fichier {src}/b.jpg"},
     {"Sortie 1/", "Sortie 1/cadre-a.jpg"}},
};

// Directories without the rights to list or to enter them, chosen as the
// source or met by the walk, run as a user to whom the permission bits apply.
TEST_F(Parcours, RepertoiresSansDroitsEncadresOuSignales)
{
    if (geteuid() == 0)
    {
        const std::string raison = RelanceCommeNobody();
        if (!raison.empty())
            GTEST_SKIP() << "root passe outre les droits et " << raison;
        return;
    }
    for (const CasDroits& c : cas_droits)
    {
        SCOPED_TRACE(c.nom);
        RepertoireTemporaire tmp;
        const std::string src = tmp / "src", base = tmp / "base";
        fs::create_directories(src);
        fs::create_directory(base);
        for (const std::string& rep : c.repertoires)
            fs::create_directories(src + "/" + rep);
        for (const std::string& photo : c.photos)
        {
            fs::create_directories(fs::path(src + "/" + photo).parent_path());
            EcritJpegUni(src + "/" + photo, 40, 30, 10, 10, 10);
        }
        for (const auto& [rel, mode] : c.modes)
            fs::permissions(src + "/" + rel, mode);
        journal.Vide();
        {
            Application app;
            app.Prepare(src, c.recursif, base);
            app.Lance();
            EXPECT_EQ(app.vus.back(), "Termine");
        }
        const std::vector<wxString> erreurs = journal.Erreurs();
        std::vector<std::string> attendues;
        for (const std::string& e : c.erreurs)
            attendues.push_back(Remplace(e, src));
        CompareErreurs(erreurs, attendues);
        EXPECT_EQ(journal.Messages().size(), erreurs.size());
        EXPECT_EQ(Arbre(base), c.sorties);
        for (const std::string& photo : c.photos)
        {
            const fs::path p(photo);
            const std::string dossier = p.parent_path().string();
            const std::string sortie =
                (dossier.empty() ? "" : dossier + "/") + "Sortie 1/cadre-" + p.filename().string();
            // A photo outside the run (no recursion) is neither framed nor reported.
            if (!c.recursif && !dossier.empty())
                continue;
            EncadreeOuSignalee(
                erreurs, src + (dossier.empty() ? "" : "/" + dossier), p.filename().string(),
                sortie, base + (dossier.empty() ? "" : "/" + dossier), c.sorties.count(sortie));
        }
        // Everything back in reach, so that the tree can be removed.
        for (auto m = c.modes.rbegin(); m != c.modes.rend(); ++m)
            fs::permissions(src + "/" + m->first, fs::perms(0755));
    }
}

// --- A tree deeper than the longest path -------------------------------------------------

// Removes `nom` below the open directory `fd`, at any depth.
void SupprimeSous(int fd, const std::string& nom)
{
    struct stat s;
    if (fstatat(fd, nom.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(s.st_mode))
    {
        const int sous = openat(fd, nom.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (sous >= 0)
        {
            std::vector<std::string> noms;
            if (DIR* d = fdopendir(dup(sous)))
            {
                while (dirent* e = readdir(d))
                    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                        noms.push_back(e->d_name);
                closedir(d);
            }
            for (const std::string& n : noms)
                SupprimeSous(sous, n);
            close(sous);
        }
        unlinkat(fd, nom.c_str(), AT_REMOVEDIR);
    }
    else
        unlinkat(fd, nom.c_str(), 0);
}

// Paths that the system resolves are at most PATH_MAX - 1 bytes long.
bool Resolu(const std::string& chemin)
{
    return chemin.size() < PATH_MAX;
}

// 121 nested directories of 40-character names below the source root, which
// the system can only reach through their parents beyond PATH_MAX, with photos
// near the top, in the middle, just above and just below the limit and at the
// bottom. The directory that first passes the limit is listed and reported
// with its subtree; the photos above it are framed, or reported one by one
// when their own path or that of their framed copy is too long.
TEST_F(Parcours, ArbrePlusProfondQueLeCheminLePlusLong)
{
    RepertoireTemporaire tmp;
    const std::string src = tmp / "src", base = tmp / "b";
    if (!Resolu(src + std::string(3000, 'x')))
        GTEST_SKIP() << "répertoire temporaire trop profond pour cet essai: " << tmp.Chemin();
    fs::create_directory(src);
    fs::create_directory(base);
    const std::string modele = tmp / "modele.jpg";
    EcritJpegUni(modele, 40, 30, 10, 10, 10);
    const std::string octets = LitFichier(modele);
    fs::remove(modele);

    const int niveaux = 121;
    auto nom_niveau = [](int n)
    {
        std::string nom = "niveau-" + std::to_string(n) + "-";
        return nom + std::string(40 - nom.size(), 'r');
    };
    std::vector<std::string> rel(niveaux + 1); // relative name of each depth, "" for the root
    for (int n = 1; n <= niveaux; ++n)
        rel[n] = rel[n - 1] + "/" + nom_niveau(n);
    // The first depth whose path the system refuses.
    int limite = 0;
    while (Resolu(src + rel[limite]))
        ++limite;
    ASSERT_GT(limite, 60);
    ASSERT_LT(limite, niveaux);

    // Photos by depth: one at the top, in the middle, at the last depth that
    // can be opened (a short name and one too long for it), at the first
    // depth beyond and at the bottom.
    const std::string long_nom = std::string(60, 'p') + ".jpg";
    std::map<int, std::vector<std::string>> photos = {
        {0, {"racine.jpg"}},       {1, {"un.jpg"}},
        {60, {"milieu.jpg"}},      {limite - 1, {"a.jpg", long_nom}},
        {limite, {"au-dela.jpg"}}, {niveaux, {"fond.jpg"}}};
    // Removed through the directories themselves: no path reaches the bottom.
    const int racine_tmp = open(tmp.Chemin().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct Nettoyage
    {
        int fd;
        ~Nettoyage()
        {
            SupprimeSous(fd, "src");
            close(fd);
        }
    } nettoyage{racine_tmp};
    {
        std::vector<int> fds = {open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        for (int n = 0; n <= niveaux; ++n)
        {
            ASSERT_GE(fds.back(), 0) << n;
            for (const std::string& nom : photos[n])
            {
                const int f = openat(fds.back(), nom.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                ASSERT_GE(f, 0);
                ASSERT_EQ(write(f, octets.data(), octets.size()), ssize_t(octets.size()));
                close(f);
            }
            if (n < niveaux)
            {
                ASSERT_EQ(mkdirat(fds.back(), nom_niveau(n + 1).c_str(), 0755), 0);
                fds.push_back(openat(fds.back(), nom_niveau(n + 1).c_str(),
                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            }
        }
        for (int fd : fds)
            close(fd);
    }

    Application app;
    app.Prepare(src, true, base);
    // The root, every directory that can be opened and the first one beyond.
    EXPECT_EQ(app.frame->Sources()->GetNombreRepertoires(), unsigned(limite + 1));
    app.Lance();
    EXPECT_EQ(app.vus.back(), "Termine");

    // What the run must have written and logged, directory by directory.
    std::vector<std::string> erreurs;
    std::set<std::string> sorties;
    for (int n = 0; n <= limite; ++n)
    {
        if (n > 0)
        {
            if (Resolu(base + rel[n]))
                sorties.insert(rel[n].substr(1) + "/");
            else
                erreurs.push_back("erreur à la création d'un des répertoires de sortie: " + base +
                                  rel[n]);
        }
        if (!Resolu(src + rel[n]))
        {
            erreurs.push_back("erreur lors de l'ouverture du répertoire source et de ses "
                              "sous-répertoires, chemin trop long: " +
                              src + rel[n]);
            continue;
        }
        if (photos[n].empty())
            continue;
        const std::string sortie = base + rel[n] + "/Sortie 1";
        if (!Resolu(sortie))
        {
            erreurs.push_back("erreur à la création d'un des répertoires de sortie: " + sortie);
            continue;
        }
        const std::string rel_sortie = (n > 0 ? rel[n].substr(1) + "/" : "") + "Sortie 1/";
        sorties.insert(rel_sortie);
        for (const std::string& nom : photos[n])
        {
            if (!Resolu(src + rel[n] + "/" + nom) || !Resolu(sortie + "/cadre-" + nom))
                erreurs.push_back("Erreur à l'encadrement: Sortie 1: encadrement de " + nom +
                                  " PROBLÈME... erreur lors de l");
            else
                sorties.insert(rel_sortie + "cadre-" + nom);
        }
    }
    const std::vector<wxString> logged = journal.Erreurs();
    CompareErreurs(logged, erreurs);
    EXPECT_EQ(journal.Messages().size(), logged.size());
    EXPECT_EQ(Arbre(base), sorties);
    // The photos near the top and in the middle are framed; each of the others is reported.
    for (int n : {0, 1, 60})
        EXPECT_TRUE(
            sorties.count((n > 0 ? rel[n].substr(1) + "/" : "") + "Sortie 1/cadre-" + photos[n][0]))
            << n;
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                            [&](const wxString& e) { return e.Contains(W(long_nom)); }));
    for (const auto& [n, noms] : photos)
        for (const std::string& nom : noms)
        {
            const std::string rel_sortie = (n > 0 ? rel[n].substr(1) + "/" : "") + "Sortie 1/";
            EncadreeOuSignalee(logged, src + rel[n], nom, rel_sortie + "cadre-" + nom,
                               base + rel[n] + "/Sortie 1",
                               sorties.count(rel_sortie + "cadre-" + nom));
        }
}
} // namespace
