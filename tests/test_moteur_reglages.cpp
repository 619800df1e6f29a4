// Engine settings: defaults, setters, accepted and refused values, texts.
#include "test_moteur_support.h"

#include <clocale>
#include <cmath>
#include <limits>

using moteurtest::Composantes;
using moteurtest::Rgb16;

TEST(Reglages, ValeursInitiales)
{
    Encadreur e;
    EXPECT_TRUE(AccesEncadreur::Pourcentages(e).empty());
    EXPECT_TRUE(AccesEncadreur::Couleurs(e).empty());
    EXPECT_TRUE(AccesEncadreur::Auto(e).empty());
    EXPECT_EQ(Composantes(AccesEncadreur::CouleurSignature(e)), (Rgb16{0, 0, 0}));
    EXPECT_DOUBLE_EQ(AccesEncadreur::Fonte(e), 0.02);
    EXPECT_EQ(AccesEncadreur::Position(e), MagickCore::SouthEastGravity);
    EXPECT_EQ(AccesEncadreur::Signature(e), "");
    EXPECT_EQ(AccesEncadreur::Qualite(e), 100);
    EXPECT_EQ(AccesEncadreur::Prefixe(e), "cadre-");
    EXPECT_EQ(AccesEncadreur::Source(e), "");
    EXPECT_EQ(AccesEncadreur::Destination(e), "");
    EXPECT_EQ(AccesEncadreur::Redimensionnement(e), 0);
}

TEST(Reglages, PourcentagesCadres)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Cas
    {
        std::vector<double> pourcentages;
        bool accepte;
        std::vector<double> fractions;
    };
    const std::vector<Cas> cas = {
        {{1.5, 120, 2}, false, {0.015}},
        {{}, true, {}},
        {{0, 100}, true, {0, 1}},
        {{1, 2, 1}, true, {0.01, 0.02, 0.01}},
        {{-0.1}, false, {}},
        {{3, 100.1}, false, {0.03}},
        {{nan, 1}, false, {}},
        {{0.1, std::numeric_limits<double>::infinity()}, false, {0.001}},
    };
    for (const Cas& c : cas)
    {
        Encadreur e;
        e.SetPourcentagesCadres({5, 6, 7, 8});
        EXPECT_EQ(e.SetPourcentagesCadres(c.pourcentages), c.accepte);
        const std::vector<double>& f = AccesEncadreur::Pourcentages(e);
        ASSERT_EQ(f.size(), c.fractions.size());
        for (size_t i = 0; i < f.size(); ++i)
            EXPECT_EQ(f[i], c.fractions[i]); // p / 100 in double precision
    }
}

TEST(Reglages, PourcentageFonteSignature)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Cas
    {
        double valeur;
        bool accepte;
        double fraction;
    };
    for (const Cas& c : std::vector<Cas>{{0, true, 0},
                                         {100, true, 1},
                                         {3.5, true, 0.035},
                                         {-0.1, false, 0.07},
                                         {100.1, false, 0.07},
                                         {nan, false, 0.07}})
    {
        Encadreur e;
        ASSERT_TRUE(e.SetPourcentageFonteSignature(7));
        EXPECT_EQ(e.SetPourcentageFonteSignature(c.valeur), c.accepte) << c.valeur;
        EXPECT_EQ(AccesEncadreur::Fonte(e), c.fraction) << c.valeur;
    }
}

TEST(Reglages, PositionSignature)
{
    struct Cas
    {
        const char* texte;
        bool accepte;
        MagickCore::GravityType apres; // starting from "Haut-Droite"
    };
    for (const Cas& c : std::vector<Cas>{{"Haut-Droite", true, MagickCore::NorthEastGravity},
                                         {"Bas-Droite", true, MagickCore::SouthEastGravity},
                                         {"haut-droite", false, MagickCore::NorthEastGravity},
                                         {"bas-droite", false, MagickCore::NorthEastGravity},
                                         {"Bas-Droite ", false, MagickCore::NorthEastGravity},
                                         {"", false, MagickCore::NorthEastGravity}})
    {
        Encadreur e;
        ASSERT_TRUE(e.SetPositionSignature("Haut-Droite"));
        EXPECT_EQ(e.SetPositionSignature(wxString::FromUTF8(c.texte)), c.accepte) << c.texte;
        EXPECT_EQ(AccesEncadreur::Position(e), c.apres) << c.texte;
    }
}

TEST(Reglages, QualiteEnregistrement)
{
    struct Cas
    {
        int valeur;
        bool accepte;
        int qualite;
    };
    for (const Cas& c : std::vector<Cas>{{1, true, 1},
                                         {100, true, 100},
                                         {57, true, 57},
                                         {0, false, 100},
                                         {101, false, 100},
                                         {-5, false, 100}})
    {
        Encadreur e;
        ASSERT_TRUE(e.SetQualiteEnregistrement(42));
        EXPECT_EQ(e.SetQualiteEnregistrement(c.valeur), c.accepte) << c.valeur;
        EXPECT_EQ(AccesEncadreur::Qualite(e), c.qualite) << c.valeur;
    }
}

TEST(Reglages, Couleurs)
{
    Encadreur e;
    EXPECT_TRUE(e.SetCouleursCadres({wxColour(255, 128, 0), wxColour(0, 0, 0)}));
    ASSERT_EQ(AccesEncadreur::Couleurs(e).size(), 2u);
    EXPECT_EQ(Composantes(AccesEncadreur::Couleurs(e)[0]), (Rgb16{65535, 32896, 0}));
    EXPECT_EQ(Composantes(AccesEncadreur::Couleurs(e)[1]), (Rgb16{0, 0, 0}));
    EXPECT_EQ(AccesEncadreur::Couleurs(e)[0].alphaQuantum(), 0); // opaque

    EXPECT_TRUE(e.SetCouleursCadres({wxColour(1, 2, 3)}));
    ASSERT_EQ(AccesEncadreur::Couleurs(e).size(), 1u);
    EXPECT_EQ(Composantes(AccesEncadreur::Couleurs(e)[0]), (Rgb16{257, 514, 771}));

    EXPECT_TRUE(e.SetCouleurSignature(wxColour(0, 128, 255)));
    EXPECT_EQ(Composantes(AccesEncadreur::CouleurSignature(e)), (Rgb16{0, 32896, 65535}));

    e.SetCouleursAutoCadres({true, false, true});
    EXPECT_EQ(AccesEncadreur::Auto(e), (std::vector<bool>{true, false, true}));
    e.SetCouleursAutoCadres({});
    EXPECT_TRUE(AccesEncadreur::Auto(e).empty());
}

TEST(Reglages, RedimensionnementSansTest)
{
    Encadreur e;
    for (int v : {800, 0, -3})
    {
        e.SetRedimensionnement(v);
        EXPECT_EQ(AccesEncadreur::Redimensionnement(e), v);
    }
}

// Texts are held as UTF-8 whatever the process locale.
TEST(Reglages, TextesEnUtf8QuelQueSoitLaLocale)
{
    const std::string signature = "© Lumière d'été — Ærø 2006";
    const std::string repertoire = "/tmp/Vacances d'été/%d [1]";
    const std::string prefixe = "été-";
    for (const char* locale : {"C", "C.UTF-8"})
    {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        Encadreur e;
        e.SetSignature(wxString::FromUTF8(signature));
        e.SetRepertoireSource(wxString::FromUTF8(repertoire));
        e.SetRepertoireDestination(wxString::FromUTF8(repertoire + "/sortie"));
        e.SetPrefixeFichier(wxString::FromUTF8(prefixe));
        EXPECT_EQ(AccesEncadreur::Signature(e), signature) << locale;
        EXPECT_EQ(AccesEncadreur::Source(e), repertoire) << locale;
        EXPECT_EQ(AccesEncadreur::Destination(e), repertoire + "/sortie") << locale;
        EXPECT_EQ(AccesEncadreur::Prefixe(e), prefixe) << locale;
    }
    std::setlocale(LC_ALL, "C");
}

TEST(Reglages, TexteDeBibliothequeDecodeSansPerte)
{
    using encadreur_texte::DepuisOctets;
    EXPECT_EQ(DepuisOctets("caf\xc3\xa9"), wxString::FromUTF8("café"));
    // Not UTF-8: read as Latin-1.
    EXPECT_EQ(DepuisOctets("caf\xe9 `/tmp/\xc9t\xe9.jpg'"),
              wxString::FromUTF8("café `/tmp/Été.jpg'"));
    EXPECT_EQ(DepuisOctets(""), wxString());
}
