// Photo variants that cameras, scanners and phones write: a grey photo with
// a Gray colour profile, bytes skipped before a marker, a photo cut short, a
// photo too large once framed, a file much larger than its photo.
#include "Lancement.h"
#include "MoteurTest.h"
#include "moteur/Fichiers.h"
#include "moteur/Tas.h"

#include <unistd.h>

#include <cstring>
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

// A grey photo with a Gray profile: written in colour, the profile goes (a
// colour-managed viewer would read the colour pixels as grey); still grey,
// it keeps its profile byte for byte. A colour photo keeps its RGB profile.
TEST(Variantes, ProfilGrisSelonLesComposantesEcrites)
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

    struct Cas
    {
        const char* nom;
        wxColour cadre;
        std::string signature;
        wxColour encre;
        int composantes;
        const std::string* profil; // the profile written, or none
    };
    const std::vector<Cas> cas = {
        {"grise.jpg", wxColour(200, 30, 30), "", wxColour(0, 0, 0), 3, nullptr},
        {"grise.jpg", wxColour(0, 0, 0), "", wxColour(0, 0, 0), 1, &gris},
        {"grise.jpg", wxColour(128, 128, 128), "WWW", wxColour(255, 255, 255), 1, &gris},
        {"grise.jpg", wxColour(255, 255, 255), "WWW", wxColour(30, 30, 220), 3, nullptr},
        {"couleur.jpg", wxColour(200, 30, 30), "WWW", wxColour(0, 0, 0), 3, &rvb},
    };
    for (const Cas& c : cas)
    {
        Reglages(t.e, {5}, c.cadre, c.signature, c.encre);
        ASSERT_EQ(t.e.Encadre(c.nom), "") << c.nom;
        const std::string ecrit = Octets(t.destination / (std::string("cadre-") + c.nom));
        EXPECT_EQ(Composantes(ecrit), c.composantes) << c.nom << " " << c.cadre.GetAsString();
        Magick::Image lue;
        lue.read(Magick::Blob(ecrit.data(), ecrit.size()));
        const Magick::Blob profil = lue.iccColorProfile();
        if (c.profil)
            EXPECT_EQ(std::string(static_cast<const char*>(profil.data()), profil.length()),
                      *c.profil)
                << c.nom << " " << c.cadre.GetAsString();
        else
            EXPECT_EQ(profil.length(), 0u) << c.nom << " " << c.cadre.GetAsString();
        // The frame keeps its colour.
        const imagestest::Rgb8 p = imagestest::Pixel(lue, 2, 75);
        EXPECT_TRUE(imagestest::Proche(p, c.cadre.Red(), c.cadre.Green(), c.cadre.Blue(), 12))
            << c.nom << " " << p.r << "," << p.g << "," << p.b;
    }
}

// Bytes skipped before a marker (some cameras write them) leave the photo
// whole: framed as the clean photo is. A photo cut short is refused, with the
// library's words naming it, not the program.
TEST(Variantes, OctetsEnTropEtPhotoCoupee)
{
    Essai t;
    imagestest::EcritImage(Bruitee(300, 200), t.source / "propre.jpg");
    const std::string propre = Octets(t.source / "propre.jpg");
    const std::string ajout(16, '\x5a');
    const std::string avant_fin = propre.substr(0, propre.size() - 2) + ajout + "\xFF\xD9";
    const std::string avant_donnees = InsereAvant(propre, 0xDA, ajout);
    ASSERT_NE(avant_donnees, propre);
    imagestest::EcritFichier(t.source / "avant-fin.jpg", avant_fin);
    imagestest::EcritFichier(t.source / "avant-donnees.jpg", avant_donnees);
    imagestest::EcritFichier(t.source / "coupee.jpg", propre.substr(0, propre.size() / 2));
    imagestest::EcritFichier(t.source / "en-trop-et-coupee.jpg",
                             avant_donnees.substr(0, avant_donnees.size() / 2));
    imagestest::EcritFichier(t.source / "sans-donnees.jpg",
                             propre.substr(0, propre.find("\xFF\xDA") + 14));
    // Cut inside a Huffman table: the header alone fails.
    imagestest::EcritFichier(t.source / "entete-coupee.jpg",
                             propre.substr(0, propre.find("\xFF\xC4") + 10));
    Reglages(t.e, {2, 1}, wxColour(20, 20, 20), "Signé", wxColour(250, 250, 250));
    ASSERT_EQ(t.e.Encadre("propre.jpg"), "");
    const std::string attendu = Octets(t.destination / "cadre-propre.jpg");

    struct Cas
    {
        const char* nom;
        std::string texte; // "" when framed, else found in the message
    };
    const std::vector<Cas> cas = {
        {"avant-fin.jpg", ""},
        {"avant-donnees.jpg", ""},
        {"coupee.jpg", "Premature end of JPEG file `coupee.jpg'"},
        {"en-trop-et-coupee.jpg", "Premature end of JPEG file `en-trop-et-coupee.jpg'"},
        {"sans-donnees.jpg", "`sans-donnees.jpg'"},
        {"entete-coupee.jpg", "`entete-coupee.jpg'"},
    };
    for (const Cas& c : cas)
    {
        const std::string message = U(t.e.Encadre(c.nom));
        const std::string sortie = t.destination / (std::string("cadre-") + c.nom);
        if (c.texte.empty())
        {
            EXPECT_EQ(message, "") << c.nom;
            EXPECT_TRUE(FichierExiste(sortie) && Octets(sortie) == attendu) << c.nom;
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
    EXPECT_LT(r.memoire_max_ko, seule_seulement.memoire_max_ko + 16 * 1024)
        << "pic de mémoire en Kio";
#ifndef __SANITIZE_ADDRESS__
    // The sanitizer's own memory would count too.
    EXPECT_LT(r.memoire_max_ko, 100 * 1024) << "pic de mémoire en Kio";
#endif
}

// A photo within the limits alone but not framed (12649 × 12649, just under
// 160 megapixels, with three 1.5 % frames) is refused from its header, before
// its 1.25 GB are decoded; unframed, it is framed.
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
    auto lance = [&](std::vector<std::string> arguments, const std::string& grand_cote)
    {
        arguments.insert(arguments.end(), {"--sortie", t.destination.Chemin(), "cadre-", "90",
                                           grand_cote, "--", t.source / "grande.jpg"});
        return lancementtest::Lance(ENCADRE_PHOTOS, arguments, lancementtest::Environnement({}));
    };
    const lancementtest::Resultat refusee = lance(cadres, "0");
    EXPECT_EQ(refusee.code, 1);
    EXPECT_EQ(refusee.erreurs, "encadre_photos: " + OUVERTURE +
                                   "grande.jpg:  image trop grande: 12649 × 12649 pixels, "
                                   "13783 × 13783 avec les cadres (au plus 32000 pixels de "
                                   "côté et 160 mégapixels)\n");
    EXPECT_LT(refusee.memoire_max_ko, 300 * 1024) << "pic de mémoire en Kio";
    EXPECT_FALSE(FichierExiste(t.destination / "cadre-grande.jpg"));

    // Scaled beyond the limits: refused from the header as well.
    const lancementtest::Resultat agrandie = lance({}, "40000");
    EXPECT_EQ(agrandie.code, 1);
    EXPECT_NE(agrandie.erreurs.find("image trop grande: 12649 × 12649 pixels, 40000 × 40000 une "
                                    "fois redimensionnée (au plus"),
              std::string::npos)
        << agrandie.erreurs;
    EXPECT_LT(agrandie.memoire_max_ko, 300 * 1024) << "pic de mémoire en Kio";

    const lancementtest::Resultat seule = lance({}, "0");
    ASSERT_EQ(seule.code, 0) << seule.erreurs;
    Magick::Image ecrite;
    ecrite.ping(t.destination / "cadre-grande.jpg");
    EXPECT_EQ(ecrite.columns(), 12649u);
}
