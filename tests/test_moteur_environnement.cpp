// The library's limits whatever the user's environment holds, each case in a
// process of its own (the limits are set once, when a process starts).
#include "Lancement.h"
#include "MoteurTest.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace
{
using imagestest::FichierExiste;
using imagestest::RepertoireTemporaire;
using lancementtest::Environnement;
using lancementtest::Lance;

const char* const lieux[] = {"/dev/shm", "/tmp", "/var/tmp"};

// The set-up directories present in the system's temporary places.
std::set<std::string> RepertoiresDePolitique()
{
    std::set<std::string> noms;
    for (const char* lieu : lieux)
        if (DIR* d = opendir(lieu))
        {
            while (const dirent* e = readdir(d))
                if (std::string(e->d_name).rfind("tavolin-magick-", 0) == 0)
                    noms.insert(std::string(lieu) + "/" + e->d_name);
            closedir(d);
        }
    return noms;
}

// Those of `apparus` still there after a minute at most, once every start
// that may have made them has ended. Other processes start meanwhile (the
// user's, other tests'): each of their directories goes at the end of its own
// set-up, while one that a case left stays.
std::set<std::string> Restes(std::set<std::string> apparus)
{
    for (int attente = 0; attente < 6000 && !apparus.empty(); ++attente)
    {
        for (auto r = apparus.begin(); r != apparus.end();)
        {
            std::error_code ec;
            r = fs::exists(*r, ec) || ec ? std::next(r) : apparus.erase(r);
        }
        if (!apparus.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return apparus;
}

// The set-up directories that were not in `avant`.
std::set<std::string> Nouveaux(const std::set<std::string>& avant)
{
    std::set<std::string> nouveaux;
    for (const std::string& r : RepertoiresDePolitique())
        if (!avant.count(r))
            nouveaux.insert(r);
    return nouveaux;
}

// The processes that `pid` has started and that still run.
std::vector<pid_t> Enfants(pid_t pid)
{
    std::ifstream liste("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                        "/children");
    std::vector<pid_t> enfants;
    for (pid_t enfant; liste >> enfant;)
        enfants.push_back(enfant);
    return enfants;
}

// Whether `pid` still runs (an ended process that no one has reaped does not).
bool EnCours(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string ligne;
    if (!std::getline(stat, ligne))
        return false;
    const size_t fin_du_nom = ligne.rfind(')');
    return fin_du_nom != std::string::npos && fin_du_nom + 2 < ligne.size() &&
           ligne[fin_du_nom + 2] != 'Z' && ligne[fin_du_nom + 2] != 'X';
}

// A source with a 17000-pixel-wide photo (past the system policy's 16000) and
// a destination, open to every user.
struct Photos
{
    RepertoireTemporaire source, destination;
    Photos()
    {
        imagestest::EcritJpegUni(source / "large.jpg", 17000, 100, 90, 120, 150);
        for (const std::string& d : {source.Chemin(), destination.Chemin()})
            chmod(d.c_str(), 0777);
    }
    std::vector<std::string> Arguments() const
    {
        return {"--cadre", "1",  "0,0,0", "--sortie", destination.Chemin(),
                "cadre-",  "90", "0",     "--",       source / "large.jpg"};
    }
};

constexpr int personne = 65534;
} // namespace

// TMPDIR unset, missing, holding the ':' that splits the library's paths,
// read-only for a normal user; HOME unset; a user policy that lowers the
// limits: the photo frames every time, and nothing of the set-up is left.
TEST(Environnement, LimitesQuelQueSoitLEnvironnement)
{
    Photos p;
    RepertoireTemporaire racine;
    const std::string deux_points = racine / "a:b", lecture_seule = racine / "lecture-seule",
                      politique = racine / "politique";
    fs::create_directory(deux_points);
    fs::create_directory(lecture_seule);
    fs::create_directory(politique);
    chmod(racine.Chemin().c_str(), 0755);
    chmod(lecture_seule.c_str(), 0555);
    imagestest::EcritFichier(politique + "/policy.xml",
                             "<policymap>\n  <policy domain=\"resource\" name=\"width\" "
                             "value=\"1000\"/>\n</policymap>\n");
    const std::string home = "HOME=" + racine.Chemin();
    struct Cas
    {
        const char* nom;
        std::vector<std::string> env;
        int uid;
    };
    const std::vector<Cas> cas = {
        {"TMPDIR absent", {home}, -1},
        {"TMPDIR manquant", {home, "TMPDIR=" + racine / "manquant"}, -1},
        {"TMPDIR avec ':'", {home, "TMPDIR=" + deux_points}, -1},
        {"TMPDIR en lecture seule", {home, "TMPDIR=" + lecture_seule}, personne},
        {"HOME absent", {"TMPDIR=" + deux_points}, -1},
        {"politique de l'utilisateur", {home, "MAGICK_CONFIGURE_PATH=" + politique}, -1},
    };
    // A copy of the program that the other user can reach, wherever the build
    // tree is (CI builds below /root).
    const std::string programme = racine / "encadre_photos";
    fs::copy_file(ENCADRE_PHOTOS, programme);
    chmod(programme.c_str(), 0755);
    // The set-up directories that appear during each case, and the case.
    std::map<std::string, std::string> apparus;
    for (const Cas& c : cas)
    {
        if (c.uid >= 0 && geteuid() != 0 && geteuid() != static_cast<uid_t>(c.uid))
        {
            std::cout << "cas « " << c.nom
                      << " » sauté: il faut être root pour changer d'utilisateur\n";
            continue;
        }
        fs::remove(p.destination / "cadre-large.jpg");
        const std::set<std::string> avant = RepertoiresDePolitique();
        const lancementtest::Resultat r = Lance(c.uid >= 0 ? programme : ENCADRE_PHOTOS,
                                                p.Arguments(), Environnement(c.env), c.uid);
        for (const std::string& n : Nouveaux(avant))
            apparus.emplace(n, c.nom);
        EXPECT_EQ(r.code, 0) << c.nom << ": " << r.erreurs;
        ASSERT_TRUE(FichierExiste(p.destination / "cadre-large.jpg")) << c.nom;
        Magick::Image ecrite = imagestest::LitImage(p.destination / "cadre-large.jpg");
        EXPECT_EQ(ecrite.columns(), 17340u) << c.nom;
    }
    EXPECT_TRUE(fs::is_empty(lecture_seule));
    EXPECT_TRUE(fs::is_empty(deux_points));
    std::set<std::string> noms;
    for (const auto& a : apparus)
        noms.insert(a.first);
    for (const std::string& r : Restes(noms))
        ADD_FAILURE() << r << " laissé par le cas « " << apparus.at(r) << " »";
}

// A start killed while its policy directory exists leaves nothing behind: the
// watcher that made it removes it once the process is gone.
TEST(Environnement, DemarrageTueSansReste)
{
    Photos p;
    int tues = 0;
    for (int essai = 0; essai < 200 && tues < 3; ++essai)
    {
        const std::set<std::string> avant = RepertoiresDePolitique();
        const pid_t pid = fork();
        if (pid == 0)
        {
            const std::vector<std::string> arguments = p.Arguments();
            std::vector<char*> argv{const_cast<char*>(ENCADRE_PHOTOS)};
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(ENCADRE_PHOTOS, argv.data());
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // Kills the start once a new directory is there while its watcher runs.
        // The directory may be another process's: then the start is killed
        // earlier in its set-up, and must leave nothing either.
        std::vector<pid_t> gardiens;
        int statut = 0;
        while (gardiens.empty() && waitpid(pid, &statut, WNOHANG) == 0)
            if (!Nouveaux(avant).empty())
                gardiens = Enfants(pid);
        if (gardiens.empty())
            continue; // the start was over before a directory was seen
        kill(pid, SIGKILL);
        waitpid(pid, &statut, 0);
        ++tues;
        // The watcher runs on until it has removed the directory: wait, without
        // a deadline in the assertion, for it to end.
        auto en_cours = [&gardiens]
        { return std::any_of(gardiens.begin(), gardiens.end(), EnCours); };
        for (int attente = 0; attente < 6000 && en_cours(); ++attente)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(en_cours()) << "le gardien d'un démarrage tué ne finit pas";
        for (const std::string& r : Restes(Nouveaux(avant)))
            ADD_FAILURE() << r << " laissé par un démarrage tué";
    }
    if (tues == 0)
        GTEST_SKIP() << "aucun démarrage n'a pu être tué pendant sa mise en place";
    std::cout << tues << " démarrage(s) tué(s) pendant leur mise en place\n";
}

// When no system place takes the policy, the limits in force are the
// system's: the engine says so and frames nothing (the places are made
// read-only in a user and mount namespace of the run's own).
TEST(Environnement, LimitesImpossiblesAnnoncees)
{
    if (!FichierExiste("/usr/bin/unshare"))
        GTEST_SKIP() << "pas de /usr/bin/unshare";
    Photos p;
    std::vector<std::string> arguments = {
        "-rm", "sh", "-c",
        "for d in /dev/shm /tmp /var/tmp; do mount --bind $d $d && mount -o remount,bind,ro $d "
        "|| exit 125; done; exec \"$0\" \"$@\"",
        ENCADRE_PHOTOS};
    for (const std::string& a : p.Arguments())
        arguments.push_back(a);
    const lancementtest::Resultat r = Lance("/usr/bin/unshare", arguments, Environnement({}));
    if (r.code == 125 || r.erreurs.find("unshare") != std::string::npos)
        GTEST_SKIP() << "espace de noms impossible ici: " << r.erreurs;

    if (r.code == 0)
        GTEST_SKIP() << "la politique du système ne baisse pas les limites: rien à annoncer";
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.erreurs.rfind("encadre_photos: erreur lors de l'ouverture de l'image large.jpg:  "
                              "impossible de fixer les limites de la bibliothèque d'images: la "
                              "politique du programme n'a pu être écrite dans /dev/shm, /tmp ni "
                              "/var/tmp (limites en vigueur: ",
                              0),
              0u)
        << r.erreurs;
    EXPECT_FALSE(FichierExiste(p.destination / "cadre-large.jpg"));
}
