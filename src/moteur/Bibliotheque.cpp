#include "moteur/Bibliotheque.h"

#include "moteur/Parallele.h"

#include <Magick++.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

namespace moteur
{
Limites::Limites()
{
    const long pages = sysconf(_SC_PHYS_PAGES), taille_page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && taille_page > 0)
    {
        const MagickCore::MagickSizeType physique =
            static_cast<MagickCore::MagickSizeType>(pages) *
            static_cast<MagickCore::MagickSizeType>(taille_page);
        memoire = std::min<MagickCore::MagickSizeType>(
            std::max<MagickCore::MagickSizeType>(physique / 2, 2ull << 30), 16ull << 30);
    }
    fils = NombreDeCoeurs();
}

const Limites& LimitesBibliotheque()
{
    static const Limites limites;
    return limites;
}

namespace
{
// The system's places for temporary files, whatever the user's environment
// says: none holds the ':' that separates the library's configuration paths.
constexpr const char* lieux_temporaires[] = {"/dev/shm", "/tmp", "/var/tmp"};

// A directory of the program's own, made by a watcher process that removes
// it, and the policy file in it, when this process closes the pipe: at the
// end of the set-up, or when it is killed during it.
class RepertoireGarde
{
public:
    RepertoireGarde()
    {
        char modeles[std::size(lieux_temporaires)][64];
        for (size_t i = 0; i < std::size(lieux_temporaires); ++i)
            std::snprintf(modeles[i], sizeof modeles[i], "%s/tavolin-magick-XXXXXX",
                          lieux_temporaires[i]);
        int fin[2], nom[2];
        if (pipe2(fin, O_CLOEXEC) != 0)
            return;
        if (pipe2(nom, O_CLOEXEC) != 0)
        {
            close(fin[0]);
            close(fin[1]);
            return;
        }
        gardien = fork();
        if (gardien == 0)
            Garde(modeles, fin[0], nom[1]); // never returns
        close(fin[0]);
        close(nom[1]);
        if (gardien < 0)
        {
            close(fin[1]);
            close(nom[0]);
            return;
        }
        tube = fin[1];
        char lu[64];
        size_t n = 0;
        for (ssize_t k; n < sizeof lu && (k = read(nom[0], lu + n, sizeof lu - n)) != 0;)
            if (k > 0)
                n += static_cast<size_t>(k);
            else if (errno != EINTR)
                break;
        close(nom[0]);
        if (n > 0 && n < sizeof lu && lu[n - 1] == '\0')
            chemin = lu;
    }

    ~RepertoireGarde()
    {
        if (!chemin.empty())
        {
            unlink((chemin + "/policy.xml").c_str());
            rmdir(chemin.c_str());
        }
        if (tube >= 0)
            close(tube);
        if (gardien > 0)
            while (waitpid(gardien, nullptr, 0) < 0 && errno == EINTR)
            {
            }
    }

    // The directory, or "" when none of the places took one.
    const std::string& Chemin() const { return chemin; }

private:
    // The watcher: system calls and string copies only, out of the session and deaf
    // to the signals that stop this one, holding no other file open.
    [[noreturn]] static void Garde(char (*modeles)[64], int fin, int nom)
    {
        setsid();
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
            signal(s, SIG_IGN);
        for (int fd = 0; fd < 1024; ++fd)
            if (fd != fin && fd != nom)
                close(fd);
        char* cree = nullptr;
        for (size_t i = 0; i < std::size(lieux_temporaires) && !cree; ++i)
            cree = mkdtemp(modeles[i]);
        if (cree)
            (void)!write(nom, cree, strlen(cree) + 1);
        close(nom);
        char octet;
        while (read(fin, &octet, 1) != 0 && errno == EINTR)
        {
        }
        if (cree)
        {
            char fichier[80];
            const size_t l = strlen(cree);
            memcpy(fichier, cree, l);
            memcpy(fichier + l, "/policy.xml", sizeof "/policy.xml");
            unlink(fichier);
            rmdir(cree);
        }
        _exit(0);
    }

    pid_t gardien = -1;
    int tube = -1;
    std::string chemin;
};

// The library refuses an area equal to its limit: one pixel more lets it take
// an image at exactly the program's.
MagickCore::MagickSizeType AireBibliotheque(const Limites& l)
{
    return l.aire + 1;
}

std::string Ligne(const char* nom, MagickCore::MagickSizeType valeur)
{
    return std::string("  <policy domain=\"resource\" name=\"") + nom + "\" value=\"" +
           std::to_string(valeur) + "\"/>\n";
}

// Why the limits in force are not the program's, or "". The threads are left
// out: the library bounds them by OMP_NUM_THREADS, and they bound no memory.
std::string LimitesEnVigueur(const Limites& l)
{
    std::string ecarts;
    auto compare = [&ecarts](const char* nom, MagickCore::MagickSizeType voulue,
                             MagickCore::MagickSizeType lue)
    {
        if (voulue != lue)
            ecarts += std::string(ecarts.empty() ? "" : ", ") + nom + " " + std::to_string(lue) +
                      " au lieu de " + std::to_string(voulue);
    };
    compare("largeur", l.cote, Magick::ResourceLimits::width());
    compare("hauteur", l.cote, Magick::ResourceLimits::height());
    compare("aire", AireBibliotheque(l), Magick::ResourceLimits::area());
    compare("mémoire", l.memoire, Magick::ResourceLimits::memory());
    compare("projection", l.memoire, Magick::ResourceLimits::map());
    compare("disque", l.disque, Magick::ResourceLimits::disk());
    return ecarts.empty() ? "" : "limites en vigueur: " + ecarts;
}

std::string echec_bibliotheque;
} // namespace

// The system's policy file may only lower the limits a program sets (Debian's
// caps memory at 256 MiB, area at 128 megapixels): a policy of the program's
// own, with its limits, is read first while the library starts, then removed.
// The environment is changed for that while no other thread runs.
void PrepareBibliotheque()
{
    static std::once_flag une_fois;
    std::call_once(une_fois,
                   []
                   {
                       const Limites& l = LimitesBibliotheque();
                       RepertoireGarde repertoire;
                       const std::string& politique = repertoire.Chemin();
                       bool ecrit = false;
                       if (!politique.empty())
                       {
                           const std::string texte =
                               "<policymap>\n" + Ligne("width", l.cote) + Ligne("height", l.cote) +
                               Ligne("area", AireBibliotheque(l)) + Ligne("memory", l.memoire) +
                               Ligne("map", l.memoire) + Ligne("disk", l.disque) +
                               Ligne("thread", l.fils) + "</policymap>\n";
                           FILE* f = std::fopen((politique + "/policy.xml").c_str(), "we");
                           ecrit = f && std::fputs(texte.c_str(), f) >= 0;
                           ecrit = f && std::fclose(f) == 0 && ecrit;
                       }
                       const char* ancien = std::getenv("MAGICK_CONFIGURE_PATH");
                       const std::string ancien_chemin = ancien ? ancien : "";
                       if (ecrit)
                           setenv("MAGICK_CONFIGURE_PATH",
                                  (politique + (ancien ? ":" + ancien_chemin : "")).c_str(), 1);
                       Magick::InitializeMagick(nullptr);
                       // Policies read before (by another user of the library in this
                       // process) are read again, ours first.
                       MagickCore::PolicyComponentTerminus();
                       MagickCore::PolicyComponentGenesis();
                       // Setting a limit reads the policies: still ours first here.
                       Magick::ResourceLimits::width(l.cote);
                       Magick::ResourceLimits::height(l.cote);
                       Magick::ResourceLimits::area(AireBibliotheque(l));
                       Magick::ResourceLimits::memory(l.memoire);
                       Magick::ResourceLimits::map(l.memoire);
                       Magick::ResourceLimits::disk(l.disque);
                       Magick::ResourceLimits::thread(l.fils);
                       if (ecrit)
                       {
                           if (ancien)
                               setenv("MAGICK_CONFIGURE_PATH", ancien_chemin.c_str(), 1);
                           else
                               unsetenv("MAGICK_CONFIGURE_PATH");
                       }
                       echec_bibliotheque = LimitesEnVigueur(l);
                       if (!echec_bibliotheque.empty() && !ecrit)
                           echec_bibliotheque = "la politique du programme n'a pu être écrite dans "
                                                "/dev/shm, /tmp ni /var/tmp (" +
                                                echec_bibliotheque + ")";
                   });
}

const std::string& EchecBibliotheque()
{
    return echec_bibliotheque;
}
} // namespace moteur
