#include "moteur/EnteteJpeg.h"

#include "moteur/Bibliotheque.h"

namespace moteur
{
bool TailleDeclaree(const unsigned char* p, size_t n, size_t& largeur, size_t& hauteur)
{
    size_t i = 2;
    while (i + 4 <= n)
    {
        if (p[i] != 0xFF)
            return false;
        const unsigned char marqueur = p[i + 1];
        if (marqueur == 0xFF)
        {
            ++i; // fill byte
            continue;
        }
        if (marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD8))
        {
            i += 2;
            continue;
        }
        if (marqueur == 0xD9 || marqueur == 0xDA)
            return false;
        const size_t longueur = (static_cast<size_t>(p[i + 2]) << 8) | p[i + 3];
        const bool trame = marqueur >= 0xC0 && marqueur <= 0xCF && marqueur != 0xC4 &&
                           marqueur != 0xC8 && marqueur != 0xCC;
        if (trame && i + 9 <= n)
        {
            hauteur = (static_cast<size_t>(p[i + 5]) << 8) | p[i + 6];
            largeur = (static_cast<size_t>(p[i + 7]) << 8) | p[i + 8];
            return true;
        }
        i += 2 + longueur;
    }
    return false;
}

// An image whose declared size the library would refuse, or push to its
// disk cache, is refused from its header alone, before anything is
// allocated for it.
bool TailleAcceptee(const Magick::Blob& blob, std::string& raison)
{
    size_t largeur = 0, hauteur = 0;
    if (!TailleDeclaree(static_cast<const unsigned char*>(blob.data()), blob.length(), largeur,
                        hauteur))
        return true; // the decoder reports what is wrong
    const Limites& l = LimitesBibliotheque();
    if (largeur <= l.cote && hauteur <= l.cote && largeur * hauteur <= l.aire)
        return true;
    raison = "image trop grande: " + std::to_string(largeur) + " × " + std::to_string(hauteur) +
             " pixels (au plus " + std::to_string(l.cote) + " pixels de côté et " +
             std::to_string(l.aire / 1000000) + " mégapixels)";
    return false;
}
} // namespace moteur
