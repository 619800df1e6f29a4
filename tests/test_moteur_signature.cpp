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

// The pixels that the plain annotation changes on a flat `l` × `h` image:
// drawn there, compared with the image before.
Boite EncreReelle(long l, long h, const std::string& texte, int points, long retrait, bool haut)
{
    Magick::Image image(Magick::Geometry(l, h), Magick::Color(0, 0, 0));
    image.fillColor(Magick::Color(65535, 65535, 65535));
    image.fontPointsize(points);
    image.annotate(texte,
                   haut ? Magick::Geometry(l, 0, retrait, retrait, false, true)
                        : Magick::Geometry(l, h, retrait, retrait),
                   haut ? MagickCore::NorthEastGravity : MagickCore::SouthEastGravity);
    return Encre(image, 0, 0, 0, 0, 0, l, h, 0);
}

enum class Genre
{
    Tient,     // the metrics leave the allowance to spare
    Bordure,   // less than the allowance: the ink decides
    TropGrand, // the metrics alone exceed the room
};

// What the text at `points` is for a `l` × `h` framed image, judged by the
// metrics, and whether the plain annotation's ink lies inside the frames.
Genre Juger(const std::string& texte, int points, long l, long h, long total, long d)
{
    const Mesure m = Mesurer(texte, points);
    const double place_l = l - d - total, place_h = h - d - total;
    const double marge = moteur::DebordEncre(points);
    if (m.largeur + marge <= place_l && m.hauteur + marge <= place_h)
        return Genre::Tient;
    if (m.largeur > place_l || m.hauteur > place_h)
        return Genre::TropGrand;
    return Genre::Bordure;
}

bool EncreDedans(const Boite& b, long l, long h, long total)
{
    return b.Vide() || (b.x0 >= total && b.x1 < l - total && b.y0 >= total && b.y1 < h - total);
}

// Whether the text at `points` may be drawn: the metrics with the allowance,
// or, short of it, the plain annotation's ink inside the frames.
bool Admis(const std::string& texte, int points, long l, long h, long total, long d, bool haut)
{
    switch (Juger(texte, points, l, h, total, d))
    {
    case Genre::Tient:
        return true;
    case Genre::TropGrand:
        return false;
    default:
    {
        // Drawn with room around, so that ink off the image shows too.
        const long m = points / 2 + 8;
        Boite b = EncreReelle(l + 2 * m, h + 2 * m, texte, points, d + m, haut);
        if (!b.Vide())
        {
            b.x0 -= m;
            b.x1 -= m;
            b.y0 -= m;
            b.y1 -= m;
        }
        return EncreDedans(b, l, h, total);
    }
    }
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
// without frames, in both corners, and texts sized to come within the
// allowance of the room: the ink lies on the photo, inside the frames; a text
// that fits gives the file of the plain library calls at the size asked, one
// that does not the same framing with the text at the largest size that fits.
TEST(Signature, TableauTextesTaillesPhotos)
{
    const std::string bordure = "© Photographies de la Côte 2026";
    const std::vector<std::string> textes = {
        "Sg", "Tavolin 2026", bordure,
        "ĵ © Photographies de la Côte d'Azur — Lumière d'été sur les îles, Ærø 2026 Ŋ"};
    struct Photo
    {
        unsigned largeur, hauteur;
    };
    struct Cas
    {
        std::string texte;
        double fonte; // %; 0: the size that comes within the allowance
    };
    int reduites = 0, inchangees = 0, bordures = 0, par_la_hauteur = 0, numero = 0;
    for (const Photo photo : {Photo{640, 400}, Photo{400, 640}, Photo{1200, 120}})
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
            long total = 0;
            for (double c : cadres)
            {
                largeurs.push_back(static_cast<int>(cote * c / 100));
                total += largeurs.back();
            }
            const long l = photo.largeur + 2 * total, h = photo.hauteur + 2 * total;
            const long d = static_cast<long>(1.4 * total);
            std::vector<Cas> cas_photo;
            for (const std::string& texte : textes)
                for (double fonte : {2.0, 8.0, 20.0})
                    cas_photo.push_back({texte, fonte});
            cas_photo.push_back({bordure, 0});
            for (const Cas& c : cas_photo)
            {
                // Corners alternating, and swapped from one photo and frame
                // set to the next.
                const bool haut = (numero % 2) != (numero / 13 % 2);
                ++numero;
                int demandee = static_cast<int>(cote * c.fonte / 100);
                double fonte = c.fonte;
                if (c.fonte == 0)
                {
                    // The first size whose metrics leave less than the
                    // allowance, and which the ink fits.
                    demandee = 1;
                    while (Juger(c.texte, demandee, l, h, total, d) == Genre::Tient)
                        ++demandee;
                    while (Juger(c.texte, demandee + 1, l, h, total, d) == Genre::Bordure &&
                           !Admis(c.texte, demandee, l, h, total, d, haut))
                        ++demandee;
                    fonte = (demandee + 0.5) * 100 / cote;
                }
                const std::string cas = std::to_string(photo.largeur) + "x" +
                                        std::to_string(photo.hauteur) + ", " +
                                        std::to_string(cadres.size()) + " cadre(s), \"" + c.texte +
                                        "\" à " + std::to_string(demandee) + " points" +
                                        (haut ? ", Haut-Droite" : ", Bas-Droite");
                t.e.SetSignature(W(c.texte));
                ASSERT_TRUE(t.e.SetPourcentageFonteSignature(fonte));
                ASSERT_TRUE(t.e.SetPositionSignature(haut ? "Haut-Droite" : "Bas-Droite"));
                t.e.SetCouleurSignature(wxColour(255, 255, 255));
                ASSERT_EQ(U(t.e.Encadre("p.jpg")), "") << cas;
                const std::string ecrit = Octets(t.destination / "cadre-p.jpg");

                // The size expected, by the plain library's metrics and ink:
                // the one asked when admitted, else the largest one admitted
                // below it, the next size up not.
                int attendue = demandee;
                if (!Admis(c.texte, demandee, l, h, total, d, haut))
                {
                    int dedans = 1, dehors = demandee;
                    while (dehors - dedans > 1)
                    {
                        const int milieu = (dedans + dehors) / 2;
                        (Admis(c.texte, milieu, l, h, total, d, haut) ? dedans : dehors) = milieu;
                    }
                    attendue = dedans;
                    if (attendue > 1)
                    {
                        EXPECT_FALSE(Admis(c.texte, attendue + 1, l, h, total, d, haut)) << cas;
                    }
                }
                const bool reduite = attendue != demandee;
                const Genre genre = Juger(c.texte, demandee, l, h, total, d);
                reduites += reduite;
                inchangees += !reduite;
                bordures += !reduite && genre == Genre::Bordure;
                par_la_hauteur += reduite && Mesurer(c.texte, demandee).largeur <= l - d - total;
                EXPECT_TRUE(ecrit ==
                            Reference(t.source / "p.jpg", largeurs, c.texte, attendue, haut))
                    << cas << ": taille attendue " << attendue;
                EXPECT_TRUE(EncreDedans(EncreReelle(l, h, c.texte, attendue, d, haut), l, h, total))
                    << cas;

                // The ink written: not empty, on the photo, ending at the inset.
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
                const double place_l = l - d - total, place_h = h - d - total;
                if (reduite && attendue > 1)
                {
                    EXPECT_TRUE(encre.x1 - encre.x0 > 0.85 * place_l ||
                                encre.y1 - encre.y0 > 0.45 * place_h)
                        << cas << ": " << encre.x0 << ".." << encre.x1 << " x " << encre.y0 << ".."
                        << encre.y1;
                }
            }
        }
    }
    // Every kind of case: fitting, within the allowance yet kept, reduced,
    // and too tall for the wide low photo.
    EXPECT_GE(reduites, 20);
    EXPECT_GE(inchangees, 20);
    EXPECT_GE(bordures, 2);
    EXPECT_GE(par_la_hauteur, 4);
}

// Where the ink is expected agrees with where the plain annotation puts it,
// in both corners, at insets and sizes, on and off the image.
TEST(Signature, EncreDuTexte)
{
    struct Cas
    {
        std::string texte;
        int points;
        long l, h, retrait;
    };
    for (const Cas& c : std::vector<Cas>{{"Sg", 12, 200, 100, 0},
                                         {"ĵ Tavolin 2026 Ŋ", 37, 300, 120, 13},
                                         {"© Photographies de la Côte 2026", 51, 1000, 200, 33},
                                         {"Été à Noël ©", 9, 64, 30, 4},
                                         {"ƒ—…", 140, 500, 300, 21}})
        for (bool haut : {false, true})
        {
            Magick::Image image(Magick::Geometry(c.l, c.h), Magick::Color(0, 0, 0));
            image.fontPointsize(c.points);
            const moteur::BoiteEncre prevue = moteur::EncreDuTexte(
                image, c.texte,
                {0, c.retrait, haut ? MagickCore::NorthEastGravity : MagickCore::SouthEastGravity});
            const Boite reelle = EncreReelle(c.l, c.h, c.texte, c.points, c.retrait, haut);
            const std::string cas =
                c.texte + " " + std::to_string(c.points) + (haut ? " haut" : "");
            ASSERT_FALSE(prevue.Vide()) << cas;
            ASSERT_FALSE(reelle.Vide()) << cas;
            // The image clips what passes its edges.
            EXPECT_EQ(std::max(prevue.x0, 0L), reelle.x0) << cas;
            EXPECT_EQ(std::min(prevue.x1, c.l - 1), reelle.x1) << cas;
            EXPECT_EQ(std::max(prevue.y0, 0L), reelle.y0) << cas;
            EXPECT_EQ(std::min(prevue.y1, c.h - 1), reelle.y1) << cas;
        }
}

// The size chosen: the one asked when it fits, else one that fits whose next
// size up does not; 1 when nothing fits; 0 and 1 as they are.
TEST(Signature, TailleQuiTient)
{
    const std::string texte = "© Photographies de la Côte 2026";
    const Mesure a_100 = Mesurer(texte, 100);
    struct Cas
    {
        int points;
        double largeur, hauteur; // the room
        long cadres;
        bool haut;
    };
    for (const Cas& c : std::vector<Cas>{{100, a_100.largeur + 10, 400, 0, false},
                                         {100, a_100.largeur + 1, 400, 7, true},
                                         {100, a_100.largeur - 1, 400, 0, true},
                                         {100, a_100.largeur / 3, 400, 5, false},
                                         {100, 3000, a_100.hauteur / 2, 0, false},
                                         {512, 2000, 1600, 0, true},
                                         {51, 300, 40, 3, false},
                                         {2, 300, 300, 0, false}})
    {
        const long d = static_cast<long>(1.4 * c.cadres);
        const long l = static_cast<long>(c.largeur) + d + c.cadres,
                   h = static_cast<long>(c.hauteur) + d + c.cadres;
        Magick::Image image(Magick::Geometry(l, h), Magick::Color(0, 0, 0));
        const moteur::PlaceSignature place{
            c.cadres, d, c.haut ? MagickCore::NorthEastGravity : MagickCore::SouthEastGravity};
        const int p = moteur::TailleQuiTient(image, texte, c.points, place);
        int attendue = c.points;
        while (attendue > 1 && !Admis(texte, attendue, l, h, c.cadres, d, c.haut))
            --attendue;
        const std::string cas = std::to_string(c.points) + " " + std::to_string(l) + "x" +
                                std::to_string(h) + " " + std::to_string(c.cadres);
        EXPECT_EQ(p, attendue) << cas;
        ASSERT_GE(p, 1);
        ASSERT_LE(p, c.points);
        image.fontPointsize(p);
        EXPECT_TRUE(moteur::TexteTient(image, texte, place)) << cas;
        if (p < c.points)
        {
            image.fontPointsize(p + 1);
            EXPECT_FALSE(moteur::TexteTient(image, texte, place)) << cas;
        }
    }
    Magick::Image image(Magick::Geometry(10, 10), Magick::Color(0, 0, 0));
    const moteur::PlaceSignature sans_place{5, 5, MagickCore::SouthEastGravity};
    const moteur::PlaceSignature negative{30, 30, MagickCore::NorthEastGravity};
    EXPECT_EQ(moteur::TailleQuiTient(image, texte, 100, sans_place), 1);
    EXPECT_EQ(moteur::TailleQuiTient(image, texte, 100, negative), 1);
    EXPECT_EQ(moteur::TailleQuiTient(image, texte, 1, sans_place), 1);
    EXPECT_EQ(moteur::TailleQuiTient(image, texte, 0, sans_place), 0);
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
    for (int points : {3, 20, 51})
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
