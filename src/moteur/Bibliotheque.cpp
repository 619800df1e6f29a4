#include "moteur/Bibliotheque.h"

#include "moteur/Parallele.h"

#include <Magick++.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The system's policy file may only lower the limits a program sets (Debian's
// caps memory at 256 MiB, area at 128 megapixels): a policy of the program's
// own, with its limits, is read first while the library starts, then removed.
std::string PolitiqueTemporaire(const Limites& l)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavolin-magick-XXXXXX";
    if (!mkdtemp(modele.data()))
        return "";
    auto ligne = [](const char* nom, MagickCore::MagickSizeType valeur)
    {
        return std::string("  <policy domain=\"resource\" name=\"") + nom + "\" value=\"" +
               std::to_string(valeur) + "\"/>\n";
    };
    const std::string politique =
        "<policymap>\n" + ligne("width", l.cote) + ligne("height", l.cote) + ligne("area", l.aire) +
        ligne("memory", l.memoire) + ligne("map", l.memoire) + ligne("disk", l.disque) +
        ligne("thread", l.fils) + "</policymap>\n";
    FILE* f = std::fopen((modele + "/policy.xml").c_str(), "w");
    if (!f)
    {
        rmdir(modele.c_str());
        return "";
    }
    const bool ecrit = std::fputs(politique.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !ecrit)
    {
        unlink((modele + "/policy.xml").c_str());
        rmdir(modele.c_str());
        return "";
    }
    return modele;
}

void PrepareBibliotheque()
{
    static std::once_flag une_fois;
    std::call_once(une_fois,
                   []
                   {
                       const Limites& l = LimitesBibliotheque();
                       const std::string politique = PolitiqueTemporaire(l);
                       const char* ancien = std::getenv("MAGICK_CONFIGURE_PATH");
                       const std::string ancien_chemin = ancien ? ancien : "";
                       if (!politique.empty())
                           setenv("MAGICK_CONFIGURE_PATH",
                                  (politique + (ancien ? ":" + ancien_chemin : "")).c_str(), 1);
                       Magick::InitializeMagick(nullptr);
                       // Policies read before (by another user of the library in
                       // this process) are read again, ours first.
                       MagickCore::PolicyComponentTerminus();
                       MagickCore::PolicyComponentGenesis();
                       // Setting a limit reads the policies: still ours first here.
                       Magick::ResourceLimits::width(l.cote);
                       Magick::ResourceLimits::height(l.cote);
                       Magick::ResourceLimits::area(l.aire);
                       Magick::ResourceLimits::memory(l.memoire);
                       Magick::ResourceLimits::map(l.memoire);
                       Magick::ResourceLimits::disk(l.disque);
                       Magick::ResourceLimits::thread(l.fils);
                       if (!politique.empty())
                       {
                           if (ancien)
                               setenv("MAGICK_CONFIGURE_PATH", ancien_chemin.c_str(), 1);
                           else
                               unsetenv("MAGICK_CONFIGURE_PATH");
                           unlink((politique + "/policy.xml").c_str());
                           rmdir(politique.c_str());
                       }
                   });
}
} // namespace moteur
