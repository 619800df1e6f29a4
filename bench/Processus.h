#ifndef BENCH_PROCESSUS_H
#define BENCH_PROCESSUS_H

// What the benchmarks share: a launcher that times whole processes, the
// ImageMagick 6 command line doing the engine's operations, statistics over
// paired repetitions, and the final table.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench
{
namespace fs = std::filesystem;

// The installed ImageMagick 6, by its full path: another `convert` may come
// first on the PATH.
inline const char* const CONVERT = "/usr/bin/convert-im6.q16";

inline bool ConvertPresent()
{
    if (access(CONVERT, X_OK) == 0)
        return true;
    std::fprintf(stderr, "erreur: %s absent (paquet imagemagick-6.q16)\n", CONVERT);
    return false;
}

using Commande = std::vector<std::string>;

inline std::string Guillemets(const std::string& s)
{
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

inline std::string Texte(const Commande& c)
{
    std::string t;
    for (const std::string& a : c)
        t += (t.empty() ? "" : " ") + Guillemets(a);
    return t;
}

inline std::string Rgb(int r, int g, int b)
{
    return "rgb(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")";
}

// Runs commands from a small process forked before the caller grows, so that
// the peak resident memory that wait4 reports is the command's own. Commands
// are absolute paths, run without a shell.
class Lanceur
{
public:
    struct Resultat
    {
        double secondes; // from the first fork to the last wait
        long max_rss_ko; // the largest peak of the processes and their waited children
        int echec;       // index of the command that failed, -1 when all succeeded
        int etat;        // its wait status
    };

    Lanceur()
    {
        int vers[2], retour[2];
        if (pipe2(vers, O_CLOEXEC) != 0 || pipe2(retour, O_CLOEXEC) != 0)
        {
            std::perror("pipe2");
            std::exit(1);
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0)
        {
            std::perror("fork");
            std::exit(1);
        }
        if (pid == 0)
        {
            close(vers[1]);
            close(retour[0]);
            Boucle(vers[0], retour[1]);
            _exit(0);
        }
        close(vers[0]);
        close(retour[1]);
        ecriture = vers[1];
        lecture = retour[0];
    }

    // The commands one after the other, stopping at the first that fails;
    // `environnement` ("NAME=value" or "") is added to theirs; their standard
    // and error outputs go to the file `journal`.
    Resultat Lance(const std::vector<Commande>& commandes, const std::string& environnement,
                   const std::string& journal)
    {
        std::string m;
        Ajoute(m, environnement);
        Ajoute(m, journal);
        Ajoute(m, static_cast<uint32_t>(commandes.size()));
        for (const Commande& c : commandes)
        {
            Ajoute(m, static_cast<uint32_t>(c.size()));
            for (const std::string& a : c)
                Ajoute(m, a);
        }
        const uint64_t taille = m.size();
        Ecrit(ecriture, &taille, sizeof taille);
        Ecrit(ecriture, m.data(), m.size());
        Resultat r{};
        if (!Lit(lecture, &r, sizeof r))
        {
            std::fprintf(stderr, "erreur: le lanceur de processus s'est arrêté\n");
            std::exit(1);
        }
        return r;
    }

private:
    static void Ajoute(std::string& m, uint32_t n) { m.append(reinterpret_cast<char*>(&n), 4); }
    static void Ajoute(std::string& m, const std::string& s)
    {
        Ajoute(m, static_cast<uint32_t>(s.size()));
        m += s;
    }
    static uint32_t Nombre(const std::string& m, size_t& i)
    {
        uint32_t n;
        std::memcpy(&n, m.data() + i, 4);
        i += 4;
        return n;
    }
    static std::string Chaine(const std::string& m, size_t& i)
    {
        const uint32_t n = Nombre(m, i);
        std::string s = m.substr(i, n);
        i += n;
        return s;
    }

    static void Ecrit(int fd, const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        while (n > 0)
        {
            const ssize_t k = write(fd, c, n);
            if (k <= 0)
                _exit(1);
            c += k;
            n -= static_cast<size_t>(k);
        }
    }
    static bool Lit(int fd, void* p, size_t n)
    {
        char* c = static_cast<char*>(p);
        while (n > 0)
        {
            const ssize_t k = read(fd, c, n);
            if (k <= 0)
                return false;
            c += k;
            n -= static_cast<size_t>(k);
        }
        return true;
    }

    static void Boucle(int entree, int sortie)
    {
        uint64_t taille;
        while (Lit(entree, &taille, sizeof taille))
        {
            std::string m(taille, '\0');
            if (!Lit(entree, m.data(), taille))
                return;
            size_t i = 0;
            const std::string environnement = Chaine(m, i);
            const std::string journal = Chaine(m, i);
            std::vector<Commande> commandes(Nombre(m, i));
            for (Commande& c : commandes)
            {
                c.resize(Nombre(m, i));
                for (std::string& a : c)
                    a = Chaine(m, i);
            }

            Resultat r{0, 0, -1, 0};
            const auto debut = std::chrono::steady_clock::now();
            for (size_t k = 0; k < commandes.size(); ++k)
            {
                std::vector<char*> argv;
                for (std::string& a : commandes[k])
                    argv.push_back(a.data());
                argv.push_back(nullptr);
                const pid_t pid = fork();
                if (pid == 0)
                {
                    const int fd = open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                    if (fd >= 0)
                    {
                        dup2(fd, 1);
                        dup2(fd, 2);
                        close(fd);
                    }
                    if (!environnement.empty())
                        putenv(const_cast<char*>(environnement.c_str()));
                    execv(argv[0], argv.data());
                    std::fprintf(stderr, "exécution impossible: %s (%s)\n", argv[0],
                                 std::strerror(errno));
                    _exit(127);
                }
                int etat = 0;
                struct rusage usage
                {
                };
                if (pid < 0 || wait4(pid, &etat, 0, &usage) != pid)
                    etat = 127 << 8;
                r.max_rss_ko = std::max(r.max_rss_ko, usage.ru_maxrss);
                if (!(WIFEXITED(etat) && WEXITSTATUS(etat) == 0))
                {
                    r.echec = static_cast<int>(k);
                    r.etat = etat;
                    break;
                }
            }
            r.secondes =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
            Ecrit(sortie, &r, sizeof r);
        }
    }

    int ecriture = -1, lecture = -1;
};

inline std::string Etat(int etat)
{
    if (WIFEXITED(etat))
        return "code de sortie " + std::to_string(WEXITSTATUS(etat));
    if (WIFSIGNALED(etat))
        return std::string("signal ") + strsignal(WTERMSIG(etat));
    return "état " + std::to_string(etat);
}

inline std::string Contenu(const std::string& chemin)
{
    std::ifstream f(chemin);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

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

// The convert command doing the engine's steps for one output, in its order:
// each frame's border (width from the unframed long side), the signature inset
// by 1.4 times the frames' total width, the scaling, the quality.
inline Commande CommandeConvert(const Reglages& reglages, const std::string& photo, size_t largeur,
                                size_t hauteur, const Sortie& sortie, const std::string& nom)
{
    const double taille = static_cast<double>(std::max(largeur, hauteur));
    Commande c = {CONVERT, photo};
    int total = 0;
    for (const Cadre& k : reglages.cadres)
    {
        if (k.pourcentage == 0)
            continue;
        const int t = static_cast<int>(taille * (k.pourcentage / 100));
        total += t;
        c.insert(c.end(), {"-bordercolor", Rgb(k.r, k.g, k.b), "-border",
                           std::to_string(t) + "x" + std::to_string(t)});
    }
    if (!reglages.signature.empty())
    {
        const unsigned d = static_cast<unsigned>(1.4 * total);
        c.insert(c.end(),
                 {"-fill", Rgb(reglages.r, reglages.g, reglages.b), "-pointsize",
                  std::to_string(static_cast<int>(taille * (reglages.pourcentage_fonte / 100))),
                  "-gravity", "SouthEast", "-annotate",
                  "+" + std::to_string(d) + "+" + std::to_string(d), reglages.signature});
    }
    if (sortie.taille != 0)
        c.insert(c.end(),
                 {"-scale", std::to_string(sortie.taille) + "x" + std::to_string(sortie.taille)});
    c.insert(c.end(), {"-quality", std::to_string(sortie.qualite),
                       sortie.repertoire + "/" + sortie.prefixe + nom});
    return c;
}

// The engine program (encadre_photos) doing the same outputs for `photos`.
inline Commande CommandeMoteur(const std::string& programme, const Reglages& reglages,
                               const std::vector<Sortie>& sorties,
                               const std::vector<std::string>& photos)
{
    Commande c = {programme};
    for (const Cadre& k : reglages.cadres)
        c.insert(c.end(), {"--cadre", std::to_string(k.pourcentage),
                           k.automatique ? "auto"
                                         : std::to_string(k.r) + "," + std::to_string(k.g) + "," +
                                               std::to_string(k.b)});
    c.insert(c.end(), {"--signature", reglages.signature,
                       std::to_string(reglages.pourcentage_fonte), "Bas-Droite",
                       std::to_string(reglages.r) + "," + std::to_string(reglages.g) + "," +
                           std::to_string(reglages.b)});
    for (const Sortie& s : sorties)
        c.insert(c.end(), {"--sortie", s.repertoire, s.prefixe, std::to_string(s.qualite),
                           std::to_string(s.taille)});
    c.push_back("--");
    c.insert(c.end(), photos.begin(), photos.end());
    return c;
}

// Times of one side over the repetitions.
struct Serie
{
    std::vector<double> valeurs;

    static double Mediane(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double Mediane() const { return Mediane(valeurs); }
    double Min() const { return *std::min_element(valeurs.begin(), valeurs.end()); }
    double Max() const { return *std::max_element(valeurs.begin(), valeurs.end()); }
};

// The ratios a[i] / b[i] of the pairs of one repetition each.
inline Serie Rapports(const Serie& a, const Serie& b)
{
    Serie r;
    for (size_t i = 0; i < a.valeurs.size() && i < b.valeurs.size(); ++i)
        r.valeurs.push_back(a.valeurs[i] / b.valeurs[i]);
    return r;
}

inline std::string Format(const char* format, double x)
{
    char t[64];
    std::snprintf(t, sizeof t, format, x);
    return t;
}

// "1.234 s (1.200 – 1.300)": median and spread of a time series.
inline std::string Resume(const Serie& s)
{
    return Format("%.3f s", s.Mediane()) + " (" + Format("%.3f", s.Min()) + " – " +
           Format("%.3f", s.Max()) + ")";
}

inline double Mio(long ko)
{
    return ko / 1024.0;
}

// Width of a UTF-8 text in characters.
inline size_t Largeur(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

inline std::string Cale(const std::string& s, size_t largeur)
{
    const size_t l = Largeur(s);
    return l >= largeur ? s : s + std::string(largeur - l, ' ');
}

// One row of the final table, appended to `fichier` (the header first when
// the file is new or empty).
inline void LigneTableau(const std::string& fichier, const std::string& cas,
                         const std::string& tavolin, const std::string& pair,
                         const std::string& rapport, const std::string& objectif)
{
    if (fichier.empty())
        return;
    std::error_code ec;
    const bool vide = !fs::exists(fichier, ec) || fs::file_size(fichier, ec) == 0;
    std::ofstream f(fichier, std::ios::app);
    auto ligne = [&f](const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d, const std::string& e)
    { f << Cale(a, 50) << Cale(b, 14) << Cale(c, 26) << Cale(d, 9) << e << "\n"; };
    if (vide)
        ligne("cas", "Tavolin", "pair", "rapport", "objectif");
    ligne(cas, tavolin, pair, rapport, objectif);
}
} // namespace bench

#endif
