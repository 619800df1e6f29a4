// Engine settings: defaults, setters, accepted and refused values, texts, as
// the framed files show them.
#include "Lancement.h"
#include "MoteurTest.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

using imagestest::LitImage;
using imagestest::Pixel;
using imagestest::Proche;
using moteurtest::Encre;
using moteurtest::Essai;
using moteurtest::Octets;
using moteurtest::W;

namespace
{
// The bytes an engine writes for a grey photo, 1000 × 800 unless said,
// once `regle` has set it up.
template <class F> std::string Ecrit(F regle, unsigned largeur = 1000, unsigned hauteur = 800)
{
    Essai t;
    t.Source("p.jpg", largeur, hauteur);
    regle(t.e);
    // EXPECT rather than ASSERT because the ASSERT macros can only return from a void function; if
    // framing fails, the failure is reported and the function still goes on to read whatever bytes
    // the destination holds.
    EXPECT_EQ(t.e.Encadre("p.jpg"), "");
    return Octets(t.destination / "cadre-p.jpg");
}
} // namespace

// An engine given only its directories frames a 300 × 200 grey photo unchanged. A signature set on
// its own must then give the same bytes as one set with explicit black, 2 %, "Bas-Droite", which
// shows that those are the defaults.
TEST(Reglages, ValeursInitiales)
{
    Essai t;
    t.Source("p.jpg", 300, 200);
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    // No frame, no signature, no scaling, quality 100, prefix "cadre-".
    EXPECT_EQ(t.Ecrits(), (std::set<std::string>{"cadre-p.jpg"}));
    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_EQ(ecrite.columns(), 300u);
    EXPECT_EQ(ecrite.rows(), 200u);
    EXPECT_EQ(ecrite.quality(), 100u);
    // Encre with the photo's grey as background and the whole image as its area gives an empty box
    // when no pixel departs from that grey, that is, when nothing was drawn.
    EXPECT_TRUE(Encre(ecrite, 128, 128, 128, 0, 0, 300, 200).Vide());

    // The signature: black, 2 % of the long side, bottom right.
    t.e.SetSignature("Sg");
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    ecrite = LitImage(t.destination / "cadre-p.jpg");
    const moteurtest::Boite encre = Encre(ecrite, 128, 128, 128, 0, 0, 300, 200);
    ASSERT_FALSE(encre.Vide());
    // Both corners past the middle of 300 × 200: the ink lies only in the bottom-right quarter.
    EXPECT_GT(encre.x0, 150);
    EXPECT_GT(encre.y0, 100);
    // 2 % of the long side of 300 is 6 pixels, so the ink cannot be taller than that.
    EXPECT_LE(encre.y1 - encre.y0 + 1, 6);
    // The wide tolerance of 200 allows for anti-aliased edges; the centre of the box only has to
    // be dark, not pure black.
    EXPECT_TRUE(
        Proche(Pixel(ecrite, (encre.x0 + encre.x1) / 2, (encre.y0 + encre.y1) / 2), 0, 0, 0, 200));
    // Byte equality works because each Ecrit call builds a new Essai from the same grey source, so
    // only the settings can make the output differ.
    EXPECT_TRUE(Octets(t.destination / "cadre-p.jpg") ==
                Ecrit(
                    [](Encadreur& e)
                    {
                        e.SetSignature("Sg");
                        e.SetCouleurSignature(wxColour(0, 0, 0));
                        e.SetPourcentageFonteSignature(2);
                        e.SetPositionSignature("Bas-Droite");
                    },
                    300, 200));
}

// The frames' widths (a fraction of the long side, 1000 pixels) after
// accepted and refused lists: a refused list keeps the values before the
// refused one.
TEST(Reglages, PourcentagesCadres)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Cas
    {
        std::vector<double> pourcentages;
        bool accepte;
        size_t bord; // pixels added on each side
    };
    // The engine starts with {5, 6, 7, 8} in each case. The border is the sum of the accepted
    // widths, each a percentage of 1000. For example, {1.5, 120, 2} keeps only 1.5, giving 15; {1,
    // 2, 1} gives 10 + 20 + 10 = 40; {0, 100} gives 1000. A list refused at its first value leaves
    // no frame, so the earlier four never survive.
    const std::vector<Cas> cas = {
        {{1.5, 120, 2}, false, 15}, {{}, true, 0},
        {{0, 100}, true, 1000},     {{1, 2, 1}, true, 40},
        {{-0.1}, false, 0},         {{3, 100.1}, false, 30},
        {{nan, 1}, false, 0},       {{0.1, std::numeric_limits<double>::infinity()}, false, 1},
        {{0.29}, true, 2}, // 1000 × 0.0029 is 2.9
    };
    for (const Cas& c : cas)
    {
        Essai t;
        t.Source("p.jpg", 1000, 800);
        t.e.SetPourcentagesCadres({5, 6, 7, 8});
        t.e.SetCouleursCadres(std::vector<wxColour>(4, wxColour(0, 0, 0)));
        t.e.SetCouleursAutoCadres(std::vector<bool>(4, false));
        // Set once the four earlier frames exist, so a refused list visibly drops them rather than
        // keeping them.
        EXPECT_EQ(t.e.SetPourcentagesCadres(c.pourcentages), c.accepte);
        ASSERT_EQ(t.e.Encadre("p.jpg"), "");
        Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
        // Each frame adds its width on both sides, hence twice the border on each dimension.
        EXPECT_EQ(ecrite.columns(), 1000 + 2 * c.bord);
        EXPECT_EQ(ecrite.rows(), 800 + 2 * c.bord);
    }
}

// A refused size keeps the one before; an accepted one replaces it.
TEST(Reglages, PourcentageFonteSignature)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Cas
    {
        double valeur;
        bool accepte;
        double apres;
    };
    auto signe = [](double pourcentage)
    {
        return [pourcentage](Encadreur& e)
        {
            e.SetSignature("Sg");
            e.SetCouleurSignature(wxColour(255, 255, 255));
            ASSERT_TRUE(e.SetPourcentageFonteSignature(pourcentage));
        };
    };
    // Output bytes cached by expected size, so each reference image is framed only once across the
    // cases.
    std::map<double, std::string> references;
    // Each case starts from 7 % and then tries the value; a refused value must leave the output
    // identical to a plain 7 %.
    for (const Cas& c : std::vector<Cas>{{100, true, 100},
                                         {3.5, true, 3.5},
                                         {-0.1, false, 7},
                                         {100.1, false, 7},
                                         {nan, false, 7}})
    {
        if (!references.count(c.apres))
            references[c.apres] = Ecrit(signe(c.apres));
        const std::string ecrit = Ecrit(
            [&](Encadreur& e)
            {
                signe(7)(e);
                EXPECT_EQ(e.SetPourcentageFonteSignature(c.valeur), c.accepte) << c.valeur;
            });
        EXPECT_TRUE(ecrit == references[c.apres]) << c.valeur;
    }
    // The size is that fraction of the long side.
    auto hauteur = [&](double pourcentage)
    {
        Essai t;
        t.Source("p.jpg", 1000, 800);
        signe(pourcentage)(t.e);
        EXPECT_EQ(t.e.Encadre("p.jpg"), "");
        const moteurtest::Boite b =
            Encre(LitImage(t.destination / "cadre-p.jpg"), 128, 128, 128, 0, 0, 1000, 800);
        // Height of the signature ink in pixels, 0 when nothing departs from the grey.
        return b.Vide() ? 0 : b.y1 - b.y0 + 1;
    };
    // At 3.5 % of 1000 the font is about 35 pixels, so more than 15 pixels of ink is expected; at
    // 7 % the height should be about double, within 6 pixels.
    const long h35 = hauteur(3.5), h7 = hauteur(7);
    EXPECT_GT(h35, 15);
    EXPECT_GT(h7, 2 * h35 - 6);
    EXPECT_LT(h7, 2 * h35 + 6);
}

TEST(Reglages, PositionSignature)
{
    struct Cas
    {
        const char* texte;
        bool accepte;
        const char* apres; // starting from "Haut-Droite"
    };
    auto signe = [](const char* coin)
    {
        return [coin](Encadreur& e)
        {
            e.SetSignature("Sg");
            e.SetCouleurSignature(wxColour(255, 255, 255));
            ASSERT_TRUE(e.SetPositionSignature(coin));
        };
    };
    // Two reference outputs; they must differ, or the comparisons below could not tell the corners
    // apart.
    const std::string haut = Ecrit(signe("Haut-Droite")), bas = Ecrit(signe("Bas-Droite"));
    EXPECT_TRUE(haut != bas);
    // Only the exact spellings are accepted: other case, a trailing space or an empty text are
    // refused, and the position stays at "Haut-Droite".
    for (const Cas& c : std::vector<Cas>{{"Haut-Droite", true, "Haut-Droite"},
                                         {"Bas-Droite", true, "Bas-Droite"},
                                         {"haut-droite", false, "Haut-Droite"},
                                         {"bas-droite", false, "Haut-Droite"},
                                         {"Bas-Droite ", false, "Haut-Droite"},
                                         {"", false, "Haut-Droite"}})
    {
        const std::string ecrit = Ecrit(
            [&](Encadreur& e)
            {
                signe("Haut-Droite")(e);
                EXPECT_EQ(e.SetPositionSignature(W(c.texte)), c.accepte) << c.texte;
            });
        EXPECT_TRUE(ecrit == (std::string(c.apres) == "Haut-Droite" ? haut : bas)) << c.texte;
    }
}

// A refused quality gives 100, not the one before.
TEST(Reglages, QualiteEnregistrement)
{
    struct Cas
    {
        int valeur;
        bool accepte;
        size_t qualite;
    };
    for (const Cas& c : std::vector<Cas>{{1, true, 1},
                                         {100, true, 100},
                                         {57, true, 57},
                                         {0, false, 100},
                                         {101, false, 100},
                                         {-5, false, 100}})
    {
        Essai t;
        t.Source("p.jpg", 300, 200);
        // 42 is set first, so the refused cases show that the quality falls back to 100 and not to
        // 42.
        ASSERT_TRUE(t.e.SetQualiteEnregistrement(42));
        EXPECT_EQ(t.e.SetQualiteEnregistrement(c.valeur), c.accepte) << c.valeur;
        ASSERT_EQ(t.e.Encadre("p.jpg"), "");
        // The quality is read back from the written JPEG; the cases expect it to match the
        // accepted setting exactly.
        EXPECT_EQ(LitImage(t.destination / "cadre-p.jpg").quality(), c.qualite) << c.valeur;
    }
}

// 8-bit colours become the 16-bit colours of the same intensity; a later list
// replaces the earlier one, as do the automatic flags.
TEST(Reglages, Couleurs)
{
    Essai t;
    // The photo is 10,200,30, a colour distinct from every frame colour used here.
    t.Source("p.jpg", 1000, 800, 10, 200, 30);
    // Two frames of 1 % of 1000, 10 pixels each. Column 15 falls in the first listed frame, next
    // to the photo; column 5 falls in the second, outermost frame.
    ASSERT_TRUE(t.e.SetPourcentagesCadres({1, 1}));
    EXPECT_TRUE(t.e.SetCouleursCadres({wxColour(255, 128, 0), wxColour(0, 0, 0)}));
    t.e.SetCouleursAutoCadres({false, false});
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_TRUE(Proche(Pixel(ecrite, 15, 400), 255, 128, 0));
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 400), 0, 0, 0));

    // The new list replaces the earlier colours entirely.
    EXPECT_TRUE(t.e.SetCouleursCadres({wxColour(1, 2, 3), wxColour(250, 250, 250)}));
    EXPECT_TRUE(t.e.SetCouleurSignature(wxColour(0, 128, 255)));
    t.e.SetSignature("Sg");
    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(10));
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    ecrite = LitImage(t.destination / "cadre-p.jpg");
    const imagestest::Rgb8 px = Pixel(ecrite, 15, 400);
    EXPECT_TRUE(Proche(px, 1, 2, 3)) << px.r << " " << px.g << " " << px.b;
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 400), 250, 250, 250));
    // The ink box is searched against the photo's colour inside the two 10-pixel frames, so the
    // frames themselves are not counted as ink.
    const moteurtest::Boite encre = Encre(ecrite, 10, 200, 30, 20, 20, 1000, 800);
    ASSERT_FALSE(encre.Vide());
    bool bleue = false;
    for (long y = encre.y0; y <= encre.y1 && !bleue; ++y)
        for (long x = encre.x0; x <= encre.x1 && !bleue; ++x)
            bleue = Proche(Pixel(ecrite, x, y), 0, 128, 255, 12);
    // Tolerance 12 on a single pixel anywhere in the box: anti-aliasing may leave few pixels at
    // the exact colour.
    EXPECT_TRUE(bleue);

    // An empty signature removes it, so the photo's edge is compared without ink.
    t.e.SetSignature("");
    // The automatic first frame takes the photo's colour, 10,200,30, instead of 1,2,3.
    t.e.SetCouleursAutoCadres({true, false});
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_TRUE(Proche(Pixel(ecrite, 15, 400), 10, 200, 30));
    // The colour found for an automatic frame stays its colour until the
    // colours are set again.
    t.e.SetCouleursAutoCadres({false, true});
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    ecrite = LitImage(t.destination / "cadre-p.jpg");
    // The first frame is no longer automatic, yet it keeps the colour found earlier rather than
    // going back to 1,2,3; the second, now automatic, also takes the photo's colour.
    EXPECT_TRUE(Proche(Pixel(ecrite, 15, 400), 10, 200, 30));
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 400), 10, 200, 30));
    // Setting the colours again clears what was found: the first frame returns to 1,2,3, while the
    // second stays automatic.
    EXPECT_TRUE(t.e.SetCouleursCadres({wxColour(1, 2, 3), wxColour(250, 250, 250)}));
    ASSERT_EQ(t.e.Encadre("p.jpg"), "");
    ecrite = LitImage(t.destination / "cadre-p.jpg");
    EXPECT_TRUE(Proche(Pixel(ecrite, 15, 400), 1, 2, 3));
    EXPECT_TRUE(Proche(Pixel(ecrite, 5, 400), 10, 200, 30));
}

// The long side after scaling; 0 leaves the image as framed.
TEST(Reglages, Redimensionnement)
{
    // A single Essai is shared, so the second pass shows that a size of 0 undoes the earlier
    // scaling on the same engine.
    Essai t;
    t.Source("p.jpg", 1000, 800);
    // 800 on the long side of 1000 × 800 scales by 0.8, giving 800 × 640.
    for (const auto& [taille, largeur, hauteur] :
         std::vector<std::tuple<int, size_t, size_t>>{{800, 800, 640}, {0, 1000, 800}})
    {
        t.e.SetRedimensionnement(taille);
        ASSERT_EQ(t.e.Encadre("p.jpg"), "") << taille;
        Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
        EXPECT_EQ(ecrite.columns(), largeur) << taille;
        EXPECT_EQ(ecrite.rows(), hauteur) << taille;
    }
}

// The framing program of the benchmarks and tests: a value that it or the
// engine refuses ends it with its usage and status 2, nothing written; a long
// side of 0 leaves the photo unscaled.
TEST(Reglages, LigneDeCommande)
{
    Essai t;
    t.Source("p.jpg", 1000, 800);
    struct Cas
    {
        const char *pourcentage, *couleur, *qualite, *cote;
        std::string refus; // "" when framed
        size_t largeur, hauteur;
    };
    // A 1 % frame adds 10 pixels on each side, giving 1020 × 820; a long side of 510 then halves
    // that to 510 × 410. The refused cases cover out-of-range, exponent, negative, fractional, NaN
    // and non-numeric texts.
    for (const Cas& c : std::vector<Cas>{
             {"1", "0,0,0", "90", "0", "", 1020, 820},
             {"1", "0,0,0", "90", "510", "", 510, 410},
             {"1", "0,0,0", "900", "0", "qualité refusée", 0, 0},
             {"1", "0,0,0", "1e10", "0", "qualité refusée", 0, 0},
             {"-1", "0,0,0", "90", "0", "pourcentages des cadres refusés", 0, 0},
             {"1", "300,0,0", "90", "0", "couleur R,V,B attendue", 0, 0},
             {"1", "0,0,0", "90", "-5", "grand côté refusé", 0, 0},
             {"1", "0,0,0", "90", "-0.5", "grand côté refusé", 0, 0},
             {"1", "0,0,0", "90", "1e10", "grand côté refusé", 0, 0},
             {"1", "0,0,0", "90", "nan", "grand côté refusé", 0, 0},
             {"1", "0,0,0", "90", "cinq", "nombre attendu", 0, 0},
         })
    {
        const std::string cas =
            std::string(c.pourcentage) + " " + c.couleur + " " + c.qualite + " " + c.cote;
        // Removed before each run so that a refused case cannot find the file left by an earlier
        // case.
        std::filesystem::remove(t.destination / "cadre-p.jpg");
        // Run with an empty environment, so nothing inherited from the test process can affect the
        // outcome.
        const lancementtest::Resultat r = lancementtest::Lance(
            ENCADRE_PHOTOS,
            {"--cadre", c.pourcentage, c.couleur, "--sortie", t.destination.Chemin(), "cadre-",
             c.qualite, c.cote, "--", t.source / "p.jpg"},
            lancementtest::Environnement({}));
        if (c.refus.empty())
        {
            EXPECT_EQ(r.code, 0) << cas << ": " << r.erreurs;
            ASSERT_TRUE(imagestest::FichierExiste(t.destination / "cadre-p.jpg")) << cas;
            Magick::Image ecrite = LitImage(t.destination / "cadre-p.jpg");
            EXPECT_EQ(ecrite.columns(), c.largeur) << cas;
            EXPECT_EQ(ecrite.rows(), c.hauteur) << cas;
            continue;
        }
        EXPECT_EQ(r.code, 2) << cas;
        // rfind from position 0 returns 0 only when the error output begins with the refusal
        // followed by the usage line.
        EXPECT_EQ(r.erreurs.rfind("encadre_photos: " + c.refus + "\nusage: encadre_photos ", 0), 0u)
            << cas << ": " << r.erreurs;
        EXPECT_TRUE(t.Ecrits().empty()) << cas;
    }
}

// Texts are held as UTF-8 whatever the process locale: the directories and
// the prefix name the files written, the signature is the same drawing.
TEST(Reglages, TextesEnUtf8QuelQueSoitLaLocale)
{
    const std::string signature = "© Lumière d'été — Ærø 2006";
    const std::string prefixe = "été-";
    std::vector<std::string> ecrits;
    // The same steps under a non-UTF-8 locale and a UTF-8 one; both must give identical results.
    for (const char* locale : {"C", "C.UTF-8"})
    {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        EXPECT_EQ(moteur::VersOctets(W(signature)), signature) << locale;
        // The % sign and the brackets must come back literally, with no formatting or pattern
        // applied to the name.
        EXPECT_EQ(moteur::NomVersOctets(W("/tmp/Vacances d'été/%d [1]")),
                  "/tmp/Vacances d'été/%d [1]")
            << locale;
        imagestest::RepertoireTemporaire racine;
        // The accented, apostrophised directory name checks that paths built from the wide strings
        // reach the file system as the same UTF-8 bytes.
        const std::string source = racine / "Vacances d'été", destination = source + "/sortie";
        std::filesystem::create_directories(destination);
        imagestest::EcritJpegUni(source + "/p.jpg", 600, 400, 128, 128, 128);
        Encadreur e;
        e.SetSignature(W(signature));
        e.SetRepertoireSource(W(source));
        e.SetRepertoireDestination(W(destination));
        e.SetPrefixeFichier(W(prefixe));
        ASSERT_EQ(e.Encadre("p.jpg"), "") << locale;
        ecrits.push_back(Octets(destination + "/" + prefixe + "p.jpg"));
        EXPECT_FALSE(ecrits.back().empty()) << locale;
    }
    // The locale is restored so that later tests do not run under C.UTF-8.
    std::setlocale(LC_ALL, "C");
    // Identical bytes mean the signature was drawn the same way under both locales.
    EXPECT_EQ(ecrits[0], ecrits[1]);
}

TEST(Reglages, TexteDeBibliothequeDecodeSansPerte)
{
    using moteur::DepuisOctets;
    EXPECT_EQ(DepuisOctets("caf\xc3\xa9"), wxString::FromUTF8("café"));
    // Not UTF-8: read as Latin-1.
    EXPECT_EQ(DepuisOctets("caf\xe9 `/tmp/\xc9t\xe9.jpg'"),
              wxString::FromUTF8("café `/tmp/Été.jpg'"));
    EXPECT_EQ(DepuisOctets(""), wxString());
}
