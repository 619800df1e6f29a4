#include "moteur/Avertissements.h"

#include "moteur/Balayages.h"
#include "moteur/Fichiers.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace moteur
{
namespace
{
bool Commence(const char* texte, const char* debut)
{
    return std::strncmp(texte, debut, std::strlen(debut)) == 0;
}

// libjpeg's warning for bytes it skipped before a marker: all the photo's
// data is there.
bool OctetsEnTrop(const char* raison)
{
    unsigned octets = 0, marqueur = 0;
    int fin = 0;
    return std::sscanf(raison, "Corrupt JPEG data: %u extraneous bytes before marker 0x%x%n",
                       &octets, &marqueur, &fin) == 2 &&
           fin > 0;
}

// libjpeg's warning for a JFIF header of another major version than 1: it
// reads the rest of the header as it reads version 1's.
bool VersionJfif(const char* raison)
{
    unsigned majeure = 0, mineure = 0;
    int fin = 0;
    return std::sscanf(raison, "Warning: unknown JFIF revision number %u.%u%n", &majeure, &mineure,
                       &fin) == 2 &&
           fin > 0;
}

// libjpeg's warning for a scan header of a sequential photo whose band or
// approximation is not the sequential one.
bool EnteteDeBalayage(const char* raison)
{
    return Commence(raison, "Invalid SOS parameters for sequential JPEG `");
}

// The library's checks of an XMP packet: its XML parser's complaint (the
// packet is kept), or its refusal of the packet (the packet is dropped).
bool Xmp(const char* raison)
{
    return Commence(raison, "ParseError ") ||
           (Commence(raison, "CorruptImageProfile `") && std::strstr(raison, "' (XMP)"));
}

// libjpeg's warning for a stream that ends before its end marker (the
// library adds the image's name and its own place).
bool FinPrematuree(const char* raison)
{
    return Commence(raison, "Premature end of JPEG file `");
}

// The stream holds an XMP packet that the library checks: in an APP1 segment
// under the XMP namespace, or in the Photoshop resource block.
bool PaquetXmp(const unsigned char* p, size_t n)
{
    constexpr char espace[] = "http://ns.adobe.com/xap/1.0", photoshop[] = "Photoshop ",
                   ressource[] = "8BIM\x04\x24";
    bool trouve = false;
    auto segment = [&](unsigned char marqueur, const unsigned char* s, size_t corps)
    {
        const char* texte = reinterpret_cast<const char*>(s);
        if (marqueur == 0xE1 && corps >= sizeof espace - 1 &&
            strncasecmp(texte, espace, sizeof espace - 1) == 0)
            trouve = true;
        if (marqueur == 0xED && corps >= sizeof photoshop - 1 &&
            std::memcmp(texte, photoshop, sizeof photoshop - 1) == 0)
            for (size_t i = 0; !trouve && i + sizeof ressource - 1 <= corps; ++i)
                trouve = std::memcmp(texte + i, ressource, sizeof ressource - 1) == 0;
    };
    FinDuFlux etat;
    LongueurJpeg(p, n, etat, segment);
    return trouve;
}

enum class Sorte
{
    sans_perte,
    fin, // whole when alone and the scans hold the whole photo
    autre,
};
} // namespace

void OteLesAvertissementsSansPerte(MagickCore::ExceptionInfo* exception, const Magick::Blob& blob)
{
    if (exception->severity < MagickCore::WarningException ||
        exception->severity >= MagickCore::ErrorException)
        return;
    const auto* octets = static_cast<const unsigned char*>(blob.data());
    const size_t n = blob.length();
    // The stream is walked for a warning that needs it, once.
    int xmp = -1, bandes = -1;
    auto sorte = [&](const char* raison)
    {
        if (!raison)
            return Sorte::autre;
        if (OctetsEnTrop(raison) || VersionJfif(raison))
            return Sorte::sans_perte;
        if (FinPrematuree(raison))
            return Sorte::fin;
        if (Xmp(raison))
        {
            if (xmp < 0)
                xmp = PaquetXmp(octets, n);
            return xmp ? Sorte::sans_perte : Sorte::autre;
        }
        if (EnteteDeBalayage(raison))
        {
            if (bandes < 0)
                bandes = BandesNullesSansEffet(octets, n);
            return bandes ? Sorte::sans_perte : Sorte::autre;
        }
        return Sorte::autre;
    };
    auto* liste = static_cast<MagickCore::LinkedListInfo*>(exception->exceptions);
    std::vector<std::pair<const MagickCore::ExceptionInfo*, Sorte>> avertissements;
    MagickCore::ResetLinkedListIterator(liste);
    for (auto* p = static_cast<const MagickCore::ExceptionInfo*>(
             MagickCore::GetNextValueInLinkedList(liste));
         p; p = static_cast<const MagickCore::ExceptionInfo*>(
                MagickCore::GetNextValueInLinkedList(liste)))
        avertissements.emplace_back(p, sorte(p->reason));
    bool fin = false, autres = false;
    for (const auto& a : avertissements)
    {
        fin = fin || a.second == Sorte::fin;
        autres = autres || a.second == Sorte::autre;
    }
    // Data cut short gives a warning of its own.
    const bool fin_seule = fin && !autres && SeuleLaFinManque(octets, n);
    MagickCore::ExceptionInfo* gardees = MagickCore::AcquireExceptionInfo();
    for (const auto& a : avertissements)
        if (a.second == Sorte::autre || (a.second == Sorte::fin && !fin_seule))
            MagickCore::ThrowException(gardees, a.first->severity, a.first->reason,
                                       a.first->description);
    MagickCore::ClearMagickException(exception);
    MagickCore::InheritException(exception, gardees);
    MagickCore::DestroyExceptionInfo(gardees);
}
} // namespace moteur
