// Photo variants that cameras, scanners and phones write: a grey photo with
// a Gray colour profile, bytes skipped before a marker, a photo cut short, a
// photo too large once framed, a file much larger than its photo.
#include "EncodageJpeg.h"
#include "Lancement.h"
#include "MoteurTest.h"
#include "moteur/Fichiers.h"
#include "moteur/Tas.h"

#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <random>

namespace
{
using imagestest::FichierExiste;
using imagestest::LitImage;
using imagestest::RepertoireTemporaire;
using moteurtest::Essai;
using moteurtest::Octets;
using moteurtest::U;
using moteurtest::W;

const std::string OUVERTURE = "erreur lors de l'ouverture de l'image ";

// The number of components in the frame header of a JPEG file's bytes.
int Composantes(const std::string& jpeg)
{
    for (size_t i = 2; i + 9 < jpeg.size();)
    {
        const unsigned char m = static_cast<unsigned char>(jpeg[i + 1]);
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
            return static_cast<unsigned char>(jpeg[i + 9]);
        i += 2 + ((static_cast<unsigned char>(jpeg[i + 2]) << 8) |
                  static_cast<unsigned char>(jpeg[i + 3]));
    }
    return 0;
}

// A photo with texture, so that a decoding fault shows in its pixels.
Magick::Image Bruitee(size_t largeur, size_t hauteur)
{
    Magick::Image image(Magick::Geometry(largeur, hauteur), Magick::Color(40000, 30000, 20000));
    image.addNoise(Magick::GaussianNoise);
    image.quality(90);
    return image;
}

// The bytes with `ajout` put before the first `marqueur` marker after offset 2.
std::string InsereAvant(const std::string& jpeg, unsigned char marqueur, const std::string& ajout)
{
    const size_t i = jpeg.find(std::string{'\xFF', static_cast<char>(marqueur)}, 2);
    return i == std::string::npos ? jpeg : jpeg.substr(0, i) + ajout + jpeg.substr(i);
}

void Reglages(Encadreur& e, const std::vector<double>& cadres, const wxColour& couleur,
              const std::string& signature = "", const wxColour& encre = wxColour(0, 0, 0))
{
    ASSERT_TRUE(e.SetPourcentagesCadres(cadres));
    e.SetCouleursCadres(std::vector<wxColour>(cadres.size(), couleur));
    e.SetCouleursAutoCadres(std::vector<bool>(cadres.size(), false));
    e.SetSignature(W(signature));
    ASSERT_TRUE(e.SetPourcentageFonteSignature(10));
    e.SetCouleurSignature(encre);
}
} // namespace

// The colour space (bytes 16 to 19) of the ICC profile of a JPEG file's
// bytes, or "" without one.
std::string EspaceDuProfil(const std::string& jpeg)
{
    Magick::Image lue;
    lue.read(Magick::Blob(jpeg.data(), jpeg.size()));
    const Magick::Blob profil = lue.iccColorProfile();
    if (profil.length() < 20)
        return "";
    return std::string(static_cast<const char*>(profil.data()) + 16, 4);
}

// A colour profile describes the components written or goes, decided from
// what the coder writes, not from the pixels: a grey photo with a Gray
// profile keeps it byte for byte while written grey, and loses it once
// written in colour, even when the colour drawn painted nothing (a frame
// rounded to 0 pixels); an RGB profile on a photo written grey goes too. A
// colour photo keeps its RGB profile.
TEST(Variantes, ProfilSelonLesComposantesEcrites)
{
    const std::string gris_icc = "/usr/share/color/icc/ghostscript/sgray.icc",
                      rvb_icc = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (!FichierExiste(gris_icc) || !FichierExiste(rvb_icc))
        GTEST_SKIP() << "pas de profils " << gris_icc << " et " << rvb_icc
                     << " (paquet ghostscript)";
    const std::string gris = Octets(gris_icc), rvb = Octets(rvb_icc);
    ASSERT_EQ(gris.substr(16, 4), "GRAY");
    Essai t;
    Magick::Image grise = Bruitee(200, 150);
    grise.type(Magick::GrayscaleType);
    grise.profile("ICC", Magick::Blob(gris.data(), gris.size()));
    imagestest::EcritImage(grise, t.source / "grise.jpg");
    ASSERT_EQ(Composantes(Octets(t.source / "grise.jpg")), 1);
    Magick::Image couleur = Bruitee(200, 150);
    couleur.profile("ICC", Magick::Blob(rvb.data(), rvb.size()));
    imagestest::EcritImage(couleur, t.source / "couleur.jpg");
    // Grey pixels stored as three components, with an RGB profile.
    Magick::Image grise_rvb = Bruitee(200, 150);
    grise_rvb.type(Magick::GrayscaleType);
    grise_rvb.type(Magick::TrueColorType);
    grise_rvb.profile("ICC", Magick::Blob(rvb.data(), rvb.size()));
    imagestest::EcritImage(grise_rvb, t.source / "grise-rvb.jpg");
    ASSERT_EQ(Composantes(Octets(t.source / "grise-rvb.jpg")), 3);

    const wxColour rouge(200, 30, 30), gris_moyen(128, 128, 128), noir(0, 0, 0),
        blanc(255, 255, 255), bleu(30, 30, 220);
    struct Cas
    {
        const char* quoi;
        const char* nom;
        std::vector<double> cadres;
        std::vector<wxColour> couleurs;
        bool automatique;
        std::string signature;
        wxColour encre;
        int composantes;
        const std::string* profil; // the profile written, or none
    };
    const std::vector<Cas> cas = {
        {"cadre couleur de 0 pixel", "grise.jpg", {0.1}, {rouge}, false, "", noir, 3, nullptr},
        {"cadre couleur de 0 pixel, cadre gris",
         "grise.jpg",
         {0.1, 2},
         {rouge, gris_moyen},
         false,
         "",
         noir,
         3,
         nullptr},
        {"cadre couleur", "grise.jpg", {5}, {rouge}, false, "", noir, 3, nullptr},
        {"cadre gris", "grise.jpg", {5}, {gris_moyen}, false, "", noir, 1, &gris},
        {"cadre gris, signature couleur",
         "grise.jpg",
         {5},
         {blanc},
         false,
         "WWW",
         bleu,
         3,
         nullptr},
        {"cadre noir, signature blanche", "grise.jpg", {5}, {noir}, false, "WWW", blanc, 1, &gris},
        {"sans cadre, signature couleur", "grise.jpg", {}, {}, false, "WWW", bleu, 3, nullptr},
        {"cadre automatique", "grise.jpg", {5}, {rouge}, true, "", noir, 1, &gris},
        {"photo couleur, profil RVB", "couleur.jpg", {5}, {rouge}, false, "WWW", noir, 3, &rvb},
        {"photo grise en RVB, cadre blanc",
         "grise-rvb.jpg",
         {5},
         {blanc},
         false,
         "",
         noir,
         1,
         nullptr},
    };
    for (const Cas& c : cas)
    {
        ASSERT_TRUE(t.e.SetPourcentagesCadres(c.cadres));
        t.e.SetCouleursCadres(c.couleurs);
        t.e.SetCouleursAutoCadres(std::vector<bool>(c.cadres.size(), c.automatique));
        t.e.SetSignature(W(c.signature));
        ASSERT_TRUE(t.e.SetPourcentageFonteSignature(10));
        t.e.SetCouleurSignature(c.encre);
        ASSERT_EQ(t.e.Encadre(c.nom), "") << c.quoi;
        const std::string ecrit = Octets(t.destination / (std::string("cadre-") + c.nom));
        const int composantes = Composantes(ecrit);
        const std::string espace = EspaceDuProfil(ecrit);
        EXPECT_EQ(composantes, c.composantes) << c.quoi;
        // Whatever is written, the profile agrees with it.
        EXPECT_TRUE(espace.empty() || espace == (composantes == 1 ? "GRAY" : "RGB "))
            << c.quoi << ": " << composantes << " composantes, profil " << espace;
        Magick::Image lue;
        lue.read(Magick::Blob(ecrit.data(), ecrit.size()));
        const Magick::Blob profil = lue.iccColorProfile();
        if (c.profil)
            EXPECT_EQ(std::string(static_cast<const char*>(profil.data()), profil.length()),
                      *c.profil)
                << c.quoi;
        else
            EXPECT_EQ(profil.length(), 0u) << c.quoi;
        // The outer frame keeps its colour.
        if (!c.cadres.empty() && c.cadres.back() >= 1 && !c.automatique)
        {
            const wxColour& cadre = c.couleurs.back();
            const imagestest::Rgb8 p = imagestest::Pixel(lue, 2, 75);
            EXPECT_TRUE(imagestest::Proche(p, cadre.Red(), cadre.Green(), cadre.Blue(), 12))
                << c.quoi << " " << p.r << "," << p.g << "," << p.b;
        }
    }
}

// Bytes skipped before a marker (some cameras write them) and a missing end
// marker leave the photo whole: framed as the whole photo is, baseline,
// progressive, read whole to be turned upright, or in scans of one component
// each. A photo cut inside its data, or before its last scan, is refused,
// with the library's words naming it, not the program; so is one whose scans
// fill fewer components than their ids name, and an arithmetic-coded one
// without its end marker, whose cut the decoder does not see. Whole, an
// arithmetic-coded photo is framed as the same photo Huffman-coded.
TEST(Variantes, OctetsEnTropFinManquanteEtPhotoCoupee)
{
    Essai t;
    imagestest::EcritImage(Bruitee(300, 200), t.source / "propre.jpg");
    Magick::Image progressive = Bruitee(300, 200);
    progressive.interlaceType(Magick::PlaneInterlace);
    imagestest::EcritImage(progressive, t.source / "progressive.jpg");
    Magick::Image tournee = Bruitee(300, 200);
    imagestest::Oriente(tournee, 6);
    imagestest::EcritImage(tournee, t.source / "tournee.jpg");
    const std::string propre = Octets(t.source / "propre.jpg"),
                      prog = Octets(t.source / "progressive.jpg"),
                      debout = Octets(t.source / "tournee.jpg");
    for (const std::string* o : {&propre, &prog, &debout})
        ASSERT_EQ(o->substr(o->size() - 2), "\xFF\xD9");
    auto sans_fin = [](const std::string& o, size_t n = 2) { return o.substr(0, o.size() - n); };
    const std::string ajout(16, '\x5a');
    const std::string avant_donnees = InsereAvant(propre, 0xDA, ajout);
    ASSERT_NE(avant_donnees, propre);
    const std::map<std::string, std::string> fichiers = {
        {"avant-fin.jpg", sans_fin(propre) + ajout + "\xFF\xD9"},
        {"avant-donnees.jpg", avant_donnees},
        // The decoder skips these before the frame header.
        {"zero-avant-tables.jpg", InsereAvant(propre, 0xDB, std::string(1, '\0'))},
        {"ff00-avant-tables.jpg", InsereAvant(propre, 0xDB, std::string("\xFF\0", 2))},
        {"lettres-avant-trame.jpg", InsereAvant(propre, 0xC0, "abc")},
        {"sans-fin.jpg", sans_fin(propre)},
        {"sans-d9.jpg", sans_fin(propre, 1)},
        {"en-trop-sans-fin.jpg", sans_fin(avant_donnees)},
        {"progressive-sans-fin.jpg", sans_fin(prog)},
        {"tournee-sans-fin.jpg", sans_fin(debout)},
        {"coupee.jpg", propre.substr(0, propre.size() / 2)},
        {"derniers-octets.jpg", sans_fin(propre, 12)},
        {"en-trop-et-coupee.jpg", avant_donnees.substr(0, avant_donnees.size() / 2)},
        {"progressive-coupee.jpg", sans_fin(prog, 12)},
        // Every scan but the last, each whole.
        {"progressive-sans-dernier-balayage.jpg", prog.substr(0, prog.rfind("\xFF\xDA"))},
        {"tournee-coupee.jpg", sans_fin(debout, 12)},
        {"sans-donnees.jpg", propre.substr(0, propre.find("\xFF\xDA") + 14)},
        // Cut inside a Huffman table: the header alone fails.
        {"entete-coupee.jpg", propre.substr(0, propre.find("\xFF\xC4") + 10)},
    };
    for (const auto& f : fichiers)
        imagestest::EcritFichier(t.source / f.first, f.second);
    Reglages(t.e, {2, 1}, wxColour(20, 20, 20), "Signé", wxColour(250, 250, 250));
    for (const char* entiere : {"propre.jpg", "progressive.jpg", "tournee.jpg"})
        ASSERT_EQ(t.e.Encadre(entiere), "") << entiere;
    const std::string attendu = Octets(t.destination / "cadre-propre.jpg"),
                      attendu_prog = Octets(t.destination / "cadre-progressive.jpg"),
                      attendu_debout = Octets(t.destination / "cadre-tournee.jpg");
    ASSERT_NE(attendu_debout, attendu);
    // One photo encoded by libjpeg itself in other codings and scans, each
    // decoded to the same pixels when whole.
    imagestest::EcritFichier(t.source / "huffman.jpg", imagestest::EncodeJpeg({}));
    ASSERT_EQ(t.e.Encadre("huffman.jpg"), "");
    const std::string attendu_lj = Octets(t.destination / "cadre-huffman.jpg");

    struct Cas
    {
        const char* nom;
        const std::string* attendu; // the whole photo's output when framed
        std::string texte;          // else found in the message
    };
    std::vector<Cas> cas = {
        {"avant-fin.jpg", &attendu, ""},
        {"avant-donnees.jpg", &attendu, ""},
        {"zero-avant-tables.jpg", &attendu, ""},
        {"ff00-avant-tables.jpg", &attendu, ""},
        {"lettres-avant-trame.jpg", &attendu, ""},
        {"sans-fin.jpg", &attendu, ""},
        {"sans-d9.jpg", &attendu, ""},
        {"en-trop-sans-fin.jpg", &attendu, ""},
        {"progressive-sans-fin.jpg", &attendu_prog, ""},
        {"tournee-sans-fin.jpg", &attendu_debout, ""},
        {"coupee.jpg", nullptr, "Premature end of JPEG file `coupee.jpg'"},
        {"derniers-octets.jpg", nullptr, "Premature end of JPEG file `derniers-octets.jpg'"},
        {"en-trop-et-coupee.jpg", nullptr, "Premature end of JPEG file `en-trop-et-coupee.jpg'"},
        {"progressive-coupee.jpg", nullptr, "Premature end of JPEG file `progressive-coupee.jpg'"},
        {"progressive-sans-dernier-balayage.jpg", nullptr,
         "Premature end of JPEG file `progressive-sans-dernier-balayage.jpg'"},
        {"tournee-coupee.jpg", nullptr, "Premature end of JPEG file `tournee-coupee.jpg'"},
        {"sans-donnees.jpg", nullptr, "`sans-donnees.jpg'"},
        {"entete-coupee.jpg", nullptr, "`entete-coupee.jpg'"},
    };
    using imagestest::ReglagesJpeg;
    const std::vector<imagestest::Balayage> separes = {{{0}}, {{1}}, {{2}}};
    struct Codage
    {
        const char* nom;
        std::function<void(ReglagesJpeg&)> regle;
        const char* entiere;    // the whole photo's refusal, "" when framed
        bool sans_fin_encadree; // without its end marker alone
    };
    const std::vector<Codage> codages = {
        {"huffman", [](ReglagesJpeg&) {}, "", true},
        {"separes", [&](ReglagesJpeg& r) { r.balayages = separes; }, "", true},
        // One scan of all three: the decoder gives each its own component.
        {"ids-entrelaces",
         [](ReglagesJpeg& r) {
             r.identifiants = {1, 1, 2};
         },
         "", true},
        // Each scan goes to the first component: the colour scans fill it again.
        {"ids-partages",
         [&](ReglagesJpeg& r)
         {
             r.balayages = separes;
             r.identifiants = {1, 1, 1};
         },
         "Corrupt JPEG data: premature end of data segment", false},
        {"arith", [](ReglagesJpeg& r) { r.arithmetique = true; }, "", false},
        {"arith-progressive", [](ReglagesJpeg& r) { r.arithmetique = r.progressif = true; }, "",
         false},
        {"arith-redemarrages",
         [](ReglagesJpeg& r)
         {
             r.arithmetique = true;
             r.redemarrage = 7;
         },
         "", false},
        {"arith-separes",
         [&](ReglagesJpeg& r)
         {
             r.arithmetique = true;
             r.balayages = separes;
         },
         "", false},
    };
    // Whole, without the end marker, cut inside the last scan's data (as
    // silently as the arithmetic decoder allows), cut just past the first
    // scan's header, and the first scan alone.
    std::deque<std::string> noms; // the cases' names, where they stay
    for (const Codage& c : codages)
    {
        ReglagesJpeg r;
        c.regle(r);
        const std::string o = imagestest::EncodeJpeg(r);
        ASSERT_EQ(o.substr(o.size() - 2), "\xFF\xD9") << c.nom;
        const size_t premier = o.find("\xFF\xDA"), second = o.find("\xFF\xDA", premier + 2);
        ASSERT_LT(o.rfind("\xFF\xDA") + 14, o.size() - 42) << c.nom; // a cut inside the data
        const size_t entete = premier + 2 +
                              (static_cast<unsigned char>(o[premier + 2]) << 8 |
                               static_cast<unsigned char>(o[premier + 3]));
        std::vector<std::pair<std::string, std::string>> variantes = {
            {"", o},
            {"-sans-fin", sans_fin(o)},
            {"-coupee", sans_fin(o, 42)},
            {"-apres-entete", o.substr(0, entete)},
        };
        if (second != std::string::npos)
            variantes.push_back({"-premier-balayage", o.substr(0, second)});
        for (const auto& v : variantes)
        {
            noms.push_back(c.nom + v.first + ".jpg");
            imagestest::EcritFichier(t.source / noms.back(), v.second);
            const bool encadree = v.first.empty() ? *c.entiere == '\0'
                                                  : v.first == "-sans-fin" && c.sans_fin_encadree;
            // A refused whole photo's complaint comes first once its second scan is read.
            const bool un_balayage = v.first == "-apres-entete" || v.first == "-premier-balayage";
            const std::string refus =
                *c.entiere && !un_balayage ? c.entiere : "Premature end of JPEG file";
            cas.push_back({noms.back().c_str(), encadree ? &attendu_lj : nullptr,
                           encadree ? "" : refus + " `" + noms.back() + "'"});
        }
    }
    for (const Cas& c : cas)
    {
        const std::string message = U(t.e.Encadre(c.nom));
        const std::string sortie = t.destination / (std::string("cadre-") + c.nom);
        if (c.attendu)
        {
            EXPECT_EQ(message, "") << c.nom;
            EXPECT_TRUE(FichierExiste(sortie) && Octets(sortie) == *c.attendu) << c.nom;
            continue;
        }
        EXPECT_EQ(message.substr(0, OUVERTURE.size() + std::strlen(c.nom) + 3),
                  OUVERTURE + c.nom + ":  ")
            << message;
        EXPECT_NE(message.find(c.texte), std::string::npos) << message;
        EXPECT_EQ(message.find(MagickCore::GetClientName()), std::string::npos) << message;
        EXPECT_EQ(message.find("`'"), std::string::npos) << message;
        EXPECT_FALSE(FichierExiste(sortie)) << c.nom;
    }
}

// A warning that says nothing about the pixels (an XMP packet that the
// library's parser rejects, zeros in a baseline scan header's band, another
// JFIF version) never hides a fault: the photo framed alone and without its
// end marker alone, refused when it is also damaged, with the damage's own
// words and nothing written. Other values in the scan header stay refused.
TEST(Variantes, AvertissementSansPerteEtDommage)
{
    using namespace imagestest;
    Essai t;
    Reglages(t.e, {2}, wxColour(200, 30, 30));
    ReglagesJpeg r;
    r.redemarrage = 8;
    const std::string photo = EncodeJpeg(r);
    const std::string historique = PaquetXmp(HISTORIQUE_PHOTOSHOP);
    const std::map<std::string, std::string> sans_perte = {
        {"historique", AvecSegment(photo, 0xE1, CorpsXmp(historique))},
        {"bloc-retouche", AvecSegment(photo, 0xED, CorpsPhotoshop(PaquetXmp(RETOUCHE_LIGHTROOM)))},
        {"xmp-coupe", AvecSegment(photo, 0xE1, CorpsXmp(historique.substr(0, 150)))},
        {"bande-nulle", AvecBande(photo, 0, 0, 0)},
        {"jfif-2", AvecVersionJfif(photo, 2, 1)},
    };
    // Each damage, on the scan's data, and the words it is refused with.
    struct Dommage
    {
        const char* nom;
        std::function<std::string(const std::string&, size_t, size_t)> fait;
        const char* texte;
    };
    const std::vector<Dommage> dommages = {
        {"coupee", [](const std::string& o, size_t milieu, size_t) { return o.substr(0, milieu); },
         "Premature end of JPEG file"},
        {"huffman",
         // Twelve bytes of ones, stuffed: no code is that long.
         [](const std::string& o, size_t milieu, size_t)
         {
             std::string uns;
             for (int i = 0; i < 6; ++i)
                 uns += std::string("\xFF\0", 2);
             return o.substr(0, milieu) + uns + o.substr(milieu + uns.size());
         },
         "Corrupt JPEG data: bad Huffman code"},
        {"segment",
         [](const std::string& o, size_t milieu, size_t)
         { return o.substr(0, milieu) + "\xFF\xD9"; },
         "Corrupt JPEG data: premature end of data segment"},
        // The sixth restart marker, RST5, lost.
        {"redemarrage",
         [](const std::string& o, size_t, size_t rst5)
         { return o.substr(0, rst5) + o.substr(rst5 + 2); },
         "Corrupt JPEG data: found marker 0xd6 instead of RST5"},
    };
    struct Cas
    {
        std::string nom;
        std::string attendu; // the output, or "" when refused
        std::string texte;   // found in the refusal
    };
    std::vector<Cas> cas;
    for (const auto& v : sans_perte)
    {
        const std::string& o = v.second;
        const size_t donnees = o.find("\xFF\xDA") + 2 + 14, fin = o.size() - 2;
        const size_t rst5 = o.find("\xFF\xD5", donnees);
        ASSERT_LT(donnees, rst5);
        ASSERT_LT(rst5, fin);
        EcritFichier(t.source / (v.first + ".jpg"), o);
        ASSERT_EQ(U(t.e.Encadre(W(v.first + ".jpg"))), "") << v.first;
        const std::string encadree = Octets(t.destination / ("cadre-" + v.first + ".jpg"));
        cas.push_back({v.first + "-sans-fin.jpg", encadree, ""});
        EcritFichier(t.source / cas.back().nom, o.substr(0, fin));
        for (const Dommage& d : dommages)
        {
            cas.push_back({v.first + "-" + d.nom + ".jpg", "", d.texte});
            EcritFichier(t.source / cas.back().nom, d.fait(o, donnees + (fin - donnees) / 2, rst5));
        }
    }
    for (const auto& [nom, octets] :
         {std::pair<std::string, std::string>{"bande-5", AvecBande(photo, 0, 5, 0)},
          {"approximation", AvecBande(photo, 0, 0, 1)},
          {"arithmetique", AvecBande(EncodeJpeg(
                                         []
                                         {
                                             ReglagesJpeg a;
                                             a.arithmetique = true;
                                             return a;
                                         }()),
                                     0, 0, 0)}})
    {
        cas.push_back({nom + ".jpg", "", "Invalid SOS parameters for sequential JPEG"});
        EcritFichier(t.source / cas.back().nom, octets);
    }
    for (const Cas& c : cas)
    {
        const std::string message = U(t.e.Encadre(W(c.nom)));
        const std::string sortie = t.destination / ("cadre-" + c.nom);
        if (!c.attendu.empty())
        {
            EXPECT_EQ(message, "") << c.nom;
            EXPECT_TRUE(FichierExiste(sortie) && Octets(sortie) == c.attendu) << c.nom;
            continue;
        }
        EXPECT_EQ(message.substr(0, OUVERTURE.size() + c.nom.size() + 3), OUVERTURE + c.nom + ":  ")
            << message;
        EXPECT_NE(message.find(c.texte + " `" + c.nom + "'"), std::string::npos) << message;
        // Never the harmless warning's words in place of the damage's.
        for (const char* anodin : {"ParseError", "CorruptImageProfile", "Invalid SOS", "JFIF"})
        {
            if (c.texte.find(anodin) == std::string::npos)
            {
                EXPECT_EQ(message.find(anodin), std::string::npos) << message;
            }
        }
        EXPECT_FALSE(FichierExiste(sortie)) << c.nom;
    }
}

// The stream's end is found from its markers, a byte at a time as well as at
// once, past a thumbnail's end marker inside a segment, in baseline and
// progressive photos; what follows it is not the photo's.
TEST(Variantes, LongueurDuFluxJpeg)
{
    RepertoireTemporaire d;
    Magick::Image vignette = Bruitee(40, 30);
    vignette.magick("JPEG");
    Magick::Blob octets_vignette;
    vignette.write(&octets_vignette);
    const std::string v(static_cast<const char*>(octets_vignette.data()), octets_vignette.length());
    struct Cas
    {
        const char* nom;
        Magick::InterlaceType entrelacement;
        bool vignette;
    };
    for (const Cas& c : {Cas{"base", Magick::NoInterlace, false},
                         Cas{"progressive", Magick::PlaneInterlace, false},
                         Cas{"vignette", Magick::NoInterlace, true}})
    {
        Magick::Image image = Bruitee(120, 90);
        image.interlaceType(c.entrelacement);
        imagestest::EcritImage(image, d / "p.jpg");
        std::string jpeg = Octets(d / "p.jpg");
        if (c.vignette) // an application segment holding a whole JPEG
        {
            const size_t l = v.size() + 2;
            jpeg =
                jpeg.substr(0, 2) + "\xFF\xE5" + char(l >> 8) + char(l & 0xFF) + v + jpeg.substr(2);
        }
        const std::string avec_suite = jpeg + "\xFF\xD8\xFF\xD9 suite";
        const auto* p = reinterpret_cast<const unsigned char*>(avec_suite.data());
        moteur::FinDuFlux tout;
        EXPECT_EQ(moteur::LongueurJpeg(p, avec_suite.size(), tout), jpeg.size()) << c.nom;
        moteur::FinDuFlux pas_a_pas;
        size_t longueur = 0, n = 3;
        for (; n <= avec_suite.size() && longueur == 0; ++n)
            longueur = moteur::LongueurJpeg(p, n, pas_a_pas);
        EXPECT_EQ(longueur, jpeg.size()) << c.nom;
        EXPECT_EQ(n - 1, jpeg.size()) << c.nom; // found as soon as it is there
        moteur::FinDuFlux coupe;
        EXPECT_EQ(moteur::LongueurJpeg(p, jpeg.size() - 1, coupe), 0u) << c.nom;
    }
}

// Data after the photo's end marker (a phone's video) is not read: the photo
// frames as it does alone, and a 2 GB file holding a small photo takes the
// memory of the photo, not of the file.
TEST(Variantes, DonneesApresLaPhoto)
{
    Essai t;
    Magick::Image image = Bruitee(640, 480);
    image.interlaceType(Magick::PlaneInterlace);
    imagestest::EcritImage(image, t.source / "seule.jpg");
    const std::string seule = Octets(t.source / "seule.jpg");
    std::string suite(1 << 20, '\0');
    std::mt19937 alea(14);
    for (char& c : suite)
        c = static_cast<char>(alea());
    imagestest::EcritFichier(t.source / "suivie.jpg", seule + suite);
    Reglages(t.e, {2}, wxColour(0, 0, 0), "Signé", wxColour(255, 255, 255));
    ASSERT_EQ(t.e.Encadre("seule.jpg"), "");
    ASSERT_EQ(t.e.Encadre("suivie.jpg"), "");
    const std::string attendu = Octets(t.destination / "cadre-seule.jpg");
    EXPECT_TRUE(Octets(t.destination / "cadre-suivie.jpg") == attendu);

    // Framed in a process of its own, to measure its memory.
    imagestest::EcritFichier(t.source / "enorme.jpg", seule);
    ASSERT_EQ(truncate((t.source / "enorme.jpg").c_str(), off_t(2) << 30), 0);
    const std::vector<std::string> arguments = {
        "--cadre", "2",          "0,0,0",       "--signature", "Signé",
        "10",      "Bas-Droite", "255,255,255", "--sortie",    t.destination.Chemin(),
        "cadre-",  "100",        "0",           "--",          t.source / "enorme.jpg"};
    const lancementtest::Resultat r =
        lancementtest::Lance(ENCADRE_PHOTOS, arguments, lancementtest::Environnement({}));
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_TRUE(Octets(t.destination / "cadre-enorme.jpg") == attendu);
    // The same photo without the 2 GB after it: the file's size costs nothing.
    std::vector<std::string> arguments_seule = arguments;
    arguments_seule.back() = t.source / "seule.jpg";
    const lancementtest::Resultat seule_seulement =
        lancementtest::Lance(ENCADRE_PHOTOS, arguments_seule, lancementtest::Environnement({}));
    EXPECT_EQ(seule_seulement.code, 0) << seule_seulement.erreurs;
    // Read whole, the file would take its 2 GiB more: the bound lies halfway,
    // far from what the machine and the sanitizer's allocator change.
    EXPECT_LT(r.memoire_max_ko, seule_seulement.memoire_max_ko + (1 << 20))
        << "pic de mémoire en Kio";
}

// A photo within the limits alone but not framed (12649 × 12649, just under
// 160 megapixels, with three 1.5 % frames) is refused from its header, before
// its 1.25 GB are decoded, with the memory of a small photo; unframed, it is
// framed.
TEST(Variantes, TropGrandeUneFoisEncadree)
{
    Essai t; // the library started with the program's limits
    {
        Magick::Image grande(Magick::Geometry(12649, 12649), Magick::Color(30000, 30000, 30000));
        grande.type(Magick::GrayscaleType);
        grande.quality(10);
        imagestest::EcritImage(grande, t.source / "grande.jpg");
    }
    // A child's peak memory starts from this process's memory at the fork.
    moteur::RendsLeTas();
    const std::string trois_cadres = "0,0,0";
    std::vector<std::string> cadres;
    for (int i = 0; i < 3; ++i)
        cadres.insert(cadres.end(), {"--cadre", "1.5", trois_cadres});
    auto lance = [&](std::vector<std::string> arguments, const std::string& grand_cote,
                     const std::string& photo = "grande.jpg")
    {
        arguments.insert(arguments.end(), {"--sortie", t.destination.Chemin(), "cadre-", "90",
                                           grand_cote, "--", t.source / photo});
        return lancementtest::Lance(ENCADRE_PHOTOS, arguments, lancementtest::Environnement({}));
    };
    // Decoded, the photo would take 1.25 GB more than a small one: the bound
    // lies halfway.
    imagestest::EcritImage(Bruitee(96, 64), t.source / "petite.jpg");
    const lancementtest::Resultat petite = lance(cadres, "0", "petite.jpg");
    ASSERT_EQ(petite.code, 0) << petite.erreurs;
    const long borne = petite.memoire_max_ko + 600 * 1024;

    const lancementtest::Resultat refusee = lance(cadres, "0");
    EXPECT_EQ(refusee.code, 1);
    EXPECT_EQ(refusee.erreurs, "encadre_photos: " + OUVERTURE +
                                   "grande.jpg:  image trop grande: 12649 × 12649 pixels, "
                                   "13783 × 13783 avec les cadres (au plus 32000 pixels de "
                                   "côté et 160 mégapixels)\n");
    EXPECT_LT(refusee.memoire_max_ko, borne) << "pic de mémoire en Kio";
    EXPECT_FALSE(FichierExiste(t.destination / "cadre-grande.jpg"));

    // Scaled beyond the limits: refused from the header as well.
    const lancementtest::Resultat agrandie = lance({}, "40000");
    EXPECT_EQ(agrandie.code, 1);
    EXPECT_NE(agrandie.erreurs.find("image trop grande: 12649 × 12649 pixels, 40000 × 40000 une "
                                    "fois redimensionnée (au plus"),
              std::string::npos)
        << agrandie.erreurs;
    EXPECT_LT(agrandie.memoire_max_ko, borne) << "pic de mémoire en Kio";

    const lancementtest::Resultat seule = lance({}, "0");
    ASSERT_EQ(seule.code, 0) << seule.erreurs;
    Magick::Image ecrite;
    ecrite.ping(t.destination / "cadre-grande.jpg");
    EXPECT_EQ(ecrite.columns(), 12649u);
}

// A header declaring a size past the limits is read as the decoder reads it,
// past the bytes it skips before the frame header: refused from it alone,
// framed, scaled or not, with the memory of the small photo it holds.
TEST(Variantes, TropGrandeDerriereDesOctetsSautes)
{
    Essai t;
    imagestest::EcritImage(Bruitee(96, 64), t.source / "petite.jpg");
    const std::string petite = Octets(t.source / "petite.jpg");
    // The small photo's bytes, its frame header declaring `largeur` × `hauteur`.
    auto declare = [&petite](unsigned largeur, unsigned hauteur)
    {
        std::string o = petite;
        const size_t i = o.find("\xFF\xC0");
        o[i + 5] = static_cast<char>(hauteur >> 8);
        o[i + 6] = static_cast<char>(hauteur & 0xFF);
        o[i + 7] = static_cast<char>(largeur >> 8);
        o[i + 8] = static_cast<char>(largeur & 0xFF);
        return o;
    };
    // What the decoder skips before the frame header, with a warning.
    const std::map<std::string, std::function<std::string(const std::string&)>> sautes = {
        {"propre", [](const std::string& o) { return o; }},
        {"zero", [](const std::string& o) { return InsereAvant(o, 0xDB, std::string(1, '\0')); }},
        {"ff00",
         [](const std::string& o) { return InsereAvant(o, 0xDB, std::string("\xFF\0", 2)); }},
        {"lettres", [](const std::string& o) { return InsereAvant(o, 0xC0, "abc"); }},
        {"app0-nulle",
         [](const std::string& o)
         {
             std::string m = o;
             const size_t i = m.find("\xFF\xE0");
             m[i + 2] = m[i + 3] = '\0';
             return m;
         }},
    };
    struct Cas
    {
        const char* saut;
        unsigned largeur, hauteur;
        std::vector<std::string> cadres;
        const char* cote; // the scaled long side, "0" unscaled
        std::string depassement;
    };
    const std::vector<std::string> cadre_5 = {"--cadre", "5", "200,10,10"},
                                   cadre_3 = {"--cadre", "3", "0,0,0"};
    const std::vector<Cas> cas = {
        {"propre", 30000, 5000, cadre_5, "0", ", 33000 × 8000 avec les cadres"},
        {"zero", 30000, 5000, cadre_5, "0", ", 33000 × 8000 avec les cadres"},
        {"ff00", 30000, 5000, cadre_5, "0", ", 33000 × 8000 avec les cadres"},
        {"lettres", 40000, 100, {}, "0", ""},
        {"app0-nulle", 20000, 10000, {}, "0", ""},
        {"zero", 12000, 12000, cadre_3, "0", ", 12720 × 12720 avec les cadres"},
        {"app0-nulle", 12000, 12000, {}, "40000", ", 40000 × 40000 une fois redimensionnée"},
    };
    const std::string limites = " (au plus 32000 pixels de côté et 160 mégapixels)";
    moteur::RendsLeTas();
    const lancementtest::Resultat seule = lancementtest::Lance(
        ENCADRE_PHOTOS,
        {"--sortie", t.destination.Chemin(), "cadre-", "90", "0", "--", t.source / "petite.jpg"},
        lancementtest::Environnement({}));
    ASSERT_EQ(seule.code, 0) << seule.erreurs;
    // Decoded, the smallest of these photos (144 megapixels) would take 1.15 GB
    // more than the small one: the bound lies halfway.
    const long borne = seule.memoire_max_ko + 550 * 1024;
    for (const Cas& c : cas)
    {
        const std::string nom = std::string(c.saut) + "-" + std::to_string(c.largeur) + "x" +
                                std::to_string(c.hauteur) + "-" + c.cote + ".jpg";
        imagestest::EcritFichier(t.source / nom, sautes.at(c.saut)(declare(c.largeur, c.hauteur)));
        std::vector<std::string> arguments = c.cadres;
        arguments.insert(arguments.end(), {"--sortie", t.destination.Chemin(), "cadre-", "90",
                                           c.cote, "--", t.source / nom});
        const lancementtest::Resultat r =
            lancementtest::Lance(ENCADRE_PHOTOS, arguments, lancementtest::Environnement({}));
        EXPECT_EQ(r.code, 1) << nom;
        EXPECT_EQ(r.erreurs, "encadre_photos: " + OUVERTURE + nom + ":  image trop grande: " +
                                 std::to_string(c.largeur) + " × " + std::to_string(c.hauteur) +
                                 " pixels" + c.depassement + limites + "\n");
        EXPECT_FALSE(FichierExiste(t.destination / ("cadre-" + nom))) << nom;
        EXPECT_LT(r.memoire_max_ko, borne) << nom << ", pic en Kio";
    }
}
