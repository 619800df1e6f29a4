#include "moteur/Balayages.h"

#include "moteur/Fichiers.h"

#include <cstdint>
#include <vector>

namespace moteur
{
bool SeuleLaFinManque(const unsigned char* p, size_t n)
{
    constexpr uint64_t tous = ~uint64_t(0); // the 64 coefficients of a block
    std::vector<unsigned char> identifiants;
    std::vector<uint64_t> couverts; // by component of the frame
    bool progressif = false;
    auto segment = [&](unsigned char marqueur, const unsigned char* s, size_t corps)
    {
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
        // A scan header: its components, then its band and precision.
        if (marqueur != 0xDA || corps < 1 || corps < 1 + 2 * size_t(s[0]) + 3)
            return;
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
    };
    FinDuFlux etat;
    if (LongueurJpeg(p, n, etat, segment) != 0 || identifiants.empty())
        return false;
    for (uint64_t c : couverts)
        if (c != tous)
            return false;
    return true;
}
} // namespace moteur
