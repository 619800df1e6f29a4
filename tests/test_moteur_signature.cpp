// The signature's size: drawn as asked where it fits the photo inside the
// frames, else at the largest size that keeps its ink there.
#include "MoteurTest.h"
#include "moteur/Signature.h"

#include <string>
#include <vector>

using imagestest::LitImage;
using moteurtest::Boite;
using moteurtest::Encre;
using moteurtest::Essai;
using moteurtest::Octets;
using moteurtest::U;
using moteurtest::W;

namespace
{
// Background, frames and photo alike, so that ink over a frame shows.
constexpr int gris = 128;
// Ink: clearly off the flat grey, faint edges included.
constexpr int seuil_encre = 30;

struct Mesure
{
    double largeur, hauteur;
};

// The text's advance and ascent-to-descent height at `points`, with the
// library's default font settings, which the engine keeps.
Mesure Mesurer(const std::string& texte, int points)
{
    Magick::Image image(Magick::Geometry(1, 1), Magick::Color(0, 0, 0));
    image.fontPointsize(points);
    Magick::TypeMetric m;
    image.fontTypeMetrics(texte, &m);
    return {m.textWidth(), m.ascent() - m.descent()};
}

bool Tient(const std::string& texte, int points, double largeur, double hauteur)
{
    const Mesure m = Mesurer(texte, points);
    const double marge = moteur::DebordEncre(points);
    return m.largeur + marge <= largeur && m.hauteur + marge <= hauteur;
}

// The size expected: the one asked when it fits, else the first smaller one
// that does, tried one point at a time.
int TailleAttendue(const std::string& texte, int points, double largeur, double hauteur)
{
    if (points <= 1 || Tient(texte, points, largeur, hauteur))
        return points;
    int p = points - 1;
    while (p > 1 && !Tient(texte, p, largeur, hauteur))
        --p;
    return p;
}

// The framing by the library's own operations, signature at `points`: with
// the size asked, the file the engine wrote before any size was reduced.
std::string Reference(const std::string& chemin, const std::vector<int>& cadres,
                      const std::string& texte, int points, bool haut)
{
    Magick::Image image = LitImage(chemin);
    int total = 0;
    for (int t : cadres)
    {
        image.borderColor(Magick::Color(gris * 257, gris * 257, gris * 257));
        image.border(Magick::Geometry(t, t, 0, 0));
        total += t;
    }
    image.fillColor(Magick::Color(65535, 65535, 65535));
    image.fontPointsize(points);
    const ssize_t d = static_cast<ssize_t>(static_cast<size_t>(1.4 * total));
    image.annotate(texte,
                   haut ? Magick::Geometry(image.columns(), 0, d, d, false, true)
                        : Magick::Geometry(image.columns(), image.rows(), d, d),
                   haut ? MagickCore::NorthEastGravity : MagickCore::SouthEastGravity);
    image.quality(100);
    image.magick("JPEG");
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}
} // namespace

// Text lengths × sizes × landscape, portrait and wide low photos × with and
// without frames, in both corners: the ink lies on the photo, inside the
// frames; a text that fits gives today's file, one that does not the same
// framing with the text at the largest size that fits.
TEST(Signature, TableauTextesTaillesPhotos)
{
    const std::vector<std::string> textes = {
        "Sg", "Tavolin 2026", "© Photographies de la Côte 2026",
        "ĵ © Photographies de la Côte d'Azur — Lumière d'été sur les îles, Ærø 2026 Ŋ"};
    struct Photo
    {
        unsigned largeur, hauteur;
    };
    int reduites = 0, inchangees = 0, par_la_hauteur = 0, numero = 0;
    for (const Photo photo : {Photo{2560, 1600}, Photo{1600, 2560}, Photo{3000, 300}})
    {
        Essai t;
        t.Source("p.jpg", photo.largeur, photo.hauteur, gris, gris, gris);
        const double cote = std::max(photo.largeur, photo.hauteur);
        for (const std::vector<double>& cadres : {std::vector<double>{}, {1.5, 0.5}})
        {
            ASSERT_TRUE(t.e.SetPourcentagesCadres(cadres));
            t.e.SetCouleursCadres(std::vector<wxColour>(cadres.size(), wxColour(gris, gris, gris)));
            t.e.SetCouleursAutoCadres(std::vector<bool>(cadres.size(), false));
            std::vector<int> largeurs;
            int total = 0;
            for (double c : cadres)
            {
                largeurs.push_back(static_cast<int>(cote * c / 100));
                total += largeurs.back();
            }
            const long l = photo.largeur + 2 * total, h = photo.hauteur + 2 * total;
            const long d = static_cast<long>(1.4 * total);
            for (const std::string& texte : textes)
                for (double fonte : {2.0, 8.0, 20.0})
                {
                    // Corners alternating, and swapped from one photo and
                    // frame set to the next.
                    const bool haut = (numero % 2) != (numero / 12 % 2);
                    ++numero;
                    const std::string cas =
                        std::to_string(photo.largeur) + "x" + std::to_string(photo.hauteur) + ", " +
                        std::to_string(cadres.size()) + " cadre(s), \"" + texte + "\" à " +
                        std::to_string(fonte) + " %" + (haut ? ", Haut-Droite" : ", Bas-Droite");
                    t.e.SetSignature(W(texte));
                    ASSERT_TRUE(t.e.SetPourcentageFonteSignature(fonte));
                    ASSERT_TRUE(t.e.SetPositionSignature(haut ? "Haut-Droite" : "Bas-Droite"));
                    t.e.SetCouleurSignature(wxColour(255, 255, 255));
                    ASSERT_EQ(U(t.e.Encadre("p.jpg")), "") << cas;
                    const std::string ecrit = Octets(t.destination / "cadre-p.jpg");

                    const int demandee = static_cast<int>(cote * fonte / 100);
                    const double place_l = l - d - total, place_h = h - d - total;
                    const int attendue = TailleAttendue(texte, demandee, place_l, place_h);
                    const bool reduite = attendue != demandee;
                    reduites += reduite;
                    inchangees += !reduite;
                    par_la_hauteur +=
                        reduite &&
                        Mesurer(texte, demandee).largeur + moteur::DebordEncre(demandee) <= place_l;
                    EXPECT_TRUE(ecrit ==
                                Reference(t.source / "p.jpg", largeurs, texte, attendue, haut))
                        << cas << ": taille attendue " << attendue;

                    // The ink: not empty, on the photo, ending at the inset.
                    Magick::Image image;
                    image.read(Magick::Blob(ecrit.data(), ecrit.size()));
                    ASSERT_EQ(long(image.columns()), l) << cas;
                    ASSERT_EQ(long(image.rows()), h) << cas;
                    const Boite encre = Encre(image, gris, gris, gris, 0, 0, l, h, seuil_encre);
                    ASSERT_FALSE(encre.Vide()) << cas;
                    EXPECT_GE(encre.x0, total) << cas;
                    EXPECT_LE(encre.x1, l - d) << cas;
                    if (total == 0)
                    {
                        EXPECT_GT(encre.x0, 0) << cas; // not cut by the left edge
                    }
                    else
                    {
                        EXPECT_GE(encre.y0, total) << cas;
                        EXPECT_LT(encre.y1, h - total) << cas;
                    }
                    // Reduced, the text still takes most of the room it was short of.
                    if (reduite && attendue > 1)
                    {
                        EXPECT_TRUE(encre.x1 - encre.x0 > 0.85 * place_l ||
                                    encre.y1 - encre.y0 > 0.45 * place_h)
                            << cas << ": " << encre.x0 << ".." << encre.x1 << " x " << encre.y0
                            << ".." << encre.y1;
                    }
                }
        }
    }
    // Both kinds of case, and texts too tall for the wide low photo.
    EXPECT_GE(reduites, 20);
    EXPECT_GE(inchangees, 20);
    EXPECT_GE(par_la_hauteur, 4);
}

// The size chosen: the one asked when it fits, else one that fits whose next
// size up does not; 1 when nothing fits; 0 and 1 as they are.
TEST(Signature, TailleQuiTient)
{
    Magick::Image image(Magick::Geometry(10, 10), Magick::Color(0, 0, 0));
    const std::string texte = "© Photographies de la Côte 2026";
    const Mesure a_100 = Mesurer(texte, 100);
    struct Cas
    {
        int points;
        double largeur, hauteur;
    };
    for (const Cas& c : std::vector<Cas>{{100, a_100.largeur + 10, 1000},
                                         {100, a_100.largeur - 1, 1000},
                                         {100, a_100.largeur / 3, 1000},
                                         {100, 10000, a_100.hauteur / 2},
                                         {512, 2000, 1600},
                                         {51, 300, 40},
                                         {2, 3000, 3000}})
    {
        const int p = moteur::TailleQuiTient(image, texte, c.points, c.largeur, c.hauteur);
        EXPECT_EQ(p, TailleAttendue(texte, c.points, c.largeur, c.hauteur))
            << c.points << " " << c.largeur << " " << c.hauteur;
        ASSERT_GE(p, 1);
        ASSERT_LE(p, c.points);
        image.fontPointsize(p);
        EXPECT_TRUE(moteur::TexteTient(image, texte, c.largeur, c.hauteur)) << p;
        if (p < c.points)
        {
            image.fontPointsize(p + 1);
            EXPECT_FALSE(moteur::TexteTient(image, texte, c.largeur, c.hauteur)) << p;
        }
    }
    EXPECT_EQ(moteur::TailleQuiTient(image, texte, 100, 0, 0), 1);
    EXPECT_EQ(moteur::TailleQuiTient(image, texte, 100, -50, 1000), 1);
    EXPECT_EQ(moteur::TailleQuiTient(image, texte, 1, 0, 0), 1);
    EXPECT_EQ(moteur::TailleQuiTient(image, texte, 0, 0, 0), 0);
}

namespace
{
std::string Utf8(unsigned c)
{
    std::string s;
    if (c < 0x80)
        s += char(c);
    else if (c < 0x800)
    {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    }
    else
    {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}
} // namespace

// Every glyph of Latin-1 and Latin Extended-A and a few signs, alone, at
// small and large sizes: its ink passes the advance and the ascent and
// descent lines, where the annotation places them, by no more than the
// allowance kept clear.
TEST(Signature, EncreDansLaMarge)
{
    std::vector<unsigned> caracteres;
    for (unsigned c = 0x21; c < 0x7F; ++c)
        caracteres.push_back(c);
    for (unsigned c = 0xA1; c < 0x180; ++c)
        caracteres.push_back(c);
    for (unsigned c : {0x192u, 0x2014u, 0x2018u, 0x201Cu, 0x2026u, 0x2039u, 0x20ACu, 0x2122u})
        caracteres.push_back(c);
    for (int points : {3, 8, 20, 51, 300})
        for (unsigned c : caracteres)
        {
            const std::string texte = Utf8(c);
            const long l = 13 * points / 10 + 100, h = 16 * points / 10 + 100, d = 40;
            Magick::Image image(Magick::Geometry(l, h), Magick::Color(0, 0, 0));
            image.fillColor(Magick::Color(65535, 65535, 65535));
            image.fontPointsize(points);
            Magick::TypeMetric m;
            image.fontTypeMetrics(texte, &m);
            image.annotate(texte, Magick::Geometry(l, h, d, d), MagickCore::SouthEastGravity);
            const Boite encre = Encre(image, 0, 0, 0, 0, 0, l, h, 0);
            if (encre.Vide())
                continue; // a glyph that the font lacks
            const double marge = moteur::DebordEncre(points);
            const double debut = l - d - m.textWidth(), haut = h - d + m.descent() - m.ascent();
            EXPECT_GE(encre.x0, debut - marge) << texte << " " << points;
            EXPECT_LE(encre.x1 + 1, l - d + marge) << texte << " " << points;
            EXPECT_GE(encre.y0, haut - marge) << texte << " " << points;
            EXPECT_LE(encre.y1 + 1, h - d + marge) << texte << " " << points;
        }
}
