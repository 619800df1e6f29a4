// Reading a photo: the library started and bounded, JPEG content only,
// declared-size bombs, rotated photos, CMYK photos.
#include "EncodageJpeg.h"
#include "MoteurTest.h"
#include "moteur/Bibliotheque.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;
using imagestest::FichierExiste;
using imagestest::LitImage;
using imagestest::Pixel;
using imagestest::Proche;
using imagestest::RepertoireTemporaire;
using moteurtest::Boite;
using moteurtest::Encre;
using moteurtest::Essai;
using moteurtest::Octets;
using moteurtest::U;
using moteurtest::W;

namespace
{
const char* const OUVERTURE = "erreur lors de l'ouverture de l'image ";

// A small real JPEG whose header claims another size.
std::string JpegAnnoncant(unsigned largeur, unsigned hauteur)
{
    Magick::Image image(Magick::Geometry(64, 64), Magick::Color("gray"));
    image.magick("JPEG");
    Magick::Blob blob;
    image.write(&blob);
    std::string octets(static_cast<const char*>(blob.data()), blob.length());
    for (size_t i = 2; i + 9 < octets.size();)
    {
        const unsigned char marqueur = static_cast<unsigned char>(octets[i + 1]);
        const size_t longueur = (static_cast<unsigned char>(octets[i + 2]) << 8) |
                                static_cast<unsigned char>(octets[i + 3]);
        if (marqueur == 0xC0 || marqueur == 0xC2)
        {
            octets[i + 5] = static_cast<char>(hauteur >> 8);
            octets[i + 6] = static_cast<char>(hauteur & 0xff);
            octets[i + 7] = static_cast<char>(largeur >> 8);
            octets[i + 8] = static_cast<char>(largeur & 0xff);
            return octets;
        }
        i += 2 + longueur;
    }
    ADD_FAILURE() << "pas d'en-tête de trame";
    return octets;
}

// Bytes read by this process so far.
long long OctetsLus()
{
    std::ifstream io("/proc/self/io");
    std::string cle;
    long long valeur = 0;
    while (io >> cle >> valeur)
        if (cle == "rchar:")
            return valeur;
    return -1;
}

// A 300 x 200 photo stored with an EXIF orientation: four flat quarters, red
// top left, green top right, blue bottom left, white bottom right.
void EcritPhotoOrientee(const std::string& chemin, int orientation)
{
    Magick::Image image(Magick::Geometry(300, 200), Magick::Color("white"));
    image.fillColor("red");
    image.draw(Magick::DrawableRectangle(0, 0, 149, 99));
    image.fillColor("lime");
    image.draw(Magick::DrawableRectangle(150, 0, 299, 99));
    image.fillColor("blue");
    image.draw(Magick::DrawableRectangle(0, 100, 149, 199));
    imagestest::Oriente(image, orientation);
    image.quality(95);
    imagestest::EcritImage(image, chemin);
}
} // namespace

// The first engine starts the library with its limits, even after another
// use of the library in the process: in memory for real photographs, bounded
// for the rest, on every core; nothing of the set-up is left behind.
TEST(Lecture, BibliothequeDemarreeAvecSesLimites)
{
    const char* avant = std::getenv("MAGICK_CONFIGURE_PATH");
    // Another user of the library started it with the system's policy.
    Magick::InitializeMagick(nullptr);
    Magick::Image deja(Magick::Geometry(10, 10), Magick::Color("red"));
    // The set-up takes no temporary directory from the environment.
    RepertoireTemporaire temporaire;
    const std::string tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", temporaire.Chemin().c_str(), 1);
    Encadreur e;
    if (tmpdir.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", tmpdir.c_str(), 1);
    EXPECT_EQ(moteur::EchecBibliotheque(), "");
    EXPECT_EQ(Magick::ResourceLimits::width(), 32000u);
    EXPECT_EQ(Magick::ResourceLimits::height(), 32000u);
    // The library refuses an area equal to its limit.
    EXPECT_EQ(Magick::ResourceLimits::area(), 160000001u);
    EXPECT_GE(Magick::ResourceLimits::memory(), 2ull << 30);
    EXPECT_GE(Magick::ResourceLimits::map(), 2ull << 30);
    EXPECT_EQ(Magick::ResourceLimits::disk(), 1ull << 30);
    cpu_set_t coeurs;
    ASSERT_EQ(sched_getaffinity(0, sizeof coeurs, &coeurs), 0);
    EXPECT_EQ(Magick::ResourceLimits::thread(), static_cast<unsigned>(CPU_COUNT(&coeurs)));
    const char* apres = std::getenv("MAGICK_CONFIGURE_PATH");
    EXPECT_EQ(apres == nullptr, avant == nullptr);
    EXPECT_TRUE(fs::is_empty(temporaire.Chemin()));
}

// Headers that claim an absurd size are refused from the header alone, with
// a French reason, from one pixel past the limits on; large real photographs
// are still framed, exactly at the limits too.
TEST(Lecture, TailleAnnonceeDemesureeRefusee)
{
    Essai t;
    t.e.SetPourcentagesCadres({1});
    t.e.SetCouleursCadres({wxColour(0, 0, 0)});
    t.e.SetCouleursAutoCadres({false});
    struct Cas
    {
        unsigned largeur, hauteur;
    };
    for (const Cas& c : {Cas{60000, 60000}, Cas{16000, 16000}, Cas{40000, 100}, Cas{100, 33000},
                         Cas{16000, 10001}})
    {
        imagestest::EcritFichier(t.source / "bombe.jpg", JpegAnnoncant(c.largeur, c.hauteur));
        EXPECT_EQ(U(t.e.Encadre("bombe.jpg")),
                  std::string(OUVERTURE) + "bombe.jpg:  image trop grande: " +
                      std::to_string(c.largeur) + " × " + std::to_string(c.hauteur) +
                      " pixels (au plus 32000 pixels de côté et 160 mégapixels)");
    }
    EXPECT_TRUE(t.Ecrits().empty());

    struct Reelle
    {
        unsigned largeur, hauteur;
        std::vector<double> cadres;
        unsigned largeur_ecrite, hauteur_ecrite;
    };
    for (const Reelle& r : {
             Reelle{11000, 11000, {1}, 11220, 11220}, // 121 megapixels
             Reelle{32000, 5000, {}, 32000, 5000},    // the side and the area, exactly
             Reelle{15688, 9688, {1}, 16000, 10000},  // exactly the area once framed
         })
    {
        imagestest::ReglagesJpeg reglages;
        reglages.largeur = r.largeur;
        reglages.hauteur = r.hauteur;
        reglages.qualite = 50;
        reglages.pixels = [&r](unsigned, unsigned char* ligne)
        {
            for (unsigned x = 0; x < r.largeur; ++x)
                std::memcpy(ligne + 3 * x, "\x5a\x78\x96", 3);
        };
        imagestest::EcritFichier(t.source / "grande.jpg", imagestest::EncodeJpeg(reglages));
        ASSERT_TRUE(t.e.SetPourcentagesCadres(r.cadres));
        t.e.SetCouleursCadres(std::vector<wxColour>(r.cadres.size(), wxColour(0, 0, 0)));
        t.e.SetCouleursAutoCadres(std::vector<bool>(r.cadres.size(), false));
        EXPECT_EQ(U(t.e.Encadre("grande.jpg")), "") << r.largeur << " × " << r.hauteur;
        Magick::Image ecrite;
        ecrite.ping(t.destination / "cadre-grande.jpg");
        EXPECT_EQ(ecrite.columns(), r.largeur_ecrite);
        EXPECT_EQ(ecrite.rows(), r.hauteur_ecrite);
        fs::remove(t.destination / "cadre-grande.jpg");
    }
}

// Only JPEG content is decoded: any other content named .jpg is refused after
// its first bytes, and nothing it refers to is opened.
TEST(Lecture, SeulUnContenuJpegEstDecode)
{
    Essai t;
    const std::string png = t.source / "vraie.png";
    imagestest::EcritImage(Magick::Image(Magick::Geometry(20, 20), Magick::Color("red")), png);
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' "
                            "xmlns:xlink='http://www.w3.org/1999/xlink' width='40' height='40'>"
                            "<image x='0' y='0' width='40' height='40' xlink:href='" +
                            png + "'/></svg>";
    std::string ppm = "P6\n2 2\n255\n" + std::string(12, '\x7f');
    struct Cas
    {
        std::string nom, contenu;
    };
    const std::vector<Cas> cas = {
        {"dessin.jpg", svg}, {"image.jpg", Octets(png)}, {"texte.JPG", "ceci n'est pas une image"},
        {"vide.jpeg", ""},   {"portable.jpg", ppm},      {"deux.jpg", "\xff\xd8"},
    };
    const int notification = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(notification, 0);
    ASSERT_GE(inotify_add_watch(notification, png.c_str(), IN_OPEN | IN_ACCESS), 0);
    for (const Cas& c : cas)
    {
        imagestest::EcritFichier(t.source / c.nom, c.contenu);
        EXPECT_EQ(U(t.e.Encadre(W(c.nom))),
                  std::string(OUVERTURE) + c.nom + ":  le fichier n'est pas une image JPEG");
    }
    char evenements[4096];
    EXPECT_LT(read(notification, evenements, sizeof evenements), 0) << "vraie.png ouverte";
    close(notification);
    EXPECT_TRUE(t.Ecrits().empty());

    // A 1 GiB file (sparse) named .jpg: refused without being read.
    {
        std::ofstream f(t.source / "grand.jpg", std::ios::binary);
    }
    fs::resize_file(t.source / "grand.jpg", 1ull << 30);
    const long long avant = OctetsLus();
    EXPECT_EQ(U(t.e.Encadre("grand.jpg")),
              std::string(OUVERTURE) + "grand.jpg:  le fichier n'est pas une image JPEG");
    EXPECT_LT(OctetsLus() - avant, 1 << 20);

    // A real JPEG still reads, whatever its name says.
    imagestest::EcritJpegUni(t.source / "photo.jpeg", 50, 40, 10, 20, 30);
    EXPECT_EQ(t.e.Encadre("photo.jpeg"), "");
    EXPECT_TRUE(FichierExiste(t.destination / "cadre-photo.jpeg"));
}

// A rotated photo is framed as it is seen: upright size, orientation 1
// written, the quarters where the viewer shows them, the signature in the
// displayed corner.
TEST(Lecture, PhotoTourneeEncadreeCommeElleSAffiche)
{
    struct Cas
    {
        int orientation;
        unsigned largeur, hauteur;
        // Expected colour of the displayed top-left and top-right quarters.
        int hg[3], hd[3];
    };
    const std::vector<Cas> cas = {
        {1, 340, 240, {255, 0, 0}, {0, 255, 0}},
        // 90 degrees clockwise to display: blue comes top left, red top right.
        {6, 240, 340, {0, 0, 255}, {255, 0, 0}},
        // 180 degrees: white top left, blue top right.
        {3, 340, 240, {255, 255, 255}, {0, 0, 255}},
        // 90 degrees counter-clockwise: green top left, white top right.
        {8, 240, 340, {0, 255, 0}, {255, 255, 255}},
        // Mirrored: green top left, red top right.
        {2, 340, 240, {0, 255, 0}, {255, 0, 0}},
    };
    for (const Cas& c : cas)
    {
        Essai t;
        EcritPhotoOrientee(t.source / "p.jpg", c.orientation);
        ASSERT_TRUE(t.e.SetPourcentagesCadres({20.0 / 3}));
        t.e.SetCouleursCadres({wxColour(128, 128, 128)});
        t.e.SetCouleursAutoCadres({false});
        t.e.SetSignature("Sig");
        ASSERT_TRUE(t.e.SetPourcentageFonteSignature(10));
        t.e.SetCouleurSignature(wxColour(255, 255, 0));
        ASSERT_EQ(t.e.Encadre("p.jpg"), "") << c.orientation;

        Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
        EXPECT_EQ(ecrite.columns(), c.largeur) << c.orientation;
        EXPECT_EQ(ecrite.rows(), c.hauteur) << c.orientation;
        EXPECT_EQ(ecrite.orientation(), Magick::TopLeftOrientation) << c.orientation;
        EXPECT_EQ(ecrite.attribute("exif:Orientation"), "1") << c.orientation;
        EXPECT_TRUE(Proche(Pixel(ecrite, 30, 30), c.hg[0], c.hg[1], c.hg[2], 30)) << c.orientation;
        EXPECT_TRUE(Proche(Pixel(ecrite, static_cast<long>(c.largeur) - 30, 30), c.hd[0], c.hd[1],
                           c.hd[2], 30))
            << c.orientation;
        // Yellow ink, at the bottom right of what is displayed.
        const long l = static_cast<long>(c.largeur), h = static_cast<long>(c.hauteur);
        auto jaune = [&](long x0, long y0, long x1, long y1)
        {
            long n = 0;
            for (long y = y0; y < y1; ++y)
                for (long x = x0; x < x1; ++x)
                {
                    const imagestest::Rgb8 p = Pixel(ecrite, x, y);
                    n += p.r > 200 && p.g > 200 && p.b < 80;
                }
            return n;
        };
        EXPECT_GT(jaune(l / 2, h - 80, l - 20, h - 20), 20) << c.orientation;
        EXPECT_EQ(jaune(20, h - 80, l / 2 - 20, h - 20), 0) << c.orientation;
    }
}

// A CMYK photo gets the colours chosen: frame, signature and automatic frame,
// and is written in sRGB with no CMYK colour profile left.
TEST(Lecture, PhotoCmykAuxCouleursChoisies)
{
    Essai t;
    Magick::Image vert(Magick::Geometry(200, 150), Magick::Color(20 * 257, 160 * 257, 40 * 257));
    vert.colorSpace(MagickCore::CMYKColorspace);
    const std::string icc = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    const bool avec_profil = FichierExiste(icc);
    if (avec_profil)
    {
        const std::string profil = Octets(icc);
        vert.profile("ICC", Magick::Blob(profil.data(), profil.size()));
    }
    imagestest::EcritImage(vert, t.source / "cmjn.jpg");
    ASSERT_EQ(LitImage(t.source / "cmjn.jpg").colorSpace(), MagickCore::CMYKColorspace);

    ASSERT_TRUE(t.e.SetPourcentagesCadres({10, 10}));
    t.e.SetCouleursCadres({wxColour(200, 30, 30), wxColour(0, 0, 0)});
    t.e.SetCouleursAutoCadres({false, true});
    t.e.SetSignature("WWW");
    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(15));
    t.e.SetCouleurSignature(wxColour(255, 255, 255));
    ASSERT_EQ(t.e.Encadre("cmjn.jpg"), "");

    Magick::Image ecrite = LitImage(t.destination / "cadre-cmjn.jpg");
    EXPECT_EQ(ecrite.colorSpace(), MagickCore::sRGBColorspace);
    EXPECT_EQ(ecrite.iccColorProfile().length(), 0u);
    ASSERT_EQ(ecrite.columns(), 280u);
    EXPECT_TRUE(Proche(Pixel(ecrite, 30, 75), 200, 30, 30, 12));
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 75), 20, 160, 40, 12));
    EXPECT_TRUE(Proche(Pixel(ecrite, 140, 115), 20, 160, 40, 12));
    const Boite blanc = Encre(ecrite, 20, 160, 40, 40, 40, 240, 190);
    ASSERT_FALSE(blanc.Vide());
    long blancs = 0;
    for (long y = blanc.y0; y <= blanc.y1; ++y)
        for (long x = blanc.x0; x <= blanc.x1; ++x)
            blancs += Proche(Pixel(ecrite, x, y), 255, 255, 255, 30);
    EXPECT_GT(blancs, 50);
}
