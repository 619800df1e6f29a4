// Framing one file: frames, signature, scaling, quality, writing, failures.
#include "MoteurTest.h"

#include <clocale>
#include <filesystem>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using imagestest::FichierExiste;
using imagestest::LitImage;
using imagestest::Pixel;
using imagestest::Proche;
using imagestest::RepertoireTemporaire;
using moteurtest::Composantes;
using moteurtest::Rgb16;

using moteurtest::Boite;
using moteurtest::Encre;
using moteurtest::Essai;
using moteurtest::Octets;
using moteurtest::U;
using moteurtest::W;

// Frame sizes come from the long side: 1 % and 2 % of 3000 give 30 and 60 pixels. The first frame
// of the list lies against the photo, so the red 30-pixel frame sits inside the blue 60-pixel one.
// Each side grows by 90, giving 3180 by 2180.
TEST(Encadre, Exemple3000x2000CadresEtSignatureBasDroite)
{
    Essai t;
    t.Source("photo.jpg", 3000, 2000);
    ASSERT_TRUE(t.e.SetPourcentagesCadres({1, 2}));
    t.e.SetCouleursCadres({wxColour(200, 30, 30), wxColour(30, 30, 200)});
    t.e.SetCouleursAutoCadres({false, false});
    t.e.SetSignature("Signature");
    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(2));
    ASSERT_TRUE(t.e.SetPositionSignature("Bas-Droite"));
    t.e.SetCouleurSignature(wxColour(0, 0, 0));

    ASSERT_EQ(t.e.Encadre("photo.jpg"), "");
    EXPECT_EQ(t.Ecrits(), (std::set<std::string>{"cadre-photo.jpg"}));
    Magick::Image ecrite = LitImage(t.destination / "cadre-photo.jpg");
    // The checks are 3000 + 2 × (30 + 60) = 3180 and 2000 + 180 = 2180. ASSERT is used because
    // every sample position below depends on these sizes.
    ASSERT_EQ(ecrite.columns(), 3180u);
    ASSERT_EQ(ecrite.rows(), 2180u);

    // Outer 60-pixel frame, inner 30-pixel frame, then the photograph, on all
    // four sides (a few pixels kept off each edge for the JPEG's blur).
    struct Echantillon
    {
        long x, y;
        int r, g, b;
    };
    // Sample x = 3 to 55 falls in the blue band (0 to 59), 64 to 86 in the red band (60 to 89),
    // and 94 on the grey photograph; the other sides mirror this. Each sample is checked with a
    // tolerance of 12 passed to Proche.
    for (const Echantillon& s : std::vector<Echantillon>{
             {3, 1090, 30, 30, 200},      {55, 1090, 30, 30, 200},   {64, 1090, 200, 30, 30},
             {86, 1090, 200, 30, 30},     {94, 1090, 128, 128, 128}, {3176, 1090, 30, 30, 200},
             {3124, 1090, 30, 30, 200},   {3115, 1090, 200, 30, 30}, {3093, 1090, 200, 30, 30},
             {3085, 1090, 128, 128, 128}, {1590, 3, 30, 30, 200},    {1590, 55, 30, 30, 200},
             {1590, 64, 200, 30, 30},     {1590, 86, 200, 30, 30},   {1590, 94, 128, 128, 128},
             {1590, 2176, 30, 30, 200},   {1590, 2124, 30, 30, 200}, {1590, 2115, 200, 30, 30},
             {1590, 2093, 200, 30, 30},   {1, 1, 30, 30, 200},       {75, 75, 200, 30, 30}})
    {
        const imagestest::Rgb8 p = Pixel(ecrite, s.x, s.y);
        EXPECT_TRUE(Proche(p, s.r, s.g, s.b, 12))
            << "(" << s.x << ", " << s.y << "): " << p.r << " " << p.g << " " << p.b;
    }

    // T = 90, d = 125: the text ends 125 pixels from the right edge, its
    // descent line 125 pixels above the bottom one, on the photograph.
    const Boite encre = Encre(ecrite, 128, 128, 128, 100, 100, 3080, 2080);
    // The box is searched only inside 100 to 3080 by 100 to 2080, clear of both frames, so the
    // frame colours are not counted as ink.
    ASSERT_FALSE(encre.Vide());
    EXPECT_LE(encre.x1, 3180 - 125);
    EXPECT_GE(encre.x1, 3180 - 125 - 10);
    EXPECT_LE(encre.y1, 2180 - 125);
    EXPECT_GE(encre.y1, 2180 - 125 - 12); // the "g" goes down nearly to the descent line
    EXPECT_GE(encre.x0, 3180 - 125 - 60 * 6);
    EXPECT_GE(encre.y0, 2180 - 125 - 75); // 60-point text
    EXPECT_LT(encre.y1 - encre.y0, 75);

    // The same with a maximum long side of 800.
    t.e.SetPrefixeFichier("r-");
    // The long side becomes 800 and the other follows the ratio: 2180 × 800 / 3180 ≈ 548.4,
    // written as 548.
    t.e.SetRedimensionnement(800);
    ASSERT_EQ(t.e.Encadre("photo.jpg"), "");
    Magick::Image reduite = LitImage(t.destination / "r-photo.jpg");
    EXPECT_EQ(reduite.columns(), 800u);
    EXPECT_EQ(reduite.rows(), 548u);
}

// A 2 % frame of 1500 is 30 pixels (1560 by 1060 in all), and 4 % gives 60-point text. The white
// accented signature must sit near the top-right corner, still on the photograph.
TEST(Encadre, SignatureHautDroite)
{
    Essai t;
    t.Source("p.jpg", 1500, 1000);
    ASSERT_TRUE(t.e.SetPourcentagesCadres({2}));
    t.e.SetCouleursCadres({wxColour(0, 0, 0)});
    t.e.SetCouleursAutoCadres({false});
    t.e.SetSignature(W("Été"));
    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(4));
    ASSERT_TRUE(t.e.SetPositionSignature("Haut-Droite"));
    t.e.SetCouleurSignature(wxColour(255, 255, 255));
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");

    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    ASSERT_EQ(ecrite.columns(), 1560u);
    ASSERT_EQ(ecrite.rows(), 1060u);
    // T = 30, d = 42; 60-point text whose accent reaches near the ascent line.
    const Boite encre = Encre(ecrite, 128, 128, 128, 36, 36, 1524, 1024);
    ASSERT_FALSE(encre.Vide());
    EXPECT_LE(encre.x1, 1560 - 42);
    EXPECT_GE(encre.x1, 1560 - 42 - 10);
    EXPECT_GE(encre.y0, 42);
    EXPECT_LE(encre.y0, 42 + 15);
    EXPECT_LE(encre.y1, 42 + 60);
    EXPECT_GE(encre.x0, 30); // on the photograph
}

// With no frame at all, the 60-point signature (10 % of 600) is placed right at the image's edges.
// Its ink comes within 10 pixels of the right edge, and within 12 of the bottom or 15 of the top,
// depending on the corner.
TEST(Encadre, SignatureSansCadreToucheLesBords)
{
    Essai t;
    t.Source("p.jpg", 600, 400);
    t.e.SetSignature("Signature");
    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(10));
    for (const char* coin : {"Bas-Droite", "Haut-Droite"})
    {
        ASSERT_TRUE(t.e.SetPositionSignature(coin));
        ASSERT_EQ(t.e.Encadre("p.jpg"), "");
        Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
        const Boite encre = Encre(ecrite, 128, 128, 128, 0, 0, 600, 400);
        ASSERT_FALSE(encre.Vide()) << coin;
        EXPECT_GE(encre.x1, 600 - 10) << coin;
        if (std::string(coin) == "Bas-Droite")
            EXPECT_GE(encre.y1, 400 - 12) << coin;
        else
            EXPECT_LE(encre.y0, 15) << coin;
    }
}

// The maximum side enlarges as well as reduces: 500 by 400 becomes 800 by 400 × 800 / 500 = 640.
TEST(Encadre, AgrandissementJusquauCoteMaximal)
{
    Essai t;
    t.Source("p.jpg", 500, 400);
    t.e.SetRedimensionnement(800);
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_EQ(ecrite.columns(), 800u);
    EXPECT_EQ(ecrite.rows(), 640u);
}

// Each accepted quality must be the value read back from the written JPEG.
TEST(Encadre, QualiteEcrite)
{
    Essai t;
    t.Source("p.jpg", 64, 48);
    for (int qualite : {1, 37, 90, 100})
    {
        ASSERT_TRUE(t.e.SetQualiteEnregistrement(qualite));
        ASSERT_EQ(t.e.Encadre("p.jpg"), "");
        EXPECT_EQ(LitImage(t.destination / "cadre-p.jpg").quality(), size_t(qualite));
    }
    // 0 is refused. The file is still written at 100, which is both the last value accepted in the
    // loop and what the next test shows a fresh engine writes.
    EXPECT_FALSE(t.e.SetQualiteEnregistrement(0));
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    EXPECT_EQ(LitImage(t.destination / "cadre-p.jpg").quality(), 100u);
}

// With only what Essai sets up, the copy keeps the source's size, is written at quality 100 under
// the prefix "cadre-", and no pixel strays from the photo's own flat colour, so no signature is
// drawn.
TEST(Encadre, MoteurNeufRecopieSousLePrefixe)
{
    Essai t;
    t.Source("p.jpg", 120, 80, 10, 200, 30);
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    EXPECT_EQ(t.Ecrits(), (std::set<std::string>{"cadre-p.jpg"}));
    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_EQ(ecrite.columns(), 120u);
    EXPECT_EQ(ecrite.rows(), 80u);
    EXPECT_EQ(ecrite.quality(), 100u);
    EXPECT_TRUE(Encre(ecrite, 10, 200, 30, 0, 0, 120, 80).Vide());
}

// An empty signature draws nothing, even with a large white font, in either corner.
TEST(Encadre, SignatureVideRienDessine)
{
    Essai t;
    t.Source("p.jpg", 300, 200);
    t.e.SetSignature("");
    t.e.SetCouleurSignature(wxColour(255, 255, 255));
    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(20));
    for (const char* coin : {"Bas-Droite", "Haut-Droite"})
    {
        ASSERT_TRUE(t.e.SetPositionSignature(coin));
        ASSERT_EQ(t.e.Encadre("p.jpg"), "");
        EXPECT_TRUE(
            Encre(LitImage(t.destination / "cadre-p.jpg"), 128, 128, 128, 0, 0, 300, 200).Vide())
            << coin;
    }
}

// A 0 % frame is skipped even when its colour is automatic. Only the 1 % frame (10 pixels of 1000)
// is added, giving 1020 by 820, and its fixed colour lies right at the edge.
TEST(Encadre, CadreNulSauteMemeAutomatique)
{
    Essai t;
    t.Source("p.jpg", 1000, 800, 10, 200, 30);
    ASSERT_TRUE(t.e.SetPourcentagesCadres({0, 1}));
    t.e.SetCouleursCadres({wxColour(1, 2, 3), wxColour(250, 250, 250)});
    t.e.SetCouleursAutoCadres({true, false});
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_EQ(ecrite.columns(), 1020u);
    EXPECT_EQ(ecrite.rows(), 820u);
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 400), 250, 250, 250));
    // x = 15 is past the 10-pixel frame, so it lands on the photograph itself.
    EXPECT_TRUE(Proche(Pixel(ecrite, 15, 400), 10, 200, 30)); // the photo's own edge
}

// 0.1 % of 900 is 0.9 pixel, which becomes no frame at all, so the image stays 900 by 600.
TEST(Encadre, CadreTronqueAZeroPixelCouleurQuandMemeCalculee)
{
    Essai t;
    t.Source("p.jpg", 900, 600, 10, 200, 30);
    ASSERT_TRUE(t.e.SetPourcentagesCadres({0.1}));
    t.e.SetCouleursCadres({wxColour(1, 2, 3)});
    t.e.SetCouleursAutoCadres({true});
    t.e.SetSignature("Sg");
    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(10));
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_EQ(ecrite.columns(), 900u);
    EXPECT_EQ(ecrite.rows(), 600u);
    // It counts 0 in the total: the signature touches the corner.
    const Boite encre = Encre(ecrite, 10, 200, 30, 0, 0, 900, 600);
    ASSERT_FALSE(encre.Vide());
    EXPECT_GE(encre.x1, 900 - 10);
    EXPECT_GE(encre.y1, 600 - 15);
}

// Three 10-pixel frames (1 % of 1000 each) give a width of 1060. x = 5, 15 and 25 fall in the
// outer, middle and inner frame in turn, since the first frame of the list is the inner one.
TEST(Encadre, DeuxCadresAutomatiquesUneCouleur)
{
    Essai t;
    t.Source("p.jpg", 1000, 500, 10, 200, 30);
    ASSERT_TRUE(t.e.SetPourcentagesCadres({1, 1, 1}));
    t.e.SetCouleursCadres({wxColour(1, 1, 1), wxColour(250, 0, 250), wxColour(2, 2, 2)});
    t.e.SetCouleursAutoCadres({true, false, true});
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");

    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    // The colour is the unframed image's own (a flat image), not the framed one's.
    const Rgb16 source = moteurtest::Dominante(LitImage(t.source / "p.jpg"));
    // Dominante returns 16-bit channels; dividing by 257 maps 65535 to 255.
    const imagestest::Rgb8 dominante{int(source.r / 257), int(source.g / 257), int(source.b / 257)};
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 250), dominante.r, dominante.g, dominante.b, 2));
    EXPECT_TRUE(Proche(Pixel(ecrite, 25, 250), dominante.r, dominante.g, dominante.b, 2));
    ASSERT_EQ(ecrite.columns(), 1060u);
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 250), 10, 200, 30));  // outer, automatic
    EXPECT_TRUE(Proche(Pixel(ecrite, 15, 250), 250, 0, 250)); // middle, fixed
    EXPECT_TRUE(Proche(Pixel(ecrite, 25, 250), 10, 200, 30)); // inner, automatic
}

TEST(Encadre, DestinationExistanteRemplacee)
{
    Essai t;
    t.Source("p.jpg", 200, 100);
    // A 100000-byte file of 'x' already holds the name. The smaller size after writing shows the
    // file was replaced, not merely written over from its start.
    imagestest::EcritFichier(t.destination / "cadre-p.jpg", std::string(100000, 'x'));
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_EQ(ecrite.columns(), 200u);
    EXPECT_LT(fs::file_size(t.destination / "cadre-p.jpg"), 100000u);
}

// Each failing case must return a fixed French prefix naming the step and the file, followed by
// the library's text. The destination must hold nothing but the directory named cadre-bonne.jpg.
TEST(Encadre, EchecsMessagesEtRienEcrit)
{
    Essai t;
    t.Source("bonne.jpg", 200, 100);
    imagestest::EcritFichier(t.source / "texte.jpg", "ceci n'est pas une image");
    {
        // A noisy JPEG cut short in its image data: the library reads it with
        // a warning.
        std::vector<Rgb16> px(200 * 100);
        // Indices multiplied by large primes modulo 65536 vary almost at random, so the JPEG data
        // is large. Cutting the file at 90 % of its bytes therefore lands inside the image data.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = Rgb16{unsigned(i * 7919 % 65536), unsigned(i * 104729 % 65536),
                          unsigned(i * 31 % 65536)};
        imagestest::EcritImage(moteurtest::ImageDePixels(200, 100, px), t.source / "bruit.jpg");
        const std::string jpeg = Octets(t.source / "bruit.jpg");
        imagestest::EcritFichier(t.source / "tronquee.jpg", jpeg.substr(0, jpeg.size() * 9 / 10));
    }
    // A width limit between the second and the third frame's width, and below
    // the scaled width.
    struct Limite
    {
        // The library's width limit is saved, lowered to 210, and restored by the destructor when
        // the test leaves scope, including when an ASSERT returns early.
        MagickCore::MagickSizeType avant = Magick::ResourceLimits::width();
        Limite() { Magick::ResourceLimits::width(210); }
        ~Limite() { Magick::ResourceLimits::width(avant); }
    } limite;
    // This directory is what the last case expects, and it is the only entry Ecrits may find after
    // every case.
    fs::create_directory(t.destination / "cadre-bonne.jpg"); // the name to write is a directory

    struct Cas
    {
        std::string nom;
        std::vector<double> cadres;
        int redimensionnement;
        std::string debut; // the whole message up to the library's text
        std::string texte; // found in the library's text
    };
    const std::string src = t.source.Chemin(), dst = t.destination.Chemin();
    // Frames of 1 % of 200 are 2 pixels each. With three frames, the third would make 212, past
    // the 210 limit, and is reported as n° 2. Two frames give 208, and resizing to 300 then
    // exceeds the limit. One frame (204) fits, so the failure comes from saving onto the
    // directory.
    const std::vector<Cas> cas = {
        {"absente.jpg",
         {},
         0,
         "erreur lors de l'ouverture de l'image absente.jpg:  ",
         "impossible d'ouvrir le fichier " + src + "/absente.jpg (No such file or directory)"},
        {"texte.jpg",
         {},
         0,
         "erreur lors de l'ouverture de l'image texte.jpg:  ",
         "le fichier n'est pas une image JPEG"},
        {"tronquee.jpg",
         {},
         0,
         "erreur lors de l'ouverture de l'image tronquee.jpg:  ",
         "Premature end of JPEG file"},
        // Frames of 2 pixels: 204, 208, then 212 pixels wide.
        {"bonne.jpg",
         {1, 1, 1},
         0,
         "erreur lors de l'ajout du cadre n° 2 sur bonne.jpg:  ",
         "width or height exceeds limit"},
        {"bonne.jpg",
         {1, 1},
         300,
         "erreur lors du redimensionnement de l'image bonne.jpg:  ",
         "width or height exceeds limit"},
        {"bonne.jpg",
         {1},
         0,
         "erreur lors de la sauvegarde de l'image encadrée bonne.jpg:  ",
         "la destination est un répertoire"},
    };
    for (const Cas& c : cas)
    {
        ASSERT_TRUE(t.e.SetPourcentagesCadres(c.cadres));
        // The colour lists are sized to match the frame list, so each case gets only fixed black
        // frames.
        t.e.SetCouleursCadres(std::vector<wxColour>(c.cadres.size(), wxColour(0, 0, 0)));
        t.e.SetCouleursAutoCadres(std::vector<bool>(c.cadres.size(), false));
        t.e.SetSignature("Signature");
        t.e.SetRedimensionnement(c.redimensionnement);
        const std::string message = U(t.e.Encadre(W(c.nom)));
        // The prefix must match exactly; the library's text only has to contain c.texte somewhere
        // after that prefix.
        EXPECT_EQ(message.substr(0, c.debut.size()), c.debut) << message;
        EXPECT_NE(message.find(c.texte, c.debut.size()), std::string::npos) << message;
        EXPECT_EQ(t.Ecrits(), (std::set<std::string>{"cadre-bonne.jpg"})) << c.nom;
    }

    // A destination directory that does not exist; the settings survive.
    t.e.SetRedimensionnement(0);
    ASSERT_TRUE(t.e.SetPourcentagesCadres({1, 1}));
    t.e.SetCouleursCadres({wxColour(0, 0, 0), wxColour(0, 0, 0)});
    t.e.SetCouleursAutoCadres({false, false});
    t.e.SetRepertoireDestination(W(dst + "/absent"));
    // The missing directory is not created. The message names the full path and the system's error
    // text.
    EXPECT_EQ(U(t.e.Encadre("bonne.jpg")),
              "erreur lors de la sauvegarde de l'image encadrée bonne.jpg:  impossible de créer "
              "le fichier " +
                  dst + "/absent/cadre-bonne.jpg (No such file or directory)");
    // The frames set before the failure are still in force: 200 + 2 × 2 × 2 = 208.
    t.e.SetRepertoireDestination(W(dst));
    t.e.SetPrefixeFichier("ok-");
    EXPECT_EQ(t.e.Encadre("bonne.jpg"), "");
    EXPECT_EQ(LitImage(t.destination / "ok-bonne.jpg").columns(), 208u);
}

// Every spelling of the source directory must be recognised as the source itself when the prefix
// is empty: trailing slashes, doubled slashes, "." and ".." components, and a directory link. The
// photo must keep its bytes each time.
TEST(Encadre, JamaisLaSourceElleMeme)
{
    RepertoireTemporaire racine;
    const std::string src = racine / "photos";
    fs::create_directory(src);
    fs::create_directory_symlink(src, racine / "lien");
    imagestest::EcritJpegUni(src + "/p.jpg", 200, 100, 128, 128, 128);
    const std::string avant = Octets(src + "/p.jpg");

    for (const std::string& destination :
         {src, src + "/", src + "//", src + "/./", src + "/../photos", racine / "lien"})
    {
        // A fresh engine is made for each spelling, so no setting carries over from the previous
        // case.
        Encadreur e;
        e.SetRepertoireSource(W(src));
        e.SetRepertoireDestination(W(destination));
        e.SetPrefixeFichier("");
        ASSERT_TRUE(e.SetPourcentagesCadres({5}));
        e.SetCouleursCadres({wxColour(255, 0, 0)});
        e.SetCouleursAutoCadres({false});
        EXPECT_EQ(U(e.Encadre("p.jpg")),
                  "erreur lors de la sauvegarde de l'image encadrée p.jpg:  la destination est "
                  "l'image source elle-même")
            << destination;
        EXPECT_EQ(Octets(src + "/p.jpg"), avant) << destination;
    }
    // The source reached through the link, written beside itself: refused too.
    Encadreur e;
    // The source is named through the link and the destination through its real path. This is
    // still refused, and no other entry, temporary or not, appears beside the photo.
    e.SetRepertoireSource(W(racine / "lien"));
    e.SetRepertoireDestination(W(src + "/."));
    e.SetPrefixeFichier("");
    EXPECT_NE(e.Encadre("p.jpg"), "");
    EXPECT_EQ(Octets(src + "/p.jpg"), avant);
    EXPECT_EQ(std::distance(fs::directory_iterator(src), fs::directory_iterator()), 1);
}

// Every name is taken literally, whatever the locale.
TEST(Encadre, NomsPrisALaLettre)
{
    // These names contain printf-style specifiers, glob characters, and the colon prefixes, "@",
    // "[...]" subscripts and "%[...]" escapes that ImageMagick gives meaning to in file names.
    // Each must be read and written as the plain file it names.
    const std::vector<std::string> noms = {
        "pc%d.jpg",       "a[0].jpg",        "*.jpg",       "q?.JPG",     "jpeg:x.jpg", "x:y.jpeg",
        "l'été 2006.jpg", "Été à Paris.jpg", "%[fx:1].jpg", "@liste.jpg", "100%.JPEG",  "~a b.jpg",
    };
    // Each run uses the plain C locale and then a UTF-8 one, so accented names must behave the
    // same under both.
    for (const char* locale : {"C", "C.UTF-8"})
    {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        RepertoireTemporaire racine;
        const std::string src = racine / "Vacances d'été [2006] %d";
        const std::string dst = racine / "sortie * ?";
        fs::create_directory(src);
        fs::create_directory(dst);
        for (const std::string& nom : noms)
            imagestest::EcritJpegUni(src + "/" + nom, 60, 40, 100, 150, 200);

        Encadreur e;
        e.SetRepertoireSource(W(src));
        e.SetRepertoireDestination(W(dst));
        e.SetPrefixeFichier(W("été-%d-"));
        ASSERT_TRUE(e.SetPourcentagesCadres({10}));
        e.SetCouleursCadres({wxColour(0, 0, 0)});
        e.SetCouleursAutoCadres({true});
        std::set<std::string> attendus;
        for (const std::string& nom : noms)
        {
            EXPECT_EQ(e.Encadre(W(nom)), "") << nom << " " << locale;
            attendus.insert("été-%d-" + nom);
            const std::string ecrit = dst + "/été-%d-" + nom;
            ASSERT_TRUE(FichierExiste(ecrit)) << nom << " " << locale;
            // 10 % of 60 is a 6-pixel frame: 60 + 12 = 72.
            EXPECT_EQ(LitImage(ecrit).columns(), 72u) << nom;
        }
        std::set<std::string> presents;
        for (const auto& f : fs::directory_iterator(dst))
            presents.insert(f.path().filename().string());
        // There must be exactly one output per name under the literal prefix, and nothing else.
        EXPECT_EQ(presents, attendus) << locale;

        // A failure names the file whole.
        EXPECT_EQ(U(e.Encadre(W("Été absent.jpg"))),
                  "erreur lors de l'ouverture de l'image Été absent.jpg:  impossible d'ouvrir le "
                  "fichier " +
                      src + "/Été absent.jpg (No such file or directory)")
            << locale;
    }
    // This restores the C locale that the loop left changed.
    std::setlocale(LC_ALL, "C");
}

// The signature is drawn as typed: same ink as the same UTF-8 text drawn
// directly.
TEST(Encadre, SignatureUnicodeEntiere)
{
    // The non-ASCII characters throughout (©, accents, a dash, Æ and ø) check that no part of the
    // text is lost or mangled.
    const std::string texte = "© Lumière d'été — Ærø 2006";
    for (const char* locale : {"C", "C.UTF-8"})
    {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        Essai t;
        t.Source("p.jpg", 800, 200);
        t.e.SetSignature(W(texte));
        ASSERT_TRUE(t.e.SetPourcentageFonteSignature(5));
        t.e.SetCouleurSignature(wxColour(255, 255, 255));
        ASSERT_EQ(t.e.Encadre("p.jpg"), "");
        const Boite ecrite =
            Encre(LitImage(t.destination / "cadre-p.jpg"), 128, 128, 128, 0, 0, 800, 200);

        // The expected box comes from drawing the same UTF-8 string straight onto the source with
        // the library. It uses 40 points (5 % of 800) and is anchored bottom-right, where the
        // unframed signature is placed.
        Magick::Image directe = LitImage(t.source / "p.jpg");
        directe.fillColor(Magick::Color(65535, 65535, 65535));
        directe.fontPointsize(40);
        directe.annotate(texte, Magick::Geometry(800, 200, 0, 0), MagickCore::SouthEastGravity);
        const Boite attendue = Encre(directe, 128, 128, 128, 0, 0, 800, 200);

        ASSERT_FALSE(attendue.Vide());
        EXPECT_NEAR(ecrite.x0, attendue.x0, 2) << locale;
        EXPECT_NEAR(ecrite.x1, attendue.x1, 2) << locale;
        EXPECT_NEAR(ecrite.y0, attendue.y0, 2) << locale;
        EXPECT_NEAR(ecrite.y1, attendue.y1, 2) << locale;
        // A box more than 400 pixels wide rules out a text cut short at its first non-ASCII
        // character.
        EXPECT_GT(attendue.x1 - attendue.x0, 400); // the whole text, not a part of it
    }
    std::setlocale(LC_ALL, "C");
}

// A one-channel (greyscale) JPEG file.
bool JpegGris(const Magick::Image& image)
{
    // Either test is accepted: the file passes if it is read with the grey colourspace or as a
    // grayscale type.
    return image.colorSpace() == Magick::GRAYColorspace || image.type() == Magick::GrayscaleType;
}

// A greyscale photograph keeps the colours of its frames and signature.
TEST(Encadre, PhotoEnNiveauxDeGrisCadreEtSignatureEnCouleur)
{
    Essai t;
    // A one-channel JPEG, as a camera's black-and-white mode writes it.
    Magick::Image grise(Magick::Geometry(400, 300), Magick::Color(32896, 32896, 32896));
    grise.type(Magick::GrayscaleType);
    imagestest::EcritImage(grise, t.source / "gris.jpg");
    ASSERT_TRUE(JpegGris(LitImage(t.source / "gris.jpg")));
    // 5 % of 400 gives a 20-pixel red frame, so x = 5 lies inside it and the rectangle 30 to 410
    // lies on the photo.
    ASSERT_TRUE(t.e.SetPourcentagesCadres({5}));
    t.e.SetCouleursCadres({wxColour(220, 20, 20)});
    t.e.SetCouleursAutoCadres({false});
    t.e.SetSignature("MMMM");
    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(20));
    t.e.SetCouleurSignature(wxColour(0, 0, 255));
    ASSERT_EQ(t.e.Encadre("gris.jpg"), "");
    Magick::Image ecrite = LitImage(t.destination / "cadre-gris.jpg");
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 150), 220, 20, 20, 12));
    const Boite encre = Encre(ecrite, 128, 128, 128, 30, 30, 410, 310);
    ASSERT_FALSE(encre.Vide());
    // Pixels much bluer than both red and green are counted on every second column of the ink box.
    // More than 100 of them shows the signature kept its blue on a grey photograph.
    int bleus = 0;
    for (long y = encre.y0; y <= encre.y1; ++y)
        for (long x = encre.x0; x <= encre.x1; x += 2)
        {
            const imagestest::Rgb8 p = Pixel(ecrite, x, y);
            bleus += p.b > p.r + 80 && p.b > p.g + 80;
        }
    EXPECT_GT(bleus, 100);

    // Grey frames on a grey photograph: still a greyscale file.
    t.e.SetCouleursCadres({wxColour(200, 200, 200)});
    // With grey frames and no signature, every colour in the output is grey, so the file must stay
    // one-channel.
    t.e.SetSignature("");
    ASSERT_EQ(t.e.Encadre("gris.jpg"), "");
    EXPECT_TRUE(JpegGris(LitImage(t.destination / "cadre-gris.jpg")));
}
