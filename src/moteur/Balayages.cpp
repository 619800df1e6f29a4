#include "moteur/Balayages.h"

#include "moteur/Fichiers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace moteur
{
namespace
{
bool EstTrame(unsigned char marqueur)
{
    return marqueur >= 0xC0 && marqueur <= 0xCF && marqueur != 0xC4 && marqueur != 0xC8 &&
           marqueur != 0xCC;
}
} // namespace

bool SeuleLaFinManque(const unsigned char* p, size_t n)
{
    constexpr uint64_t tous = ~uint64_t(0); // the 64 coefficients of a block
    constexpr size_t par_balayage = 4;      // components a scan may hold
    std::vector<unsigned char> identifiants;
    std::vector<uint64_t> couverts; // by component of the frame
    bool progressif = false, arithmetique = false, valide = true;
    auto segment = [&](unsigned char marqueur, const unsigned char* s, size_t corps)
    {
        if (EstTrame(marqueur) && identifiants.empty() && corps >= 6)
        {
            progressif =
                marqueur == 0xC2 || marqueur == 0xC6 || marqueur == 0xCA || marqueur == 0xCE;
            arithmetique = marqueur >= 0xC9;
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
        // As the decoder does, each component of the scan goes to the first
        // component of the frame with its id from its own place in the scan on
        // (among the first four), once in a scan: it fills that one alone,
        // whatever others share its id.
        const size_t places = std::min(identifiants.size(), par_balayage);
        std::vector<size_t> donnees;
        for (size_t c = 0; c < ns && valide; ++c)
        {
            size_t j = c;
            while (j < places && identifiants[j] != s[1 + 2 * c])
                ++j;
            valide = j < places && std::find(donnees.begin(), donnees.end(), j) == donnees.end();
            if (valide)
                couverts[j] |= bande;
            donnees.push_back(j);
        }
    };
    FinDuFlux etat;
    // Arithmetic-coded data gives no sign of its end: the decoder reads zeros
    // past the bytes there are, without a word, so that a cut cannot be told
    // from a stream whole but for its end marker.
    if (LongueurJpeg(p, n, etat, segment) != 0 || identifiants.empty() || arithmetique || !valide)
        return false;
    for (uint64_t c : couverts)
        if (c != tous)
            return false;
    return true;
}

bool BandesNullesSansEffet(const unsigned char* p, size_t n)
{
    int trame = -1; // the first frame header's marker
    bool balayages = false, lus_pareil = true;
    auto segment = [&](unsigned char marqueur, const unsigned char* s, size_t corps)
    {
        if (EstTrame(marqueur) && trame < 0)
            trame = marqueur;
        if (marqueur != 0xDA)
            return;
        balayages = true;
        if (corps < 1 || corps < 1 + 2 * size_t(s[0]) + 3)
        {
            lus_pareil = false;
            return;
        }
        const size_t ns = s[0];
        const unsigned debut = s[1 + 2 * ns], fin = s[2 + 2 * ns], approximation = s[3 + 2 * ns];
        lus_pareil = lus_pareil && debut == 0 && approximation == 0 && (fin == 63 || fin == 0);
    };
    FinDuFlux etat;
    LongueurJpeg(p, n, etat, segment);
    return (trame == 0xC0 || trame == 0xC1) && balayages && lus_pareil;
}
} // namespace moteur
