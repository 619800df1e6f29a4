// Dominant colour: the mean of the most frequent 5 % of the distinct colours.
#include "MoteurTest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <random>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

using moteurtest::Composantes;
using moteurtest::Dominante;
using moteurtest::ImageDeComptes;
using moteurtest::ImageDePixels;
using moteurtest::Rgb16;

namespace
{
// The ordering of colours the dominant colour rests on: luminance first, then
// "any component smaller".
double Luminance(const Magick::Color& c)
{
    return 0.299 * c.redQuantum() + 0.587 * c.greenQuantum() + 0.114 * c.blueQuantum();
}

bool CouleurAvant(const Magick::Color& a, const Magick::Color& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    if (la < lb)
        return true;
    if (la > lb)
        return false;
    return a.redQuantum() < b.redQuantum() || a.greenQuantum() < b.greenQuantum() ||
           a.blueQuantum() < b.blueQuantum();
}

uint64_t Cle(const Magick::Color& c)
{
    return (uint64_t(c.redQuantum()) << 32) | (uint64_t(c.greenQuantum()) << 16) | c.blueQuantum();
}

// Straightforward version: the library's histogram, pairs count first pushed
// to the front of a list, the list's stable sort, the k last entries summed.
Rgb16 DominanteDeReference(const Magick::Image& image)
{
    std::list<std::pair<Magick::Color, unsigned long>> histogram;
    Magick::colorHistogram(&histogram, image);
    std::list<std::pair<unsigned long, Magick::Color>> histogram2;
    for (const auto& e : histogram)
        histogram2.push_front(std::make_pair(e.second, e.first));
    histogram2.sort(
        [](const std::pair<unsigned long, Magick::Color>& a,
           const std::pair<unsigned long, Magick::Color>& b)
        {
            if (a.first != b.first)
                return a.first < b.first;
            return CouleurAvant(a.second, b.second);
        });
    const unsigned int n = static_cast<unsigned int>(histogram2.size());
    unsigned int k = 5 * n / 100;
    if (k == 0)
        k = 1;

    std::vector<std::pair<unsigned long, Magick::Color>> classement(histogram2.rbegin(),
                                                                    histogram2.rend());
    // Colours of equal count and equal luminance have no defined order; where
    // such a group straddles the k-th place the engine takes the larger packed
    // (red, green, blue) first.
    if (k < n && classement[k - 1].first == classement[k].first &&
        Luminance(classement[k - 1].second) == Luminance(classement[k].second))
    {
        auto egal = [&](const std::pair<unsigned long, Magick::Color>& e)
        {
            return e.first == classement[k].first &&
                   Luminance(e.second) == Luminance(classement[k].second);
        };
        size_t debut = k - 1;
        while (debut > 0 && egal(classement[debut - 1]))
            --debut;
        size_t fin = k;
        while (fin < n && egal(classement[fin]))
            ++fin;
        std::sort(classement.begin() + debut, classement.begin() + fin,
                  [](const auto& a, const auto& b) { return Cle(a.second) > Cle(b.second); });
    }

    uint64_t rouge = 0, vert = 0, bleu = 0;
    for (unsigned int i = 0; i < k; ++i)
    {
        rouge += classement[i].second.redQuantum();
        vert += classement[i].second.greenQuantum();
        bleu += classement[i].second.blueQuantum();
    }
    return Rgb16{unsigned(rouge / k), unsigned(vert / k), unsigned(bleu / k)};
}

Rgb16 Moyenne(const std::vector<Rgb16>& couleurs)
{
    uint64_t r = 0, g = 0, b = 0;
    for (const Rgb16& c : couleurs)
    {
        r += c.r;
        g += c.g;
        b += c.b;
    }
    const uint64_t n = couleurs.size();
    return Rgb16{unsigned(r / n), unsigned(g / n), unsigned(b / n)};
}

// n distinct, dark colours (none brighter than the ones the cases single out).
std::vector<std::pair<Rgb16, unsigned>> Remplissage(unsigned n, unsigned nombre)
{
    std::vector<std::pair<Rgb16, unsigned>> comptes;
    for (unsigned i = 0; i < n; ++i)
        comptes.push_back({Rgb16{i * 10, 100 + i * 3, 50}, nombre});
    return comptes;
}
} // namespace

TEST(Dominante, CentCouleursMoyenneDesCinqPlusFrequentes)
{
    std::vector<std::pair<Rgb16, unsigned>> comptes;
    std::vector<Rgb16> cinq;
    for (unsigned i = 0; i < 100; ++i)
    {
        const Rgb16 c{i * 600, 65535 - i * 600, (i * 137 * 257) % 65536};
        comptes.push_back({c, i + 1});
        if (i >= 95)
            cinq.push_back(c);
    }
    EXPECT_EQ(Dominante(ImageDeComptes(comptes)), Moyenne(cinq));
}

TEST(Dominante, NombreDeCouleursEtK)
{
    struct Cas
    {
        unsigned distinctes;
        std::vector<Rgb16> attendues; // the k most frequent
    };
    const Rgb16 a{60000, 1000, 2000}, b{3000, 40000, 5000};
    const std::vector<Cas> cas = {
        {20, {a}}, {39, {a}}, {40, {a, b}}, {59, {a, b}}, {60, {a, b, Rgb16{0, 0, 65535}}},
    };
    for (const Cas& c : cas)
    {
        auto comptes = Remplissage(c.distinctes - 3, 2);
        comptes.push_back({a, 50});
        comptes.push_back({b, 40});
        comptes.push_back({Rgb16{0, 0, 65535}, 30});
        std::vector<Rgb16> attendues = c.attendues;
        EXPECT_EQ(Dominante(ImageDeComptes(comptes)), Moyenne(attendues))
            << c.distinctes << " couleurs";
    }
}

TEST(Dominante, ExempleKDeux)
{
    auto comptes = Remplissage(38, 1);
    comptes.push_back({Rgb16{65535, 0, 0}, 9});
    comptes.push_back({Rgb16{0, 0, 65535}, 8});
    EXPECT_EQ(Dominante(ImageDeComptes(comptes)), (Rgb16{32767, 0, 32767}));
}

TEST(Dominante, EgaliteAuPremierRangLaPlusClaire)
{
    const Rgb16 sombre{10000, 10000, 10000}, claire{20000, 20000, 20000};
    for (bool claire_d_abord : {true, false})
    {
        auto comptes = Remplissage(18, 1);
        comptes.insert(claire_d_abord ? comptes.begin() : comptes.end(), {claire, 5});
        comptes.insert(claire_d_abord ? comptes.end() : comptes.begin(), {sombre, 5});
        EXPECT_EQ(Dominante(ImageDeComptes(comptes)), claire);
    }
}

TEST(Dominante, EgaliteAuKiemeRangLesPlusClairesPrises)
{
    // 60 colours, k = 3: one clear winner, then four colours tied for the last
    // two places; the two brighter ones are taken.
    const Rgb16 premiere{1000, 2000, 3000};
    const std::vector<Rgb16> ex_aequo = {
        {30000, 0, 0}, {0, 30000, 0}, {0, 0, 30000}, {20000, 20000, 20000}};
    auto comptes = Remplissage(55, 1);
    comptes.push_back({premiere, 9});
    for (const Rgb16& c : ex_aequo)
        comptes.push_back({c, 4});
    // Luminances: 8970, 17610, 3420, 20000: the last two are the brighter.
    const Rgb16 attendue = Moyenne({premiere, Rgb16{0, 30000, 0}, Rgb16{20000, 20000, 20000}});
    Magick::Image image = ImageDeComptes(comptes);
    EXPECT_EQ(Dominante(image), attendue);
    EXPECT_EQ(DominanteDeReference(image), attendue);
}

TEST(Dominante, ImageUnieSaPropreCouleur)
{
    Magick::Image unie(Magick::Geometry(40, 30), Magick::Color(12345, 23456, 34567));
    EXPECT_EQ(Dominante(unie), (Rgb16{12345, 23456, 34567}));
}

TEST(Dominante, MoinsDeVingtCouleursLaPlusFrequente)
{
    auto comptes = Remplissage(5, 3);
    comptes.push_back({Rgb16{100, 200, 300}, 7});
    EXPECT_EQ(Dominante(ImageDeComptes(comptes)), (Rgb16{100, 200, 300}));
}

TEST(Dominante, SommesAuDelaDe32Bits)
{
    // 1200 x 1200 pixels, all of distinct light colours: k = 72 000, and
    // k x 65535 passes 2^32.
    const size_t cote = 1200;
    std::vector<Rgb16> px(cote * cote);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = Rgb16{unsigned((0xC0 + i % 64) * 257), unsigned((0xC0 + i / 64 % 64) * 257),
                      unsigned((0xC0 + i / 4096 % 64) * 256 + i / 262144)};
    Magick::Image image = ImageDePixels(cote, cote, px);
    const Rgb16 resultat = Dominante(image);
    EXPECT_GT(resultat.r, 57000u);
    EXPECT_GT(resultat.g, 57000u);
    EXPECT_GT(resultat.b, 57000u);
    EXPECT_EQ(resultat, DominanteDeReference(image));
}

// Computed once for the photo being framed, afresh for the next one.
TEST(Dominante, UneParPhotoEncadree)
{
    moteurtest::Essai t;
    t.Source("rouge.jpg", 200, 100, 250, 0, 0);
    t.Source("bleue.jpg", 200, 100, 0, 0, 250);
    ASSERT_TRUE(t.e.SetPourcentagesCadres({5, 5}));
    t.e.SetCouleursCadres({wxColour(0, 0, 0), wxColour(0, 0, 0)});
    t.e.SetCouleursAutoCadres({true, true});
    for (const auto& [nom, r, b] : std::vector<std::tuple<std::string, int, int>>{
             {"rouge.jpg", 250, 0}, {"bleue.jpg", 0, 250}, {"rouge.jpg", 250, 0}})
    {
        ASSERT_EQ(t.e.Encadre(moteurtest::W(nom)), "") << nom;
        const Magick::Image ecrite = imagestest::LitImage(t.destination / ("cadre-" + nom));
        EXPECT_TRUE(imagestest::Proche(imagestest::Pixel(ecrite, 2, 50), r, 0, b)) << nom;
        EXPECT_TRUE(imagestest::Proche(imagestest::Pixel(ecrite, 12, 50), r, 0, b)) << nom;
    }
}

// The engine's own counting against the library's histogram.
TEST(Dominante, CommeLaReferenceSurDesImagesVariees)
{
    std::mt19937 alea(42);
    std::vector<std::pair<std::string, Magick::Image>> images;

    {
        // Arbitrary 16-bit values with many repeats.
        std::vector<Rgb16> px(300 * 200);
        std::uniform_int_distribution<unsigned> d(0, 400);
        for (Rgb16& c : px)
            c = Rgb16{d(alea) * 163, d(alea) * 97, d(alea) * 13};
        images.emplace_back("16 bits", ImageDePixels(300, 200, px));
    }
    {
        // A JPEG with gradients and noise, read back.
        std::vector<Rgb16> px(640 * 480);
        std::normal_distribution<double> bruit(0, 2000);
        for (size_t y = 0; y < 480; ++y)
            for (size_t x = 0; x < 640; ++x)
            {
                auto borne = [](double v) { return unsigned(std::clamp(v, 0.0, 65535.0)); };
                px[y * 640 + x] = Rgb16{borne(x * 100 + bruit(alea)), borne(y * 130 + bruit(alea)),
                                        borne(30000 + bruit(alea))};
            }
        imagestest::RepertoireTemporaire rep;
        imagestest::EcritImage(ImageDePixels(640, 480, px), rep / "bruit.jpg");
        images.emplace_back("jpeg", imagestest::LitImage(rep / "bruit.jpg"));

        Magick::Image gris = ImageDePixels(640, 480, px);
        gris.type(Magick::GrayscaleType);
        imagestest::EcritImage(gris, rep / "gris.jpg");
        images.emplace_back("jpeg gris", imagestest::LitImage(rep / "gris.jpg"));
    }
    {
        // 8-bit colours but for the very last pixel: counted the long way.
        std::vector<Rgb16> px(200 * 150);
        std::uniform_int_distribution<unsigned> d(0, 40);
        for (Rgb16& c : px)
            c = Rgb16{d(alea) * 257 * 6, d(alea) * 257 * 3, d(alea) * 257};
        images.emplace_back("8 bits", ImageDePixels(200, 150, px));
        px.back() = Rgb16{1000, 2000, 3001};
        images.emplace_back("presque 8 bits", ImageDePixels(200, 150, px));
    }
    {
        // With transparency: the library's histogram tells colours apart by
        // their opacity too.
        Magick::Image transparente(Magick::Geometry(64, 64), Magick::Color(1000, 2000, 3000));
        transparente.matte(true);
        for (int i = 0; i < 64; ++i)
            transparente.pixelColor(i, i, Magick::Color(i * 1000, 500, 65535 - i * 1000, i * 512));
        transparente.pixelColor(1, 0, Magick::Color(1000, 2000, 3000, 20000));
        images.emplace_back("alpha", transparente);
    }

    const char* photos[] = {
        "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg",
        "/usr/share/backgrounds/mate/nature/Dune.jpg",
        "/usr/share/backgrounds/mate/nature/Wood.jpg",
        "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg",
    };
    bool photos_presentes = false;
    for (const char* photo : photos)
        if (std::filesystem::exists(photo))
        {
            images.emplace_back(photo, imagestest::LitImage(photo));
            photos_presentes = true;
        }

    for (const auto& [nom, image] : images)
        EXPECT_EQ(Dominante(image), DominanteDeReference(image)) << nom;

    if (!photos_presentes)
        GTEST_SKIP() << "mate-backgrounds absent: photographies non comparées";
}

TEST(Dominante, RegleDesExAequoDeMemeLuminance)
{
    // Two colours of equal count and equal luminance, tied for the one place
    // (k = 1): the library's order leaves them unordered; the engine takes the
    // larger packed (red, green, blue).
    Rgb16 rouge{0, 0, 0}, verte{0, 0, 0};
    for (unsigned t = 1; t * 587 < 65536 && rouge.r == 0; ++t)
    {
        const Magick::Color r(t * 587, 0, 0), v(0, t * 299, 0);
        if (Luminance(r) == Luminance(v))
        {
            rouge = Composantes(r);
            verte = Composantes(v);
        }
    }
    ASSERT_NE(rouge.r, 0u);
    for (bool rouge_d_abord : {true, false})
    {
        auto comptes = Remplissage(20, 1);
        comptes.insert(rouge_d_abord ? comptes.begin() : comptes.end(), {rouge, 5});
        comptes.insert(rouge_d_abord ? comptes.end() : comptes.begin(), {verte, 5});
        EXPECT_EQ(Dominante(ImageDeComptes(comptes)), rouge);
    }
}

// The counting threads cannot all be started (no address space left for their
// stacks): the colour is the same, counted on the threads that could start,
// and the program goes on. Run in a fresh process, where the limit is set.
TEST(Dominante, FilsImpossiblesADemarrerMemeResultat)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limit impossible under AddressSanitizer";
#else
    cpu_set_t coeurs;
    if (sched_getaffinity(0, sizeof coeurs, &coeurs) != 0 || CPU_COUNT(&coeurs) < 2)
        GTEST_SKIP() << "one core: the colours are counted on the calling thread";
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto essai = []
    {
        // 8-bit colours over enough pixels for several counting threads.
        const size_t cote = 700;
        std::vector<Rgb16> px(cote * cote);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = Rgb16{unsigned(i % 97 * 257), unsigned(i % 89 * 257), unsigned(i % 7 * 257)};
        Magick::Image image = ImageDePixels(cote, cote, px);
        image.getConstPixels(0, 0, cote, cote);
        Encadreur e; // the library started and bounded as for a run

        // Threads get 8 MiB stacks whatever the user's stack limit (unlimited
        // gives 2 MiB, which the room below would hold).
        pthread_attr_t pile;
        pthread_attr_init(&pile);
        pthread_attr_setstacksize(&pile, 8u << 20);
        if (pthread_setattr_default_np(&pile) != 0)
            std::_Exit(3);
        pthread_attr_destroy(&pile);

        // Room for the counting table and a few MiB more: no 8 MiB thread stack.
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        const rlim_t utilise = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        struct rlimit avant;
        getrlimit(RLIMIT_AS, &avant);
        struct rlimit limite = {utilise + (64u << 20) + (4u << 20), avant.rlim_max};
        if (setrlimit(RLIMIT_AS, &limite) != 0)
            std::_Exit(3);
        // With the table taken, no thread can start.
        bool fil_impossible = false;
        void* table = std::calloc(size_t(1) << 24, sizeof(uint32_t));
        try
        {
            std::thread([] {}).join();
        }
        catch (const std::system_error&)
        {
            fil_impossible = table != nullptr;
        }
        std::free(table);
        const Rgb16 limitee = Dominante(image);
        setrlimit(RLIMIT_AS, &avant);
        const Rgb16 libre = Dominante(image);
        std::fprintf(stderr, "fil impossible %d, même couleur %d\n", fil_impossible,
                     limitee == libre);
        std::_Exit(limitee == libre ? 0 : 1);
    };
    EXPECT_EXIT(essai(), testing::ExitedWithCode(0), "fil impossible 1, même couleur 1");
#endif
}
