#include "moteur/Balayages.h"

#include "moteur/Fichiers.h"

#include <cstdint>
#include <vector>

namespace moteur
{
bool BalayagesComplets(const unsigned char* p, size_t n)
{
    constexpr uint64_t tous = ~uint64_t(0); // the 64 coefficients of a block
    std::vector<unsigned char> identifiants;
    std::vector<uint64_t> couverts; // by component of the frame
    bool progressif = false;
    size_t i = 2;
    for (;;)
    {
        // The next marker, past bytes that are not one and fill bytes.
        while (i < n && p[i] != 0xFF)
            ++i;
        while (i + 1 < n && p[i + 1] == 0xFF)
            ++i;
        if (i + 1 >= n)
            break;
        const unsigned char marqueur = p[i + 1];
        if (marqueur == 0xD9)
            break;
        if (marqueur == 0x00 || marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD8))
        {
            i += 2;
            continue;
        }
        if (i + 4 > n)
            break;
        const size_t longueur = (static_cast<size_t>(p[i + 2]) << 8) | p[i + 3];
        const unsigned char* s = p + i + 4; // the segment's body
        const size_t corps = longueur >= 2 ? longueur - 2 : 0;
        if (i + 4 + corps > n)
            break;
        const bool trame = marqueur >= 0xC0 && marqueur <= 0xCF && marqueur != 0xC4 &&
                           marqueur != 0xC8 && marqueur != 0xCC;
        if (trame && identifiants.empty() && corps >= 6)
        {
            progressif =
                marqueur == 0xC2 || marqueur == 0xC6 || marqueur == 0xCA || marqueur == 0xCE;
            for (size_t c = 0; c < s[5] && 6 + 3 * c < corps; ++c)
                identifiants.push_back(s[6 + 3 * c]);
            couverts.assign(identifiants.size(), 0);
        }
        i += 2 + longueur;
        if (marqueur != 0xDA)
            continue;
        // A scan header: its components, then its band and precision.
        if (corps < 1 || corps < 1 + 2 * size_t(s[0]) + 3)
            break;
        const size_t ns = s[0];
        const unsigned debut = s[1 + 2 * ns], fin = s[2 + 2 * ns], al = s[3 + 2 * ns] & 0x0F;
        uint64_t bande = tous;
        if (progressif)
        {
            bande = 0;
            if (al == 0)
                for (unsigned k = debut; k <= fin && k < 64; ++k)
                    bande |= uint64_t(1) << k;
        }
        for (size_t c = 0; c < ns; ++c)
            for (size_t j = 0; j < identifiants.size(); ++j)
                if (identifiants[j] == s[1 + 2 * c])
                    couverts[j] |= bande;
        // Past the entropy-coded data: a 0xFF there is a stuffed zero, a
        // restart marker or the marker that ends it.
        for (; i + 1 < n; ++i)
            if (p[i] == 0xFF && p[i + 1] != 0x00 && p[i + 1] != 0xFF &&
                !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7))
                break;
    }
    if (identifiants.empty())
        return false;
    for (uint64_t c : couverts)
        if (c != tous)
            return false;
    return true;
}

bool SansMarqueurDeFin(const unsigned char* p, size_t n)
{
    FinDuFlux etat;
    return LongueurJpeg(p, n, etat) == 0;
}
} // namespace moteur
