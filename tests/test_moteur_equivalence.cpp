// The framed files are byte for byte those of the border-by-border framing:
// one full-size copy of the image per frame, as the library's own operations
// give it, on real photographs and on photos made here.
#include "EncodageJpeg.h"
#include "MoteurTest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using imagestest::RepertoireTemporaire;
using moteurtest::Essai;
using moteurtest::Octets;
using moteurtest::U;
using moteurtest::W;

namespace
{
struct Reglages
{
    const char* nom;
    std::vector<double> pourcentages;
    std::vector<wxColour> couleurs;
    std::vector<bool> automatiques;
    std::string signature;
    double fonte;
    const char* coin;
    wxColour couleur_signature;
    int qualite;
    int redimensionnement;
};

Magick::Color Couleur16(const wxColour& c)
{
    return Magick::Color(c.Red() * 257, c.Green() * 257, c.Blue() * 257);
}

// Greyscale images keep their type through the library's operations: a
// colour drawn makes them colour, as the engine does.
void Colore(Magick::Image& image, const Magick::Color& couleur)
{
    if (couleur.redQuantum() == couleur.greenQuantum() &&
        couleur.greenQuantum() == couleur.blueQuantum())
        return;
    const Magick::ImageType type = image.constImage()->type;
    if (type == Magick::BilevelType || type == Magick::GrayscaleType ||
        type == Magick::GrayscaleMatteType)
        image.type(Magick::TrueColorType);
}

// The mean of the most frequent 5 % of the distinct colours, from the
// library's histogram.
Magick::Color Dominante(const Magick::Image& image)
{
    std::vector<std::pair<Magick::Color, size_t>> histogramme;
    Magick::colorHistogram(&histogramme, image);
    std::vector<std::pair<size_t, Magick::Color>> parCompte;
    for (const auto& h : histogramme)
        parCompte.emplace_back(h.second, h.first);
    std::stable_sort(
        parCompte.begin(), parCompte.end(),
        [](const auto& a, const auto& b)
        {
            if (a.first != b.first)
                return a.first > b.first;
            const double la = 0.299 * a.second.redQuantum() + 0.587 * a.second.greenQuantum() +
                              0.114 * a.second.blueQuantum();
            const double lb = 0.299 * b.second.redQuantum() + 0.587 * b.second.greenQuantum() +
                              0.114 * b.second.blueQuantum();
            if (la != lb)
                return la > lb;
            const uint64_t ka = (uint64_t(a.second.redQuantum()) << 32) |
                                (uint64_t(a.second.greenQuantum()) << 16) | a.second.blueQuantum();
            const uint64_t kb = (uint64_t(b.second.redQuantum()) << 32) |
                                (uint64_t(b.second.greenQuantum()) << 16) | b.second.blueQuantum();
            return ka > kb;
        });
    const size_t k = std::max<size_t>(1, parCompte.size() / 20);
    uint64_t r = 0, g = 0, b = 0;
    for (size_t i = 0; i < k; ++i)
    {
        r += parCompte[i].second.redQuantum();
        g += parCompte[i].second.greenQuantum();
        b += parCompte[i].second.blueQuantum();
    }
    return Magick::Color(static_cast<Magick::Quantum>(r / k), static_cast<Magick::Quantum>(g / k),
                         static_cast<Magick::Quantum>(b / k));
}

// The framing as the library's operations give it: read, upright, sRGB, one
// border after the other, the signature, the scaling, the JPEG.
std::string Reference(const std::string& chemin, const Reglages& r)
{
    const std::string octets = Octets(chemin);
    Magick::Image master;
    master.magick("JPEG");
    // The library's own reading, whatever it warns about (the warnings stay
    // on the image for later steps to throw, as convert goes on past them).
    master.quiet(true);
    master.read(Magick::Blob(octets.data(), octets.size()));
    MagickCore::ClearMagickException(&master.image()->exception);
    const Magick::OrientationType orientation = master.orientation();
    if (orientation >= Magick::TopRightOrientation && orientation <= Magick::LeftBottomOrientation)
        master.autoOrient();
    if (master.colorSpace() == MagickCore::CMYKColorspace)
    {
        master.colorSpace(MagickCore::sRGBColorspace);
        const Magick::Blob icc = master.iccColorProfile();
        if (icc.length() >= 20 &&
            std::string(static_cast<const char*>(icc.data()) + 16, 4) != "RGB ")
            master.profile("ICC", Magick::Blob());
    }
    Magick::Image travail = master;
    const double taille = static_cast<double>(std::max(travail.columns(), travail.rows()));
    int total = 0;
    bool dominante_calculee = false;
    Magick::Color dominante;
    for (size_t i = 0; i < r.pourcentages.size(); ++i)
    {
        if (r.pourcentages[i] == 0)
            continue;
        Magick::Color couleur = Couleur16(r.couleurs[i]);
        if (r.automatiques[i])
        {
            if (!dominante_calculee)
                dominante = Dominante(master);
            dominante_calculee = true;
            couleur = dominante;
        }
        const int t = static_cast<int>(taille * (r.pourcentages[i] / 100));
        total += t;
        Magick::Image bordee = travail;
        bordee.borderColor(couleur);
        bordee.border(Magick::Geometry(t, t, 0, 0));
        Colore(bordee, couleur);
        travail = bordee;
    }
    if (!r.signature.empty())
    {
        travail.fillColor(Couleur16(r.couleur_signature));
        travail.fontPointsize(static_cast<int>(taille * (r.fonte / 100)));
        const ssize_t d = static_cast<ssize_t>(static_cast<size_t>(1.4 * total));
        const bool haut = std::string(r.coin) == "Haut-Droite";
        travail.annotate(r.signature,
                         haut ? Magick::Geometry(travail.columns(), 0, d, d, false, true)
                              : Magick::Geometry(travail.columns(), travail.rows(), d, d),
                         haut ? MagickCore::NorthEastGravity : MagickCore::SouthEastGravity);
        Colore(travail, Couleur16(r.couleur_signature));
    }
    if (r.redimensionnement)
        travail.scale(Magick::Geometry(r.redimensionnement, r.redimensionnement, 0, 0));
    travail.quality(r.qualite);
    travail.magick("JPEG");
    Magick::Blob blob;
    travail.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

const std::vector<Reglages>& TousLesReglages()
{
    static const std::vector<Reglages> reglages = {
        {"fixes, bas",
         {1, 2, 1},
         {{240, 240, 240}, {40, 40, 40}, {200, 170, 120}},
         {false, false, false},
         "Photo Tavolin 2026",
         2,
         "Bas-Droite",
         {20, 20, 20},
         90,
         0},
        {"auto, haut, réduite",
         {1.5, 0, 2, 0.1, 0.7},
         {{0, 0, 0}, {1, 2, 3}, {30, 60, 200}, {255, 0, 0}, {0, 0, 0}},
         {true, true, false, false, true},
         "© Été",
         3.5,
         "Haut-Droite",
         {255, 255, 255},
         100,
         500},
        {"sans rien", {}, {}, {}, "", 2, "Bas-Droite", {0, 0, 0}, 100, 0},
        {"agrandie",
         {0.5},
         {{128, 128, 128}},
         {false},
         "x",
         1,
         "Bas-Droite",
         {250, 10, 10},
         75,
         3000},
    };
    return reglages;
}

// Photos made here, each a kind of JPEG a camera or a program writes.
std::vector<std::string> PhotosFaites(const std::string& repertoire)
{
    std::vector<std::string> chemins;
    auto bruit = [](size_t l, size_t h)
    {
        Magick::Image image(Magick::Geometry(l, h), Magick::Color("white"));
        image.addNoise(Magick::GaussianNoise);
        image.blur(0, 2);
        return image;
    };
    {
        // Progressive, 4:2:0, with a comment, a resolution and an EXIF block.
        Magick::Image image = bruit(640, 427);
        image.interlaceType(Magick::PlaneInterlace);
        image.comment("un commentaire");
        image.density(Magick::Geometry(300, 300));
        image.resolutionUnits(Magick::PixelsPerInchResolution);
        image.quality(92);
        image.defineValue("jpeg", "sampling-factor", "2x2,1x1,1x1");
        const std::string exif =
            std::string("Exif\0\0", 6) + std::string("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
        image.profile("EXIF", Magick::Blob(exif.data(), exif.size()));
        chemins.push_back(repertoire + "/progressive.jpg");
        imagestest::EcritImage(image, chemins.back());
    }
    {
        Magick::Image image = bruit(500, 700);
        image.type(Magick::GrayscaleType);
        chemins.push_back(repertoire + "/grise.jpg");
        imagestest::EcritImage(image, chemins.back());
    }
    {
        // Stored on its side: read whole and turned upright.
        Magick::Image image = bruit(600, 400);
        imagestest::Oriente(image, 6);
        chemins.push_back(repertoire + "/tournee.jpg");
        imagestest::EcritImage(image, chemins.back());
    }
    {
        Magick::Image image = bruit(300, 200);
        image.colorSpace(MagickCore::CMYKColorspace);
        chemins.push_back(repertoire + "/cmjn.jpg");
        imagestest::EcritImage(image, chemins.back());
    }
    return chemins;
}

// Debian's mate-backgrounds when installed: baseline and progressive files,
// 4:4:4, 4:2:2 and 4:2:0.
std::vector<std::string> PhotosReelles()
{
    std::vector<std::string> chemins;
    for (const char* nom : {"desktop/GreenTraditional.jpg", "abstract/Elephants.jpg",
                            "nature/Garden.jpg", "nature/Dune.jpg", "nature/FreshFlower.jpg"})
    {
        const std::string chemin = std::string("/usr/share/backgrounds/mate/") + nom;
        if (fs::exists(chemin))
            chemins.push_back(chemin);
    }
    return chemins;
}

void Compare(const std::vector<std::string>& photos)
{
    RepertoireTemporaire destination;
    for (const std::string& photo : photos)
        for (const Reglages& r : TousLesReglages())
        {
            Encadreur e;
            e.SetRepertoireSource(W(fs::path(photo).parent_path().string()));
            e.SetRepertoireDestination(W(destination.Chemin()));
            e.SetPrefixeFichier("");
            ASSERT_TRUE(e.SetPourcentagesCadres(r.pourcentages));
            e.SetCouleursCadres(r.couleurs);
            e.SetCouleursAutoCadres(r.automatiques);
            e.SetSignature(W(r.signature));
            ASSERT_TRUE(e.SetPourcentageFonteSignature(r.fonte));
            ASSERT_TRUE(e.SetPositionSignature(r.coin));
            e.SetCouleurSignature(r.couleur_signature);
            e.SetQualiteEnregistrement(r.qualite);
            e.SetRedimensionnement(r.redimensionnement);
            const std::string nom = fs::path(photo).filename().string();
            ASSERT_EQ(U(e.Encadre(W(nom))), "") << photo << " " << r.nom;
            const std::string ecrit = Octets(destination / nom);
            const std::string attendu = Reference(photo, r);
            EXPECT_EQ(ecrit.size(), attendu.size()) << photo << " " << r.nom;
            EXPECT_TRUE(ecrit == attendu) << photo << " " << r.nom;
        }
}
} // namespace

TEST(Equivalence, PhotosFaitesIciOctetPourOctet)
{
    RepertoireTemporaire source;
    Compare(PhotosFaites(source.Chemin()));
}

TEST(Equivalence, PhotographiesReellesOctetPourOctet)
{
    const std::vector<std::string> photos = PhotosReelles();
    if (photos.empty())
        GTEST_SKIP() << "mate-backgrounds absent";
    Compare(photos);
}

// Photos that Photoshop, Lightroom and some phones save, each with a warning
// of the library's reading that says nothing about its pixels: framed as the
// library frames them, their metadata carried as it carries it (an XMP packet
// that it keeps comes out byte for byte), read from the header or whole (a
// photo to turn upright). Zeros in the scan header's band and another JFIF
// version leave the pixels those of the unchanged photo.
TEST(Equivalence, AvertissementsSansRapportAuxPixels)
{
    using namespace imagestest;
    RepertoireTemporaire source, destination;
    const std::string photo = EncodeJpeg({});
    const std::string historique = PaquetXmp(HISTORIQUE_PHOTOSHOP),
                      retouche = PaquetXmp(RETOUCHE_LIGHTROOM),
                      coupe = historique.substr(0, historique.size() / 3);
    // EXIF orientation 6, on its side.
    const std::string exif(
        "Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    struct Cas
    {
        const char* nom;
        std::string octets;
        const std::string* paquet_garde; // carried byte for byte, or none
    };
    const std::vector<Cas> cas = {
        {"historique.jpg", AvecSegment(photo, 0xE1, CorpsXmp(historique)), &historique},
        {"retouche.jpg", AvecSegment(photo, 0xE1, CorpsXmp(retouche)), &retouche},
        // Refused by the library, which drops it.
        {"xmp-coupe.jpg", AvecSegment(photo, 0xE1, CorpsXmp(coupe)), nullptr},
        {"bloc-historique.jpg", AvecSegment(photo, 0xED, CorpsPhotoshop(historique)), &historique},
        {"bloc-retouche.jpg", AvecSegment(photo, 0xED, CorpsPhotoshop(retouche)), &retouche},
        {"bloc-coupe.jpg", AvecSegment(photo, 0xED, CorpsPhotoshop(coupe)), nullptr},
        {"tournee.jpg", AvecSegment(AvecSegment(photo, 0xE1, CorpsXmp(retouche)), 0xE1, exif),
         &retouche},
        {"bande-nulle.jpg", AvecBande(photo, 0, 0, 0), nullptr},
        {"jfif-2.jpg", AvecVersionJfif(photo, 2, 1), nullptr},
        {"tout.jpg",
         AvecSegment(AvecVersionJfif(AvecBande(photo, 0, 0, 0), 2, 1), 0xE1, CorpsXmp(historique)),
         &historique},
    };
    std::vector<std::string> chemins;
    for (const Cas& c : cas)
    {
        chemins.push_back(source / c.nom);
        EcritFichier(chemins.back(), c.octets);
    }
    EcritFichier(source / "photo.jpg", photo);
    Compare(chemins);

    Encadreur e;
    e.SetRepertoireSource(W(source.Chemin()));
    e.SetRepertoireDestination(W(destination.Chemin()));
    auto encadree = [&](const std::string& nom)
    {
        EXPECT_EQ(U(e.Encadre(W(nom))), "") << nom;
        return Octets(destination / ("cadre-" + nom));
    };
    for (const Cas& c : cas)
        if (c.paquet_garde)
        {
            EXPECT_NE(encadree(c.nom).find(CorpsXmp(*c.paquet_garde)), std::string::npos) << c.nom;
        }
    // The framed photo is upright; it holds the packet, which the library's
    // parser still rejects.
    const std::string tournee = Octets(destination / "cadre-tournee.jpg");
    Magick::Image debout;
    debout.quiet(true);
    debout.ping(Magick::Blob(tournee.data(), tournee.size()));
    EXPECT_GT(debout.rows(), debout.columns());
    const std::string attendu = encadree("photo.jpg");
    EXPECT_TRUE(encadree("bande-nulle.jpg") == attendu);
    EXPECT_TRUE(encadree("jfif-2.jpg") == attendu);
}

// Framing gives back to the library all the memory it counted, photo after
// photo: none is pushed to its disk cache because earlier ones were read.
TEST(Equivalence, MemoireRendueApresChaquePhoto)
{
    Essai t;
    t.Source("p.jpg", 640, 480, 10, 200, 30);
    t.e.SetPourcentagesCadres({1, 2});
    t.e.SetCouleursCadres({wxColour(0, 0, 0), wxColour(255, 255, 255)});
    t.e.SetCouleursAutoCadres({true, false});
    t.e.SetSignature("s");
    const MagickCore::MagickSizeType avant =
        MagickCore::GetMagickResource(MagickCore::MemoryResource);
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_EQ(t.e.Encadre("p.jpg"), "");
        EXPECT_EQ(MagickCore::GetMagickResource(MagickCore::MemoryResource), avant) << i;
    }
}

// A damaged photo fails with the library's own words, as a whole reading
// gives them, naming the photo instead of the program.
TEST(Equivalence, PhotoAbimeeMemeMessage)
{
    Essai t;
    Magick::Image image(Magick::Geometry(300, 200), Magick::Color("white"));
    image.addNoise(Magick::GaussianNoise);
    imagestest::EcritImage(image, t.source / "entiere.jpg");
    const std::string jpeg = Octets(t.source / "entiere.jpg");
    imagestest::EcritFichier(t.source / "coupee.jpg", jpeg.substr(0, jpeg.size() / 2));
    std::string attendu;
    try
    {
        Magick::Image lue;
        lue.magick("JPEG");
        const std::string octets = Octets(t.source / "coupee.jpg");
        lue.read(Magick::Blob(octets.data(), octets.size()));
    }
    catch (const std::exception& e)
    {
        attendu = e.what();
    }
    ASSERT_FALSE(attendu.empty());
    const std::string programme = std::string(MagickCore::GetClientName()) + ": ";
    ASSERT_EQ(attendu.substr(0, programme.size()), programme);
    attendu = attendu.substr(programme.size());
    ASSERT_NE(attendu.find("`'"), std::string::npos) << attendu;
    attendu.replace(attendu.find("`'"), 2, "`coupee.jpg'");
    t.e.SetPourcentagesCadres({2});
    t.e.SetCouleursCadres({wxColour(0, 0, 0)});
    t.e.SetCouleursAutoCadres({false});
    EXPECT_EQ(U(t.e.Encadre("coupee.jpg")),
              "erreur lors de l'ouverture de l'image coupee.jpg:  " + attendu);
    EXPECT_TRUE(t.Ecrits().empty());
}
