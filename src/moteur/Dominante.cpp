#include "moteur/Dominante.h"

#include "moteur/Constantes.h"
#include "moteur/Parallele.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <memory>
#include <new>

namespace moteur
{
namespace
{
// Fibonacci hashing: 2^64 over the golden ratio spreads close keys over the
// whole hash table.
constexpr uint64_t multiplicateur_hachage = 0x9E3779B97F4A7C15ull;
// The hash table starts with 2^16 cases and doubles when half full.
constexpr unsigned bits_hachage_initiaux = 16;

// The direct table: one counter per 24-bit colour, in blocks of 256
// counters, each block marked when a count touches it.
constexpr unsigned bits_table = 24;
constexpr size_t compteurs_table = size_t(1) << bits_table;
constexpr unsigned bits_bloc = 8;
constexpr size_t nombre_blocs = compteurs_table >> bits_bloc;
// An entry packs a counter's place above a run length of 8 bits.
constexpr unsigned bits_longueur = 8;
constexpr size_t longueur_au_plus = (size_t(1) << bits_longueur) - 1;
// Threads: no more than 8, and no more than one per 65536 pixels.
constexpr size_t fils_au_plus = 8;
constexpr size_t pixels_par_fil = 65536;
// A band of rows holds about 2^21 pixels: its entries stay in the caches.
constexpr size_t pixels_par_bande = size_t(1) << 21;

// The image library's luminance of a colour, same expression, same rounding.
inline double Luminance(double rouge, double vert, double bleu)
{
    return 0.299 * rouge + 0.587 * vert + 0.114 * bleu;
}

inline double LuminanceCle(uint64_t cle)
{
    return Luminance(static_cast<double>((cle >> 32) & 0xffff),
                     static_cast<double>((cle >> 16) & 0xffff), static_cast<double>(cle & 0xffff));
}

// Counts the distinct colours with an open-addressing hash table; a run of
// equal pixels costs one comparison per pixel.
class Compteur
{
public:
    Compteur() : bits(bits_hachage_initiaux), cases(size_t(1) << bits, CouleurComptee{vide, 0}) {}

    void Ajoute(uint64_t cle, uint64_t nombre)
    {
        CouleurComptee& c = Case(cle);
        if (c.cle == vide)
        {
            c.cle = cle;
            c.nombre = nombre;
            if (++occupees * 2 > cases.size())
                Agrandit();
        }
        else
            c.nombre += nombre;
    }

    std::vector<CouleurComptee> Couleurs() const
    {
        std::vector<CouleurComptee> resultat;
        resultat.reserve(occupees);
        for (const CouleurComptee& c : cases)
            if (c.cle != vide)
                resultat.push_back(c);
        return resultat;
    }

private:
    static constexpr uint64_t vide = ~uint64_t(0);

    CouleurComptee& Case(uint64_t cle)
    {
        const size_t masque = cases.size() - 1;
        size_t i = static_cast<size_t>((cle * multiplicateur_hachage) >> (64 - bits));
        while (cases[i].cle != vide && cases[i].cle != cle)
            i = (i + 1) & masque;
        return cases[i];
    }

    void Agrandit()
    {
        std::vector<CouleurComptee> anciennes(size_t(1) << (bits + 1), CouleurComptee{vide, 0});
        anciennes.swap(cases);
        ++bits;
        for (const CouleurComptee& c : anciennes)
            if (c.cle != vide)
                Case(c.cle) = c;
    }

    unsigned bits;
    std::vector<CouleurComptee> cases;
    size_t occupees = 0;
};

// A 24-bit colour's place in the counting table: the bits of red, green and
// blue interleaved, so that close colours have close counters.
struct Entrelacement
{
    uint32_t etale[256];
    Entrelacement()
    {
        for (uint32_t v = 0; v < 256; ++v)
        {
            uint32_t e = 0;
            for (unsigned bit = 0; bit < 8; ++bit)
                e |= ((v >> bit) & 1u) << (3 * bit);
            etale[v] = e;
        }
    }
    uint32_t Place(unsigned r, unsigned g, unsigned b) const
    {
        return (etale[r] << 2) | (etale[g] << 1) | etale[b];
    }
    static unsigned Composante(uint32_t place, unsigned decalage)
    {
        unsigned v = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            v |= ((place >> (3 * bit + decalage)) & 1u) << bit;
        return v;
    }
};
const Entrelacement entrelacement;

// One counter per 24-bit colour (at its interleaved place), zero between two
// counts, kept from one photo to the next (fresh zero pages, on huge pages
// where the system has them); the blocks of 256 counters that a count touched.
struct Table8Bits
{
    static constexpr size_t octets = compteurs_table * sizeof(uint32_t);
    uint32_t* comptes = nullptr;
    std::unique_ptr<std::atomic<uint8_t>[]> blocs;
    ~Table8Bits()
    {
        if (comptes)
            munmap(comptes, octets);
    }
};

Table8Bits* TableDuFil()
{
    thread_local Table8Bits table;
    if (!table.comptes)
    {
        void* p = mmap(nullptr, Table8Bits::octets, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        madvise(p, Table8Bits::octets, MADV_HUGEPAGE);
        table.blocs.reset(new (std::nothrow) std::atomic<uint8_t>[nombre_blocs]());
        if (!table.blocs)
        {
            munmap(p, Table8Bits::octets);
            return nullptr;
        }
        table.comptes = static_cast<uint32_t*>(p);
    }
    return &table;
}

// Pixels read from an 8-bit file have every component a multiple of 257: then
// the direct table, filled and emptied by several threads. False as soon as
// one component is not such a multiple.
bool CompteCouleurs8Bits(const Zone& zone, std::vector<CouleurComptee>& resultat)
{
    const size_t total = zone.largeur * zone.hauteur;
    if (total == 0 || total > UINT32_MAX)
        return false;
    Table8Bits* table = TableDuFil();
    if (!table)
        return false;
    uint32_t* comptes = table->comptes;
    std::atomic<uint8_t>* blocs = table->blocs.get();

    const size_t lignes = zone.hauteur;
    const size_t nombre_fils = std::max<size_t>(
        1, std::min<size_t>({NombreDeCoeurs(), fils_au_plus, total / pixels_par_fil + 1, lignes}));
    // A band of rows at a time: each thread turns its rows' runs of equal
    // pixels into (place, length) entries, sorted by the part of the table
    // they fall in; then each thread adds up the entries of its own part,
    // which no other thread writes.
    auto partie = [nombre_fils](uint32_t place)
    { return static_cast<size_t>((uint64_t(place) * nombre_fils) >> bits_table); };
    std::vector<std::vector<uint32_t>> seaux(nombre_fils * nombre_fils);
    std::vector<unsigned> ecarts(nombre_fils, 0);
    const size_t bande = std::max<size_t>(1, pixels_par_bande / zone.largeur);
    for (size_t debut = 0; debut < lignes; debut += bande)
    {
        const size_t fin = std::min(lignes, debut + bande);
        EnParallele(
            nombre_fils,
            [&](size_t f)
            {
                for (size_t q = 0; q < nombre_fils; ++q)
                    seaux[f * nombre_fils + q].clear();
                unsigned e = 0;
                for (size_t y = debut + (fin - debut) * f / nombre_fils;
                     y < debut + (fin - debut) * (f + 1) / nombre_fils; ++y)
                {
                    const Magick::PixelPacket* p = zone.Ligne(y);
                    const size_t n = zone.largeur;
                    size_t x = 0;
                    while (x < n)
                    {
                        const unsigned r = p[x].red, g = p[x].green, b = p[x].blue;
                        e |= (r ^ (r >> 8)) | (g ^ (g >> 8)) | (b ^ (b >> 8));
                        size_t suite = x + 1;
                        while (suite < n && p[suite].red == r && p[suite].green == g &&
                               p[suite].blue == b)
                            ++suite;
                        const uint32_t place = entrelacement.Place(r >> 8, g >> 8, b >> 8);
                        std::vector<uint32_t>& seau = seaux[f * nombre_fils + partie(place)];
                        for (size_t reste = suite - x; reste > 0;)
                        {
                            const size_t l = std::min<size_t>(reste, longueur_au_plus);
                            seau.push_back((place << bits_longueur) | static_cast<uint32_t>(l));
                            reste -= l;
                        }
                        x = suite;
                    }
                }
                ecarts[f] |= e;
            });
        EnParallele(nombre_fils,
                    [&](size_t q)
                    {
                        for (size_t f = 0; f < nombre_fils; ++f)
                            for (uint32_t entree : seaux[f * nombre_fils + q])
                            {
                                const uint32_t place = entree >> bits_longueur;
                                comptes[place] += entree & longueur_au_plus;
                                std::atomic<uint8_t>& bloc = blocs[place >> bits_bloc];
                                if (!bloc.load(std::memory_order_relaxed))
                                    bloc.store(1, std::memory_order_relaxed);
                            }
                    });
    }
    bool huit_bits = true;
    for (unsigned e : ecarts)
        if (e & 0xff)
            huit_bits = false;

    // Emptied in parts of blocks, in colour order, the table left at zero.
    std::vector<std::vector<CouleurComptee>> parties(nombre_fils);
    EnParallele(
        nombre_fils,
        [&](size_t f)
        {
            for (size_t bloc = nombre_blocs * f / nombre_fils;
                 bloc < nombre_blocs * (f + 1) / nombre_fils; ++bloc)
            {
                if (!blocs[bloc].load(std::memory_order_relaxed))
                    continue;
                blocs[bloc].store(0, std::memory_order_relaxed);
                for (uint32_t i = static_cast<uint32_t>(bloc << bits_bloc);
                     i < static_cast<uint32_t>((bloc + 1) << bits_bloc); ++i)
                    if (comptes[i] != 0)
                    {
                        if (huit_bits)
                            parties[f].push_back(CouleurComptee{
                                Cle(Entrelacement::Composante(i, 2) * facteur_8_vers_16_bits,
                                    Entrelacement::Composante(i, 1) * facteur_8_vers_16_bits,
                                    Entrelacement::Composante(i, 0) * facteur_8_vers_16_bits),
                                comptes[i]});
                        comptes[i] = 0;
                    }
            }
        });
    if (!huit_bits)
        return false;
    resultat.clear();
    for (const auto& partie : parties)
        resultat.insert(resultat.end(), partie.begin(), partie.end());
    return true;
}
} // namespace

// The pixels of `image` inside the rectangle, read in place.
Zone ZoneDe(const Magick::Image& image, size_t x, size_t y, size_t largeur, size_t hauteur)
{
    const size_t pas = image.columns();
    const Magick::PixelPacket* p = image.getConstPixels(0, 0, pas, image.rows());
    if (!p)
        throw Magick::ErrorCache("lecture des pixels impossible");
    return Zone{p + y * pas + x, largeur, hauteur, pas};
}

std::vector<CouleurComptee> CompteCouleurs(const Zone& zone)
{
    std::vector<CouleurComptee> couleurs;
    if (CompteCouleurs8Bits(zone, couleurs))
        return couleurs;

    Compteur compteur;
    for (size_t y = 0; y < zone.hauteur; ++y)
    {
        const Magick::PixelPacket* p = zone.Ligne(y);
        size_t x = 0;
        while (x < zone.largeur)
        {
            const uint64_t cle = Cle(p[x].red, p[x].green, p[x].blue);
            size_t fin = x + 1;
            while (fin < zone.largeur && p[fin].red == p[x].red && p[fin].green == p[x].green &&
                   p[fin].blue == p[x].blue)
                ++fin;
            compteur.Ajoute(cle, fin - x);
            x = fin;
        }
    }
    return compteur.Couleurs();
}

// The library's own histogram, for images whose pixels carry more than red,
// green and blue (transparency, CMYK).
std::vector<CouleurComptee> CompteCouleursBibliotheque(const Magick::Image& image)
{
    std::list<std::pair<Magick::Color, unsigned long>> histogramme;
    Magick::colorHistogram(&histogramme, image);
    std::vector<CouleurComptee> resultat;
    resultat.reserve(histogramme.size());
    for (const auto& entree : histogramme)
        resultat.push_back(CouleurComptee{
            Cle(entree.first.redQuantum(), entree.first.greenQuantum(), entree.first.blueQuantum()),
            entree.second});
    return resultat;
}

// Rank order: highest count first; at equal count the brighter colour first;
// at equal count and luminance (where the library's order is undefined) the
// larger packed (red, green, blue) first.
bool AvantDansLeClassement(const CouleurComptee& a, const CouleurComptee& b)
{
    if (a.nombre != b.nombre)
        return a.nombre > b.nombre;
    const double la = LuminanceCle(a.cle);
    const double lb = LuminanceCle(b.cle);
    if (la != lb)
        return la > lb;
    return a.cle > b.cle;
}

Magick::Color CouleurDominante(const Magick::Image& image, size_t x, size_t y, size_t largeur,
                               size_t hauteur)
{
    std::vector<CouleurComptee> couleurs;
    if (!image.matte() && image.colorSpace() != MagickCore::CMYKColorspace)
        couleurs = CompteCouleurs(ZoneDe(image, x, y, largeur, hauteur));
    else if (x == 0 && y == 0 && largeur == image.columns() && hauteur == image.rows())
        couleurs = CompteCouleursBibliotheque(image);
    else
    {
        Magick::Image partie = image;
        partie.crop(
            Magick::Geometry(largeur, hauteur, static_cast<ssize_t>(x), static_cast<ssize_t>(y)));
        couleurs = CompteCouleursBibliotheque(partie);
    }

    const unsigned int n = static_cast<unsigned int>(couleurs.size());
    unsigned int pourcentage = 5 * n / 100;
    if (pourcentage == 0)
        pourcentage = 1; // fewer than 20 colours: the most frequent one
    if (pourcentage > n)
        throw Magick::ErrorCorruptImage("image sans pixel");

    std::nth_element(couleurs.begin(), couleurs.begin() + (pourcentage - 1), couleurs.end(),
                     AvantDansLeClassement);
    uint64_t rouge = 0, vert = 0, bleu = 0;
    for (unsigned int i = 0; i < pourcentage; ++i)
    {
        rouge += (couleurs[i].cle >> 32) & 0xffff;
        vert += (couleurs[i].cle >> 16) & 0xffff;
        bleu += couleurs[i].cle & 0xffff;
    }
    rouge /= pourcentage;
    vert /= pourcentage;
    bleu /= pourcentage;

    return Magick::Color(static_cast<Magick::Quantum>(rouge), static_cast<Magick::Quantum>(vert),
                         static_cast<Magick::Quantum>(bleu));
}
} // namespace moteur
