#ifndef ENCODAGEJPEG_H
#define ENCODAGEJPEG_H

#include <functional>
#include <string>
#include <vector>

// JPEG files that the image library's writer cannot make, encoded with
// libjpeg itself: arithmetic coding, scans chosen one by one, component ids;
// and their bytes changed as other programs and cameras write them.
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

// What other programs and cameras put in their files, changed in the bytes of
// `jpeg`: a segment of `marqueur` with body `corps` just after the first
// segment (the JFIF header).
std::string AvecSegment(const std::string& jpeg, unsigned char marqueur, const std::string& corps);

// An XMP packet holding `descriptions` (rdf:Description elements), and the
// body of an APP1 segment (0xE1) or of a Photoshop resource block (0xED, as
// resource 0x0424) that holds it.
std::string PaquetXmp(const std::string& descriptions);
std::string CorpsXmp(const std::string& paquet);
std::string CorpsPhotoshop(const std::string& paquet);

// Well-formed descriptions that the image library's XML parser rejects: the
// history Photoshop writes at each save, and a Lightroom brush correction.
extern const char* const HISTORIQUE_PHOTOSHOP;
extern const char* const RETOUCHE_LIGHTROOM;

// Every scan header with this band (`debut` to `fin`) and successive
// approximation byte.
std::string AvecBande(const std::string& jpeg, int debut, int fin, int approximation);

// The JFIF header with this version.
std::string AvecVersionJfif(const std::string& jpeg, int majeure, int mineure);
} // namespace imagestest

#endif
