#ifndef ENCODAGEJPEG_H
#define ENCODAGEJPEG_H

#include <functional>
#include <string>
#include <vector>

// JPEG files that the image library's writer cannot make, encoded with
// libjpeg itself: arithmetic coding, scans chosen one by one, component ids.
namespace imagestest
{
// One scan: the components it holds (indexes in the frame), its band of
// coefficients and its successive approximation.
struct Balayage
{
    std::vector<int> composantes;
    int debut = 0, fin = 63, ah = 0, al = 0;
};

struct ReglagesJpeg
{
    unsigned largeur = 320, hauteur = 180;
    int composantes = 3; // 1: grey, 3: YCbCr from RGB
    int qualite = 90;
    bool arithmetique = false;
    bool progressif = false;         // libjpeg's own progression
    unsigned redemarrage = 0;        // MCUs between restart markers, 0: none
    std::vector<Balayage> balayages; // empty: libjpeg's own scans
    std::vector<int> identifiants;   // the components' ids, empty: libjpeg's
    // Fills row `y` (largeur × composantes bytes); empty: a texture.
    std::function<void(unsigned y, unsigned char* ligne)> pixels;
};

// The bytes of the JPEG file encoded with these settings.
std::string EncodeJpeg(const ReglagesJpeg& r);
} // namespace imagestest

#endif
