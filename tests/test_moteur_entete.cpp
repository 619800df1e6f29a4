// The size a JPEG header declares, read before decoding, and the limits the
// engine holds it to; the colour count on small tables.
#include "MoteurTest.h"
#include "moteur/Bibliotheque.h"
#include "moteur/EnteteJpeg.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Octets = std::vector<unsigned char>;

Octets Debut()
{
    return {0xFF, 0xD8};
}

// A marker segment: the marker, then its length (counting itself) and body.
void Segment(Octets& o, unsigned char marqueur, const Octets& corps)
{
    const size_t longueur = corps.size() + 2;
    o.insert(o.end(), {0xFF, marqueur, static_cast<unsigned char>(longueur >> 8),
                       static_cast<unsigned char>(longueur & 0xFF)});
    o.insert(o.end(), corps.begin(), corps.end());
}

// A frame header body: precision, height, width, three components.
Octets Trame(unsigned largeur, unsigned hauteur)
{
    return {8,
            static_cast<unsigned char>(hauteur >> 8),
            static_cast<unsigned char>(hauteur & 0xFF),
            static_cast<unsigned char>(largeur >> 8),
            static_cast<unsigned char>(largeur & 0xFF),
            3,
            1,
            0x22,
            0,
            2,
            0x11,
            1,
            3,
            0x11,
            1};
}

Octets Avec(std::initializer_list<std::pair<unsigned char, Octets>> segments)
{
    Octets o = Debut();
    for (const auto& s : segments)
        Segment(o, s.first, s.second);
    return o;
}

struct Lu
{
    bool trouve;
    size_t largeur, hauteur;
};

Lu Lis(const Octets& o)
{
    size_t l = 0, h = 0;
    const bool trouve = moteur::TailleDeclaree(o.data(), o.size(), l, h);
    return Lu{trouve, l, h};
}

const Octets app0 = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
const Octets dqt(65, 1);
const Octets com = {'T', 'a', 'v', 'o', 'l', 'i', 'n'};
} // namespace

TEST(EnteteJpeg, TailleDeclaree)
{
    Octets sof0 = Avec({{0xC0, Trame(640, 480)}});
    Octets exif = Avec({{0xE1, Octets(3000, 7)}, {0xC0, Trame(3000, 2000)}});
    Octets remplissage = Debut();
    remplissage.insert(remplissage.end(), {0xFF, 0xFF, 0xFF}); // fill bytes before a marker
    Segment(remplissage, 0xC0, Trame(5, 6));
    Octets sos_avant = Avec({{0xDA, Octets(10, 0)}, {0xC0, Trame(5, 6)}});
    Octets eoi = Debut();
    eoi.insert(eoi.end(), {0xFF, 0xD9});
    Segment(eoi, 0xC0, Trame(5, 6));
    Octets rst = Debut();
    rst.insert(rst.end(), {0xFF, 0xD0});
    Segment(rst, 0xC2, Trame(7, 8));
    Octets pas_un_marqueur = Debut();
    pas_un_marqueur.insert(pas_un_marqueur.end(), {0x12, 0x34, 0x56, 0x78});
    Segment(pas_un_marqueur, 0xC0, Trame(5, 6));
    Octets ff00 = Avec({{0xE0, app0}});
    ff00.insert(ff00.end(), {0xFF, 0x00, 0x00});
    Segment(ff00, 0xC0, Trame(5, 6));
    Octets longueur_nulle = Debut(); // APP0 of length 0, then its body
    longueur_nulle.insert(longueur_nulle.end(), {0xFF, 0xE0, 0x00, 0x00});
    longueur_nulle.insert(longueur_nulle.end(), app0.begin(), app0.end());
    Segment(longueur_nulle, 0xC1, Trame(9, 10));
    struct Cas
    {
        const char* nom;
        Octets octets;
        Lu attendu;
    };
    std::vector<Cas> cas = {
        {"baseline", sof0, {true, 640, 480}},
        {"progressive", Avec({{0xC2, Trame(1024, 768)}}), {true, 1024, 768}},
        {"extended", Avec({{0xC1, Trame(12, 34)}}), {true, 12, 34}},
        {"lossless", Avec({{0xC3, Trame(12, 34)}}), {true, 12, 34}},
        {"segments before",
         Avec({{0xE0, app0}, {0xFE, com}, {0xDB, dqt}, {0xC0, Trame(300, 200)}}),
         {true, 300, 200}},
        {"exif before", exif, {true, 3000, 2000}},
        {"huffman table is no frame",
         Avec({{0xC4, Octets(28, 0)}, {0xC2, Trame(50, 60)}}),
         {true, 50, 60}},
        {"arithmetic table is no frame",
         Avec({{0xCC, Octets(2, 0)}, {0xC0, Trame(50, 60)}}),
         {true, 50, 60}},
        {"JPG extension is no frame",
         Avec({{0xC8, Octets(2, 0)}, {0xC0, Trame(50, 60)}}),
         {true, 50, 60}},
        {"fill bytes", remplissage, {true, 5, 6}},
        {"restart marker without length", rst, {true, 7, 8}},
        {"largest", Avec({{0xC0, Trame(65535, 65535)}}), {true, 65535, 65535}},
        {"scan before frame", sos_avant, {false, 0, 0}},
        {"end before frame", eoi, {false, 0, 0}},
        {"no frame", Avec({{0xE0, app0}, {0xDB, dqt}}), {false, 0, 0}},
        {"start only", Debut(), {false, 0, 0}},
        {"empty", {}, {false, 0, 0}},
        // What the decoder skips before a marker, with a warning.
        {"not a marker", pas_un_marqueur, {true, 5, 6}},
        {"stuffed zero is no marker", ff00, {true, 5, 6}},
        {"segment of length 0", longueur_nulle, {true, 9, 10}},
    };
    // Truncated before the frame header's size is all there; then its size
    // is read whatever follows.
    for (size_t n = 3; n < 11; ++n)
        cas.push_back(
            {"truncated frame header", Octets(sof0.begin(), sof0.begin() + n), {false, 0, 0}});
    cas.push_back(
        {"frame header up to its size", Octets(sof0.begin(), sof0.begin() + 11), {true, 640, 480}});
    // Truncated inside a segment before it.
    cas.push_back({"truncated segment", Octets(exif.begin(), exif.begin() + 1000), {false, 0, 0}});
    cas.push_back(
        {"truncated segment length", Octets(exif.begin(), exif.begin() + 5), {false, 0, 0}});
    for (const Cas& c : cas)
    {
        const Lu lu = Lis(c.octets);
        EXPECT_EQ(lu.trouve, c.attendu.trouve) << c.nom << " (" << c.octets.size() << " bytes)";
        if (c.attendu.trouve)
        {
            EXPECT_EQ(lu.largeur, c.attendu.largeur) << c.nom;
            EXPECT_EQ(lu.hauteur, c.attendu.hauteur) << c.nom;
        }
    }
}

TEST(EnteteJpeg, TailleAcceptee)
{
    Encadreur e; // the library started, its limits set
    const moteur::Limites& l = moteur::LimitesBibliotheque();
    ASSERT_EQ(l.cote, 32000u);
    ASSERT_EQ(l.aire, 160000000u);
    struct Cas
    {
        unsigned char marqueur;
        unsigned largeur, hauteur;
        bool acceptee;
    };
    for (const Cas& c :
         std::vector<Cas>{{0xC0, 640, 480, true},
                          {0xC0, 32000, 5000, true},    // 160 megapixels, at both limits
                          {0xC2, 5000, 32000, true},    // the same, progressive
                          {0xC0, 32001, 10, false},     // one pixel too wide
                          {0xC2, 10, 32001, false},     // one pixel too high
                          {0xC0, 32000, 5001, false},   // 32000 more pixels than the area
                          {0xC2, 12650, 12650, false},  // 160.02 megapixels, both sides within
                          {0xC0, 12649, 12649, true},   // 159.998 megapixels
                          {0xC0, 65535, 65535, false}}) // the largest a header declares
    {
        const Octets o = Avec({{0xE0, app0}, {c.marqueur, Trame(c.largeur, c.hauteur)}});
        const Magick::Blob blob(o.data(), o.size());
        std::string raison = "inchangée";
        EXPECT_EQ(moteur::TailleAcceptee(blob, raison), c.acceptee)
            << c.largeur << "×" << c.hauteur;
        if (c.acceptee)
            EXPECT_EQ(raison, "inchangée");
        else
            EXPECT_EQ(raison, "image trop grande: " + std::to_string(c.largeur) + " × " +
                                  std::to_string(c.hauteur) +
                                  " pixels (au plus 32000 pixels de côté et 160 mégapixels)");
    }
    // No frame header: the decoder says what is wrong.
    const Octets sans = Avec({{0xE0, app0}});
    std::string raison;
    EXPECT_TRUE(moteur::TailleAcceptee(Magick::Blob(sans.data(), sans.size()), raison));
    EXPECT_EQ(raison, "");
}

namespace
{
using moteurtest::ImageDePixels;
using moteurtest::Rgb16;

// The counts of `CompteCouleurs` over the whole image, sorted by colour.
std::vector<std::pair<uint64_t, uint64_t>> Comptes(const Magick::Image& image)
{
    std::vector<std::pair<uint64_t, uint64_t>> resultat;
    for (const moteur::CouleurComptee& c :
         moteur::CompteCouleurs(moteur::ZoneDe(image, 0, 0, image.columns(), image.rows())))
        resultat.push_back({c.cle, c.nombre});
    std::sort(resultat.begin(), resultat.end());
    return resultat;
}

uint64_t Cle(const Rgb16& c)
{
    return moteur::Cle(c.r, c.g, c.b);
}
} // namespace

// Small tables through both counts: 8-bit colours (multiples of 257) go to
// the direct table, any other component to the hash table; runs and repeats.
TEST(CompteCouleurs, PetitesTables)
{
    const Rgb16 noir{0, 0, 0}, blanc{65535, 65535, 65535}, rouge{65535, 0, 0},
        gris{128 * 257, 128 * 257, 128 * 257}, fin{1, 2, 3}, presque{65535, 65535, 65534};
    struct Cas
    {
        const char* nom;
        size_t largeur, hauteur;
        std::vector<Rgb16> pixels;
        std::vector<std::pair<Rgb16, uint64_t>> attendu;
    };
    std::vector<Rgb16> longue(700, gris); // runs longer than one table entry holds
    longue[300] = rouge;
    std::vector<Rgb16> damier;
    for (size_t i = 0; i < 64; ++i)
        damier.push_back((i / 8 + i % 8) % 2 ? noir : blanc);
    std::vector<Rgb16> melange = damier;
    melange[63] = presque;
    const std::vector<Cas> cas = {
        {"one pixel", 1, 1, {rouge}, {{rouge, 1}}},
        {"one colour", 3, 2, std::vector<Rgb16>(6, gris), {{gris, 6}}},
        {"runs across rows",
         3,
         2,
         {noir, noir, blanc, blanc, blanc, noir},
         {{noir, 3}, {blanc, 3}}},
        {"long runs", 700, 1, longue, {{gris, 699}, {rouge, 1}}},
        {"checkerboard", 8, 8, damier, {{noir, 32}, {blanc, 32}}},
        {"16-bit colour", 2, 2, {fin, fin, noir, fin}, {{noir, 1}, {fin, 3}}},
        {"one 16-bit pixel among 8-bit", 8, 8, melange, {{noir, 32}, {presque, 1}, {blanc, 31}}},
    };
    for (const Cas& c : cas)
    {
        std::vector<std::pair<uint64_t, uint64_t>> attendu;
        for (const auto& a : c.attendu)
            attendu.push_back({Cle(a.first), a.second});
        std::sort(attendu.begin(), attendu.end());
        EXPECT_EQ(Comptes(ImageDePixels(c.largeur, c.hauteur, c.pixels)), attendu) << c.nom;
        // Counted again: the direct table was left empty.
        EXPECT_EQ(Comptes(ImageDePixels(c.largeur, c.hauteur, c.pixels)), attendu) << c.nom;
    }
}

// A rectangle inside the image counts its own pixels only.
TEST(CompteCouleurs, Rectangle)
{
    const Rgb16 a{257, 0, 0}, b{0, 257, 0};
    const Magick::Image image = ImageDePixels(3, 3, {a, a, a, a, b, b, a, b, b});
    std::vector<std::pair<uint64_t, uint64_t>> comptes;
    for (const moteur::CouleurComptee& c :
         moteur::CompteCouleurs(moteur::ZoneDe(image, 1, 1, 2, 2)))
        comptes.push_back({c.cle, c.nombre});
    EXPECT_EQ(comptes, (std::vector<std::pair<uint64_t, uint64_t>>{{Cle(b), 4}}));
}

// Rank order: count, then luminance, then the packed colour.
TEST(CompteCouleurs, Classement)
{
    using moteur::AvantDansLeClassement;
    using moteur::CouleurComptee;
    const CouleurComptee beaucoup{moteur::Cle(0, 0, 0), 10},
        peu{moteur::Cle(65535, 65535, 65535), 2};
    EXPECT_TRUE(AvantDansLeClassement(beaucoup, peu));
    EXPECT_FALSE(AvantDansLeClassement(peu, beaucoup));
    const CouleurComptee clair{moteur::Cle(0, 1000, 0), 5}, sombre{moteur::Cle(1000, 0, 0), 5};
    EXPECT_TRUE(AvantDansLeClassement(clair, sombre)); // 0.587 > 0.299
    EXPECT_FALSE(AvantDansLeClassement(sombre, clair));
    // Equal luminance (0.299 × 587 = 0.587 × 299): the larger packed colour first.
    const CouleurComptee r{moteur::Cle(587, 0, 0), 5}, v{moteur::Cle(0, 299, 0), 5};
    EXPECT_TRUE(AvantDansLeClassement(r, v));
    EXPECT_FALSE(AvantDansLeClassement(v, r));
    EXPECT_FALSE(AvantDansLeClassement(r, r));
}
