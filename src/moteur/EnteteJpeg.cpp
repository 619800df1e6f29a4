/*
 * Reads a JPEG's declared frame size from its header and decides, before any decoding, whether the
 * image fits the library's limits on side and area. TailleDeclaree scans the marker segments for
 * that size. TailleAcceptee checks it three times: as declared, with the frame margins from
 * LargeursCadres added on both sides, and after TailleRedimensionnee scales the framed size. On
 * refusal it writes a French reason naming the step that went over.
 */
#include "moteur/EnteteJpeg.h"

#include "moteur/Bibliotheque.h"

#include <algorithm>
#include <cmath>

namespace moteur
{
// Starts at offset 2, just past the start-of-image marker. Returns false if a scan or end-of-image
// marker, or the end of the data, comes before any start-of-frame segment.
bool TailleDeclaree(const unsigned char* p, size_t n, size_t& largeur, size_t& hauteur)
{
    size_t i = 2;
    while (i + 4 <= n)
    {
        // Bytes that are not a marker, fill bytes and FF 00 are skipped, as the
        // decoder skips them.
        if (p[i] != 0xFF || p[i + 1] == 0xFF)
        {
            ++i;
            continue;
        }
        const unsigned char marqueur = p[i + 1];
        if (marqueur == 0x00)
        {
            i += 2;
            continue;
        }
        // These markers carry no length field, so only the two marker bytes are skipped.
        if (marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD8))
        {
            i += 2;
            continue;
        }
        if (marqueur == 0xD9 || marqueur == 0xDA)
            return false;
        const size_t longueur = (static_cast<size_t>(p[i + 2]) << 8) | p[i + 3];
        // Every C0–CF marker except C4, C8 and CC starts a frame; after the length and a precision
        // byte come height, then width.
        const bool trame = marqueur >= 0xC0 && marqueur <= 0xCF && marqueur != 0xC4 &&
                           marqueur != 0xC8 && marqueur != 0xCC;
        if (trame && i + 9 <= n)
        {
            hauteur = (static_cast<size_t>(p[i + 5]) << 8) | p[i + 6];
            largeur = (static_cast<size_t>(p[i + 7]) << 8) | p[i + 8];
            return true;
        }
        // The length counts its own two bytes but not the marker.
        i += 2 + longueur;
    }
    return false;
}

// A nonzero fraction of `cote` is truncated toward zero: side 1000 with fraction 0.05 gives 50. A
// zero fraction gives 0.
std::vector<size_t> LargeursCadres(size_t cote, const std::vector<double>& fractions)
{
    std::vector<size_t> largeurs(fractions.size(), 0);
    for (size_t i = 0; i < fractions.size(); ++i)
        if (fractions[i] != 0)
            largeurs[i] =
                static_cast<size_t>(static_cast<int>(static_cast<double>(cote) * fractions[i]));
    return largeurs;
}

// Scales both sides by one factor so the longer side equals `cote`, rounding to nearest with a
// minimum of 1: for `cote` 1000, 4000 × 3000 gives factor 0.25 and 1000 × 750. Both sides must be
// nonzero.
void TailleRedimensionnee(size_t cote, size_t& largeur, size_t& hauteur)
{
    const double facteur = std::min(static_cast<double>(cote) / static_cast<double>(largeur),
                                    static_cast<double>(cote) / static_cast<double>(hauteur));
    largeur = std::max<size_t>(
        static_cast<size_t>(std::floor(facteur * static_cast<double>(largeur) + 0.5)), 1);
    hauteur = std::max<size_t>(
        static_cast<size_t>(std::floor(facteur * static_cast<double>(hauteur) + 0.5)), 1);
}

// An image whose declared size the library would refuse, or push to its
// disk cache, is refused from its header alone, before anything is
// allocated for it; so is one whose frames or scaling would take it there.
bool TailleAcceptee(size_t largeur, size_t hauteur, std::string& raison,
                    const std::vector<double>& fractions, size_t redimensionnement)
{
    const Limites& l = LimitesBibliotheque();
    auto dans_les_limites = [&l](size_t lc, size_t hc)
    { return lc <= l.cote && hc <= l.cote && lc * hc <= l.aire; };
    auto taille = [](size_t lc, size_t hc)
    { return std::to_string(lc) + " × " + std::to_string(hc); };
    std::string depassement;
    if (dans_les_limites(largeur, hauteur))
    {
        if (largeur == 0 || hauteur == 0)
            return true; // the decoder reports it
        // All frame widths are summed and added on each side: 800 × 600 with frames 40 and 10
        // becomes 900 × 700.
        size_t marge = 0;
        for (size_t c : LargeursCadres(std::max(largeur, hauteur), fractions))
            marge += c;
        size_t lc = largeur + 2 * marge, hc = hauteur + 2 * marge;
        if (!dans_les_limites(lc, hc))
            depassement = ", " + taille(lc, hc) + " avec les cadres";
        else if (redimensionnement != 0)
        {
            // The scaling applies to the framed size, not the declared one.
            TailleRedimensionnee(redimensionnement, lc, hc);
            if (!dans_les_limites(lc, hc))
                depassement = ", " + taille(lc, hc) + " une fois redimensionnée";
        }
        if (depassement.empty())
            return true;
    }
    // The area limit is shown in whole megapixels, truncated.
    raison = "image trop grande: " + taille(largeur, hauteur) + " pixels" + depassement +
             " (au plus " + std::to_string(l.cote) + " pixels de côté et " +
             std::to_string(l.aire / 1000000) + " mégapixels)";
    return false;
}

bool TailleAcceptee(const Magick::Blob& blob, std::string& raison,
                    const std::vector<double>& fractions, size_t redimensionnement)
{
    size_t largeur = 0, hauteur = 0;
    if (!TailleDeclaree(static_cast<const unsigned char*>(blob.data()), blob.length(), largeur,
                        hauteur))
        return true; // the decoder reports what is wrong
    return TailleAcceptee(largeur, hauteur, raison, fractions, redimensionnement);
}
} // namespace moteur
