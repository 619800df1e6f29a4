#include "Encadreur.h"

#include <wx/strconv.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace encadreur_texte
{
// Narrow strings handed to the image library are UTF-8, whatever the locale.
std::string VersOctets(const wxString& texte)
{
    const wxScopedCharBuffer octets = texte.utf8_str();
    return std::string(octets.data(), octets.length());
}

// File and directory names get the bytes the toolkit's directory listing and
// dialogs decoded them from; a name that conversion cannot take goes in UTF-8.
std::string NomVersOctets(const wxString& nom)
{
    const wxScopedCharBuffer octets = nom.mb_str(*wxConvFileName);
    if (octets.length() == 0 && !nom.empty())
        return VersOctets(nom);
    return std::string(octets.data(), octets.length());
}

// UTF-8 when valid, otherwise Latin-1, so that no text is lost.
wxString DepuisOctets(const std::string& octets)
{
    if (octets.empty())
        return wxString();
    wxString texte = wxString::FromUTF8(octets.data(), octets.size());
    if (texte.empty())
        texte = wxString(octets.data(), wxConvISO8859_1, octets.size());
    return texte;
}
} // namespace encadreur_texte

namespace
{
using encadreur_texte::DepuisOctets;
using encadreur_texte::NomVersOctets;
using encadreur_texte::VersOctets;

wxString Message(const char* etape, const wxString& nom, const std::string& raison)
{
    return wxString::FromUTF8(etape) + nom + ":  " + DepuisOctets(raison);
}

std::string RaisonSysteme(const char* action, const std::string& chemin, int numero)
{
    return std::string(action) + " le fichier " + chemin + " (" + std::strerror(numero) + ")";
}

void PrepareTas(size_t octets);

// Reads the file at exactly this path into `blob`, keeping its identity for
// the later same-file test. A content that does not begin as a JPEG is
// refused after its first bytes, without reading the rest.
bool LitJpeg(const std::string& chemin, Magick::Blob& blob, struct stat& identite,
             std::string& raison)
{
    // Non-blocking open: a pipe must not stop the worker.
    const int fd = open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        raison = RaisonSysteme("impossible d'ouvrir", chemin, errno);
        return false;
    }
    struct Fermeture
    {
        int fd;
        ~Fermeture() { close(fd); }
    } fermeture{fd};
    if (fstat(fd, &identite) != 0)
    {
        raison = RaisonSysteme("impossible de lire", chemin, errno);
        return false;
    }
    if (!S_ISREG(identite.st_mode))
    {
        raison = "le fichier " + chemin + " n'est pas un fichier ordinaire";
        return false;
    }
    auto lit = [fd](unsigned char* p, size_t n) -> ssize_t
    {
        size_t lus = 0;
        while (lus < n)
        {
            const ssize_t k = read(fd, p + lus, n - lus);
            if (k < 0 && errno == EINTR)
                continue;
            if (k < 0)
                return -1;
            if (k == 0)
                break;
            lus += static_cast<size_t>(k);
        }
        return static_cast<ssize_t>(lus);
    };
    // Every JPEG stream begins with a start-of-image marker and another marker.
    unsigned char debut[3];
    const ssize_t n_debut = lit(debut, sizeof debut);
    if (n_debut < 0)
    {
        raison = RaisonSysteme("impossible de lire", chemin, errno);
        return false;
    }
    if (n_debut < 3 || debut[0] != 0xFF || debut[1] != 0xD8 || debut[2] != 0xFF)
    {
        raison = "le fichier n'est pas une image JPEG";
        return false;
    }
    const size_t taille = std::max<size_t>(3, static_cast<size_t>(identite.st_size));
    PrepareTas(taille);
    std::unique_ptr<unsigned char[]> octets(new unsigned char[taille]);
    std::memcpy(octets.get(), debut, 3);
    const ssize_t n_reste = lit(octets.get() + 3, taille - 3);
    if (n_reste < 0)
    {
        raison = RaisonSysteme("impossible de lire", chemin, errno);
        return false;
    }
    blob.updateNoCopy(octets.release(), 3 + static_cast<size_t>(n_reste),
                      Magick::Blob::NewAllocator);
    return true;
}

// Writes the bytes to a new hidden file beside `chemin`, then renames it over
// `chemin`: an earlier file of that name stays whole until the new one is
// complete, and nothing is left behind on failure. The new file gets the
// permissions of a newly created file (0666 less the umask).
bool EcritOctets(const std::string& chemin, const Magick::Blob& blob, std::string& raison)
{
    static std::atomic<unsigned> compteur{0};
    const std::string repertoire = chemin.substr(0, chemin.rfind('/'));
    std::string temporaire;
    int fd = -1;
    for (int essai = 0; essai < 100 && fd < 0; ++essai)
    {
        char nom[64];
        std::snprintf(nom, sizeof nom, "/.tavolin-%ld-%u.tmp", static_cast<long>(getpid()),
                      compteur.fetch_add(1));
        temporaire = repertoire + nom;
        fd = open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        raison = RaisonSysteme("impossible de créer", chemin, errno);
        return false;
    }
    const char* p = static_cast<const char*>(blob.data());
    size_t reste = blob.length();
    int erreur = 0;
    while (reste > 0)
    {
        const ssize_t n = write(fd, p, reste);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            erreur = n < 0 ? errno : ENOSPC;
            break;
        }
        p += n;
        reste -= static_cast<size_t>(n);
    }
    if (close(fd) != 0 && erreur == 0)
        erreur = errno;
    if (erreur == 0 && rename(temporaire.c_str(), chemin.c_str()) != 0)
        erreur = errno;
    if (erreur != 0)
    {
        unlink(temporaire.c_str());
        raison = RaisonSysteme("impossible d'écrire", chemin, erreur);
        return false;
    }
    return true;
}

using Identite = std::pair<unsigned long long, unsigned long long>;

inline Identite IdentiteDe(const struct stat& s)
{
    return {static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino)};
}

// The image library's luminance of a colour, same expression, same rounding.
inline double Luminance(double rouge, double vert, double bleu)
{
    return 0.299 * rouge + 0.587 * vert + 0.114 * bleu;
}

// One distinct colour: red, green and blue packed 16 bits each, and its count.
struct CouleurComptee
{
    uint64_t cle;
    uint64_t nombre;
};

inline uint64_t Cle(uint64_t r, uint64_t g, uint64_t b)
{
    return (r << 32) | (g << 16) | b;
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
    Compteur() : bits(16), cases(size_t(1) << bits, CouleurComptee{vide, 0}) {}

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
        size_t i = static_cast<size_t>((cle * 0x9E3779B97F4A7C15ull) >> (64 - bits));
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

// A rectangle of pixels in memory: `hauteur` rows of `largeur` pixels, each
// row `pas` pixels after the previous one.
struct Zone
{
    const Magick::PixelPacket* pixels;
    size_t largeur, hauteur, pas;
    const Magick::PixelPacket* Ligne(size_t y) const { return pixels + y * pas; }
};

// The pixels of `image` inside the rectangle, read in place.
Zone ZoneDe(const Magick::Image& image, size_t x, size_t y, size_t largeur, size_t hauteur)
{
    const size_t pas = image.columns();
    const Magick::PixelPacket* p = image.getConstPixels(0, 0, pas, image.rows());
    if (!p)
        throw Magick::ErrorCache("lecture des pixels impossible");
    return Zone{p + y * pas + x, largeur, hauteur, pas};
}

// The cores this process may run on.
unsigned NombreDeCoeurs()
{
    cpu_set_t coeurs;
    if (sched_getaffinity(0, sizeof coeurs, &coeurs) == 0 && CPU_COUNT(&coeurs) > 0)
        return static_cast<unsigned>(CPU_COUNT(&coeurs));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs travail(0) ... travail(parts - 1), on as many threads as could be
// started (the calling thread does part 0 and every part whose thread could
// not start), and waits for them all.
template <class F> void EnParallele(size_t parts, F travail)
{
    std::vector<std::thread> fils;
    fils.reserve(parts);
    size_t demarres = 1;
    try
    {
        for (; demarres < parts; ++demarres)
            fils.emplace_back(travail, demarres);
    }
    catch (const std::system_error&)
    {
    }
    travail(size_t(0));
    for (size_t f = demarres; f < parts; ++f)
        travail(f);
    for (std::thread& t : fils)
        t.join();
}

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
    static constexpr size_t octets = (size_t(1) << 24) * sizeof(uint32_t);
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
        table.blocs.reset(new (std::nothrow) std::atomic<uint8_t>[size_t(1) << 16]());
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
    const size_t nombre_fils =
        std::max<size_t>(1, std::min<size_t>({NombreDeCoeurs(), 8, total / 65536 + 1, lignes}));
    // A band of rows at a time: each thread turns its rows' runs of equal
    // pixels into (place, length) entries, sorted by the part of the table
    // they fall in; then each thread adds up the entries of its own part,
    // which no other thread writes.
    auto partie = [nombre_fils](uint32_t place)
    { return static_cast<size_t>((uint64_t(place) * nombre_fils) >> 24); };
    std::vector<std::vector<uint32_t>> seaux(nombre_fils * nombre_fils);
    std::vector<unsigned> ecarts(nombre_fils, 0);
    const size_t bande = std::max<size_t>(1, (size_t(1) << 21) / zone.largeur);
    for (size_t debut = 0; debut < lignes; debut += bande)
    {
        const size_t fin = std::min(lignes, debut + bande);
        EnParallele(nombre_fils,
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
                                std::vector<uint32_t>& seau =
                                    seaux[f * nombre_fils + partie(place)];
                                for (size_t reste = suite - x; reste > 0;)
                                {
                                    const size_t l = std::min<size_t>(reste, 255);
                                    seau.push_back((place << 8) | static_cast<uint32_t>(l));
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
                                const uint32_t place = entree >> 8;
                                comptes[place] += entree & 0xff;
                                std::atomic<uint8_t>& bloc = blocs[place >> 8];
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
    const size_t nombre_blocs = size_t(1) << 16;
    std::vector<std::vector<CouleurComptee>> parties(nombre_fils);
    EnParallele(nombre_fils,
                [&](size_t f)
                {
                    for (size_t bloc = nombre_blocs * f / nombre_fils;
                         bloc < nombre_blocs * (f + 1) / nombre_fils; ++bloc)
                    {
                        if (!blocs[bloc].load(std::memory_order_relaxed))
                            continue;
                        blocs[bloc].store(0, std::memory_order_relaxed);
                        for (uint32_t i = static_cast<uint32_t>(bloc << 8);
                             i < static_cast<uint32_t>((bloc + 1) << 8); ++i)
                            if (comptes[i] != 0)
                            {
                                if (huit_bits)
                                    parties[f].push_back(
                                        CouleurComptee{Cle(Entrelacement::Composante(i, 2) * 257,
                                                           Entrelacement::Composante(i, 1) * 257,
                                                           Entrelacement::Composante(i, 0) * 257),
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

// A greyscale photograph keeps its type through the library's operations,
// and the JPEG writer would then drop the colours drawn on it.
void GardeLesCouleurs(Magick::Image& image, const Magick::Color& couleur)
{
    if (couleur.redQuantum() == couleur.greenQuantum() &&
        couleur.greenQuantum() == couleur.blueQuantum())
        return;
    // The stored type only: asking Magick++ for it would scan every pixel.
    const Magick::ImageType type = image.constImage()->type;
    if (type == Magick::BilevelType || type == Magick::GrayscaleType ||
        type == Magick::GrayscaleMatteType)
        image.type(image.matte() ? Magick::TrueColorMatteType : Magick::TrueColorType);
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
// EXIF orientations 2 to 8: the pixels are stored otherwise than displayed.
bool ATourner(Magick::OrientationType orientation)
{
    return orientation >= Magick::TopRightOrientation &&
           orientation <= Magick::LeftBottomOrientation;
}

bool EspaceGris(MagickCore::ColorspaceType espace)
{
    return espace == MagickCore::GRAYColorspace || espace == MagickCore::LinearGRAYColorspace ||
           espace == MagickCore::Rec601LumaColorspace || espace == MagickCore::Rec709LumaColorspace;
}

// The colour spaces a photo is framed in as it is: sRGB and greyscale.
bool EspaceGarde(MagickCore::ColorspaceType espace)
{
    return espace == MagickCore::UndefinedColorspace || espace == MagickCore::sRGBColorspace ||
           espace == MagickCore::RGBColorspace || EspaceGris(espace);
}

// Turns the pixels upright as the photo is displayed; the file is then
// written with orientation 1 (top-left).
void MetDebout(Magick::Image& image)
{
    if (ATourner(image.orientation()))
        image.autoOrient();
}

// Photos in another colour space than sRGB (CMYK above all) are brought to
// sRGB, so that the colours drawn and counted are those chosen; greyscale
// photos stay as they are. A CMYK colour profile would no longer describe the
// pixels: it goes.
void VersSrgb(Magick::Image& image)
{
    if (EspaceGarde(image.colorSpace()))
        return;
    image.colorSpace(MagickCore::sRGBColorspace);
    const Magick::Blob profil = image.iccColorProfile();
    if (profil.length() >= 20 &&
        std::memcmp(static_cast<const char*>(profil.data()) + 16, "RGB ", 4) != 0)
        image.profile("ICC", Magick::Blob());
}

// The library's limits, set once for the process before any image is read:
// a photograph's pixels stay in memory, an image of absurd declared size is
// refused before anything is allocated for it.
struct Limites
{
    MagickCore::MagickSizeType cote = 32000;         // pixels, width and height
    MagickCore::MagickSizeType aire = 160000000;     // pixels
    MagickCore::MagickSizeType disque = 1ull << 30;  // bytes of disk cache
    MagickCore::MagickSizeType memoire = 4ull << 30; // bytes, heap and maps
    MagickCore::MagickSizeType fils = 1;

    Limites()
    {
        const long pages = sysconf(_SC_PHYS_PAGES), taille_page = sysconf(_SC_PAGESIZE);
        if (pages > 0 && taille_page > 0)
        {
            const MagickCore::MagickSizeType physique =
                static_cast<MagickCore::MagickSizeType>(pages) *
                static_cast<MagickCore::MagickSizeType>(taille_page);
            memoire = std::min<MagickCore::MagickSizeType>(
                std::max<MagickCore::MagickSizeType>(physique / 2, 2ull << 30), 16ull << 30);
        }
        fils = NombreDeCoeurs();
    }
};

const Limites& LimitesBibliotheque()
{
    static const Limites limites;
    return limites;
}

// The system's policy file may only lower the limits a program sets (Debian's
// caps memory at 256 MiB, area at 128 megapixels): a policy of the program's
// own, with its limits, is read first while the library starts, then removed.
std::string PolitiqueTemporaire(const Limites& l)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavolin-magick-XXXXXX";
    if (!mkdtemp(modele.data()))
        return "";
    auto ligne = [](const char* nom, MagickCore::MagickSizeType valeur)
    {
        return std::string("  <policy domain=\"resource\" name=\"") + nom + "\" value=\"" +
               std::to_string(valeur) + "\"/>\n";
    };
    const std::string politique =
        "<policymap>\n" + ligne("width", l.cote) + ligne("height", l.cote) + ligne("area", l.aire) +
        ligne("memory", l.memoire) + ligne("map", l.memoire) + ligne("disk", l.disque) +
        ligne("thread", l.fils) + "</policymap>\n";
    FILE* f = std::fopen((modele + "/policy.xml").c_str(), "w");
    if (!f)
    {
        rmdir(modele.c_str());
        return "";
    }
    const bool ecrit = std::fputs(politique.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !ecrit)
    {
        unlink((modele + "/policy.xml").c_str());
        rmdir(modele.c_str());
        return "";
    }
    return modele;
}

void PrepareBibliotheque()
{
    static std::once_flag une_fois;
    std::call_once(une_fois,
                   []
                   {
                       const Limites& l = LimitesBibliotheque();
                       const std::string politique = PolitiqueTemporaire(l);
                       const char* ancien = std::getenv("MAGICK_CONFIGURE_PATH");
                       const std::string ancien_chemin = ancien ? ancien : "";
                       if (!politique.empty())
                           setenv("MAGICK_CONFIGURE_PATH",
                                  (politique + (ancien ? ":" + ancien_chemin : "")).c_str(), 1);
                       Magick::InitializeMagick(nullptr);
                       // Policies read before (by another user of the library in
                       // this process) are read again, ours first.
                       MagickCore::PolicyComponentTerminus();
                       MagickCore::PolicyComponentGenesis();
                       // Setting a limit reads the policies: still ours first here.
                       Magick::ResourceLimits::width(l.cote);
                       Magick::ResourceLimits::height(l.cote);
                       Magick::ResourceLimits::area(l.aire);
                       Magick::ResourceLimits::memory(l.memoire);
                       Magick::ResourceLimits::map(l.memoire);
                       Magick::ResourceLimits::disk(l.disque);
                       Magick::ResourceLimits::thread(l.fils);
                       if (!politique.empty())
                       {
                           if (ancien)
                               setenv("MAGICK_CONFIGURE_PATH", ancien_chemin.c_str(), 1);
                           else
                               unsetenv("MAGICK_CONFIGURE_PATH");
                           unlink((politique + "/policy.xml").c_str());
                           rmdir(politique.c_str());
                       }
                   });
}

// The size a JPEG stream declares in its frame header; false when no such
// header comes before the image data.
bool TailleDeclaree(const unsigned char* p, size_t n, size_t& largeur, size_t& hauteur)
{
    size_t i = 2;
    while (i + 4 <= n)
    {
        if (p[i] != 0xFF)
            return false;
        const unsigned char marqueur = p[i + 1];
        if (marqueur == 0xFF)
        {
            ++i; // fill byte
            continue;
        }
        if (marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD8))
        {
            i += 2;
            continue;
        }
        if (marqueur == 0xD9 || marqueur == 0xDA)
            return false;
        const size_t longueur = (static_cast<size_t>(p[i + 2]) << 8) | p[i + 3];
        const bool trame = marqueur >= 0xC0 && marqueur <= 0xCF && marqueur != 0xC4 &&
                           marqueur != 0xC8 && marqueur != 0xCC;
        if (trame && i + 9 <= n)
        {
            hauteur = (static_cast<size_t>(p[i + 5]) << 8) | p[i + 6];
            largeur = (static_cast<size_t>(p[i + 7]) << 8) | p[i + 8];
            return true;
        }
        i += 2 + longueur;
    }
    return false;
}

// An image whose declared size the library would refuse, or push to its
// disk cache, is refused from its header alone, before anything is
// allocated for it.
bool TailleAcceptee(const Magick::Blob& blob, std::string& raison)
{
    size_t largeur = 0, hauteur = 0;
    if (!TailleDeclaree(static_cast<const unsigned char*>(blob.data()), blob.length(), largeur,
                        hauteur))
        return true; // the decoder reports what is wrong
    const Limites& l = LimitesBibliotheque();
    if (largeur <= l.cote && hauteur <= l.cote && largeur * hauteur <= l.aire)
        return true;
    raison = "image trop grande: " + std::to_string(largeur) + " × " + std::to_string(hauteur) +
             " pixels (au plus " + std::to_string(l.cote) + " pixels de côté et " +
             std::to_string(l.aire / 1000000) + " mégapixels)";
    return false;
}

// Throws the library's exception when it reported one (warnings too).
void Verifie(MagickCore::ExceptionInfo* exception)
{
    Magick::throwException(exception, false); // frees it when it throws
    MagickCore::DestroyExceptionInfo(exception);
}

// The photo needs the library's full reading: turned upright, or brought to
// sRGB, after it is read.
bool LectureComplete(const Magick::Image& entete)
{
    return ATourner(entete.orientation()) || !EspaceGarde(entete.colorSpace()) || entete.matte();
}

// The framed image at its final size, `marge` pixels more on every side: the
// attributes of `photo` (as read, or its header alone) as a border gives
// them; pixels not yet set.
Magick::Image Canevas(Magick::Image& photo, size_t marge)
{
    MagickCore::Image* source = photo.image();
    source->ping = MagickCore::MagickFalse; // a header: pixels in memory for the copy
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::Image* image =
        MagickCore::CloneImage(source, source->columns + 2 * marge, source->rows + 2 * marge,
                               MagickCore::MagickTrue, exception);
    if (!image && exception->severity == MagickCore::UndefinedException)
        MagickCore::ThrowMagickException(exception, GetMagickModule(),
                                         MagickCore::ResourceLimitError, "MemoryAllocationFailed",
                                         "`%s'", source->filename);
    Verifie(exception);
    Magick::Image canevas = photo; // the same options
    canevas.replaceImage(image);
    return canevas;
}

// Rows decoded by the library, copied one by one inside the frames.
struct Decodage
{
    MagickCore::Image* canevas;
    size_t marge, largeur, hauteur, ligne;
    bool echec;
};
thread_local Decodage* decodage_en_cours = nullptr;

size_t LigneDecodee(const MagickCore::Image*, const void* pixels, const size_t colonnes)
{
    Decodage& d = *decodage_en_cours;
    if (d.echec || d.ligne >= d.hauteur || colonnes != d.largeur)
    {
        d.echec = true;
        return 0;
    }
    MagickCore::PixelPacket* q = MagickCore::GetAuthenticPixels(
        d.canevas, static_cast<ssize_t>(d.marge), static_cast<ssize_t>(d.marge + d.ligne), colonnes,
        1, &d.canevas->exception);
    if (!q)
    {
        d.echec = true;
        return 0;
    }
    std::memcpy(q, pixels, colonnes * sizeof(MagickCore::PixelPacket));
    if (MagickCore::SyncAuthenticPixels(d.canevas, &d.canevas->exception) ==
        MagickCore::MagickFalse)
    {
        d.echec = true;
        return 0;
    }
    ++d.ligne;
    return colonnes;
}

// Decodes the JPEG straight inside the frames of `canevas`, a row at a time:
// the photo is never held twice.
void DecodeDans(Magick::Image& canevas, const Magick::Image& entete, const Magick::Blob& blob,
                size_t marge)
{
    Decodage d{canevas.image(), marge, entete.columns(), entete.rows(), 0, false};
    MagickCore::ImageInfo* info = MagickCore::CloneImageInfo(entete.constImageInfo());
    MagickCore::SetImageInfoBlob(info, blob.data(), blob.length());
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    // The library counts a whole image's pixels against its memory limit for
    // a stream and never gives them back: handed back here, or every photo
    // read would bring the next ones nearer to the disk cache.
    const MagickCore::MagickSizeType memoire =
        MagickCore::GetMagickResource(MagickCore::MemoryResource);
    decodage_en_cours = &d;
    MagickCore::Image* lue = MagickCore::ReadStream(info, LigneDecodee, exception);
    decodage_en_cours = nullptr;
    const MagickCore::MagickSizeType apres =
        MagickCore::GetMagickResource(MagickCore::MemoryResource);
    if (apres > memoire)
        MagickCore::RelinquishMagickResource(MagickCore::MemoryResource, apres - memoire);
    if (lue)
    {
        // The decoder's warnings stay on the image it returns.
        MagickCore::InheritException(exception, &lue->exception);
        MagickCore::DestroyImageList(lue);
    }
    MagickCore::DestroyImageInfo(info);
    if (exception->severity == MagickCore::UndefinedException && (d.echec || d.ligne != d.hauteur))
    {
        MagickCore::InheritException(exception, &canevas.image()->exception);
        if (exception->severity == MagickCore::UndefinedException)
            MagickCore::ThrowMagickException(exception, GetMagickModule(),
                                             MagickCore::CorruptImageError, "UnableToReadImageData",
                                             "`%s'", "");
    }
    Verifie(exception);
}

// The photo as read, copied inside the frames of `canevas`.
void CopieDans(Magick::Image& canevas, const Magick::Image& photo, size_t marge)
{
    const size_t largeur = photo.columns(), hauteur = photo.rows();
    for (size_t y = 0; y < hauteur; ++y)
    {
        const Magick::PixelPacket* p = photo.getConstPixels(0, static_cast<ssize_t>(y), largeur, 1);
        Magick::PixelPacket* q = canevas.getPixels(static_cast<ssize_t>(marge),
                                                   static_cast<ssize_t>(marge + y), largeur, 1);
        if (!p || !q)
            throw Magick::ErrorCache("copie des pixels impossible");
        std::memcpy(q, p, largeur * sizeof(Magick::PixelPacket));
        canevas.syncPixels();
    }
}

// One frame: the ring `largeur` pixels wide, `depuis` pixels inside the edge.
void PeintCadre(Magick::Image& canevas, size_t depuis, size_t largeur, const Magick::Color& couleur)
{
    if (largeur == 0)
        return;
    const Magick::PixelPacket p = couleur;
    const size_t l = canevas.columns(), h = canevas.rows();
    auto rectangle = [&](size_t x, size_t y, size_t rl, size_t rh)
    {
        if (rl == 0 || rh == 0)
            return;
        Magick::PixelPacket* q =
            canevas.getPixels(static_cast<ssize_t>(x), static_cast<ssize_t>(y), rl, rh);
        if (!q)
            throw Magick::ErrorCache("écriture des pixels impossible");
        std::fill(q, q + rl * rh, p);
        canevas.syncPixels();
    };
    rectangle(depuis, depuis, l - 2 * depuis, largeur);
    rectangle(depuis, h - depuis - largeur, l - 2 * depuis, largeur);
    rectangle(depuis, depuis + largeur, largeur, h - 2 * depuis - 2 * largeur);
    rectangle(l - depuis - largeur, depuis + largeur, largeur, h - 2 * depuis - 2 * largeur);
}

// What a border in this colour does to the image's colour space: a colour
// frame makes a greyscale image colour.
void CouleursDuCadre(Magick::Image& canevas, const Magick::Color& couleur)
{
    canevas.borderColor(couleur);
    const bool gris = couleur.redQuantum() == couleur.greenQuantum() &&
                      couleur.greenQuantum() == couleur.blueQuantum();
    if (!gris && EspaceGris(canevas.constImage()->colorspace))
        MagickCore::SetImageColorspace(canevas.image(), MagickCore::sRGBColorspace);
    GardeLesCouleurs(canevas, couleur);
}

// Pixel buffers of tens or hundreds of megabytes, several per image: served
// from the heap and reused from one image and one output to the next instead
// of being mapped, zero-filled and unmapped each time; given back when an
// engine is destroyed (at the end of a run). The engine runs on a worker
// thread, whose own arena could not keep such blocks: one arena for the
// process, set before any thread starts.
struct GrandsBlocsGardes
{
    GrandsBlocsGardes()
    {
#ifdef __GLIBC__
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, std::numeric_limits<int>::max());
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#endif
    }
} grands_blocs_gardes;

// The large buffers of one photo (the framed image, the encoder's
// coefficients) on huge pages: a few hundred page faults instead of tens or
// hundreds of thousands. The heap is grown to hold them, a piece at a time,
// and kept, as above.
void PrepareTas(size_t octets)
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    const size_t piece = size_t(256) << 20;
    std::vector<void*> blocs;
    uintptr_t debut = UINTPTR_MAX;
    for (size_t fait = 0; fait < octets && octets < (size_t(1) << 34); fait += piece)
    {
        void* bloc = std::malloc(std::min(piece, octets - fait));
        if (!bloc)
            break;
        debut = std::min(debut, reinterpret_cast<uintptr_t>(bloc));
        blocs.push_back(bloc);
    }
    const uintptr_t fin = reinterpret_cast<uintptr_t>(sbrk(0));
    for (auto b = blocs.rbegin(); b != blocs.rend(); ++b)
        std::free(*b);
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    debut &= ~(page - 1);
    if (!blocs.empty() && fin > debut)
        madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_HUGEPAGE);
#else
    (void)octets;
#endif
}
} // namespace

Encadreur::Encadreur()
    : couleur_fonte_signature(0, 0, 0), pourcentage_fonte_signature(0.02),
      position_signature(MagickCore::SouthEastGravity), signature(""), qualite(100),
      prefixe_nom_image_encadree("cadre-"), repertoire_source(""), repertoire_destination(""),
      redimensionnement(0)
{
    PrepareBibliotheque();
}

Encadreur::~Encadreur()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool Encadreur::SetPourcentagesCadres(std::vector<double> pourcentages)
{
    pourcentages_cadres.clear();
    for (double pourcentage : pourcentages)
    {
        double fraction;
        if (!ConversionEnPourcentage(pourcentage, fraction))
            return false;
        pourcentages_cadres.push_back(fraction);
    }
    return true;
}

bool Encadreur::SetCouleursCadres(std::vector<wxColour> couleurs)
{
    couleurs_cadres.clear();
    for (const wxColour& c : couleurs)
        couleurs_cadres.push_back(Magick::Color(c.Red() * 257, c.Green() * 257, c.Blue() * 257));
    return true;
}

void Encadreur::SetCouleursAutoCadres(std::vector<bool> couleursauto)
{
    couleur_auto_cadres = couleursauto;
}

bool Encadreur::SetPourcentageFonteSignature(double pourcentage)
{
    return ConversionEnPourcentage(pourcentage, pourcentage_fonte_signature);
}

bool Encadreur::SetPositionSignature(wxString position)
{
    if (position == wxString::FromUTF8("Haut-Droite"))
        position_signature = MagickCore::NorthEastGravity;
    else if (position == wxString::FromUTF8("Bas-Droite"))
        position_signature = MagickCore::SouthEastGravity;
    else
        return false;
    return true;
}

bool Encadreur::SetCouleurSignature(wxColour couleur)
{
    couleur_fonte_signature =
        Magick::Color(couleur.Red() * 257, couleur.Green() * 257, couleur.Blue() * 257);
    return true;
}

void Encadreur::SetSignature(wxString chaine)
{
    signature = VersOctets(chaine);
}

void Encadreur::SetRepertoireSource(wxString chaine)
{
    repertoire_source = NomVersOctets(chaine);
}

void Encadreur::SetRepertoireDestination(wxString chaine)
{
    repertoire_destination = NomVersOctets(chaine);
}

void Encadreur::SetPrefixeFichier(wxString chaine)
{
    prefixe_nom_image_encadree = NomVersOctets(chaine);
}

bool Encadreur::SetQualiteEnregistrement(int pourcentage)
{
    if (pourcentage >= 1 && pourcentage <= 100)
    {
        qualite = pourcentage;
        return true;
    }
    qualite = 100;
    return false;
}

void Encadreur::SetRedimensionnement(int dimension)
{
    redimensionnement = dimension;
}

void Encadreur::SetImagesSources(std::vector<wxString> chemins)
{
    images_sources.clear();
    for (const wxString& chemin : chemins)
    {
        const std::string octets = NomVersOctets(chemin);
        struct stat s;
        // The listed name and, for a link, the photo it leads to.
        if (lstat(octets.c_str(), &s) == 0)
            images_sources.push_back(IdentiteDe(s));
        if (stat(octets.c_str(), &s) == 0)
            images_sources.push_back(IdentiteDe(s));
    }
    std::sort(images_sources.begin(), images_sources.end());
    images_sources.erase(std::unique(images_sources.begin(), images_sources.end()),
                         images_sources.end());
}

bool Encadreur::ConversionEnPourcentage(double pourcentage, double& valeur_pourcentage)
{
    // A NaN fails both comparisons.
    if (!(pourcentage >= 0 && pourcentage <= 100))
        return false;
    valeur_pourcentage = pourcentage / 100;
    return true;
}

Magick::Color Encadreur::ChercheDominante(Magick::Image image)
{
    return ChercheDominante(image, 0, 0, image.columns(), image.rows());
}

Magick::Color Encadreur::ChercheDominante(const Magick::Image& image, size_t x, size_t y,
                                          size_t largeur, size_t hauteur)
{
    if (dominante_deja_calcule)
        return couleur_dominante_image;
    dominante_deja_calcule = true;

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

    couleur_dominante_image =
        Magick::Color(static_cast<Magick::Quantum>(rouge), static_cast<Magick::Quantum>(vert),
                      static_cast<Magick::Quantum>(bleu));
    return couleur_dominante_image;
}

const char* Encadreur::RefusDestination(const std::string& chemin,
                                        std::pair<unsigned long long, unsigned long long> source)
{
    struct stat lien, cible;
    if (lstat(chemin.c_str(), &lien) != 0)
        return nullptr; // a new file
    const bool a_cible = stat(chemin.c_str(), &cible) == 0;
    if (IdentiteDe(lien) == source || (a_cible && IdentiteDe(cible) == source))
        return "la destination est l'image source elle-même";
    auto est_source = [this](const struct stat& s)
    { return std::binary_search(images_sources.begin(), images_sources.end(), IdentiteDe(s)); };
    if (est_source(lien) || (a_cible && est_source(cible)))
        return "la destination est une image source";
    // A link is replaced by the new file; its target is left alone.
    if (S_ISLNK(lien.st_mode) || S_ISREG(lien.st_mode))
        return nullptr;
    if (S_ISDIR(lien.st_mode))
        return "la destination est un répertoire";
    return "la destination n'est pas un fichier ordinaire";
}

Magick::Geometry Encadreur::GeometrieSignature(Magick::Image image, int taille_cadres)
{
    const size_t d = static_cast<size_t>(1.4 * taille_cadres);
    const ssize_t decalage = static_cast<ssize_t>(d);
    if (position_signature == MagickCore::NorthEastGravity)
        return Magick::Geometry(image.columns(), 0, decalage, decalage, false, true);
    return Magick::Geometry(image.columns(), image.rows(), decalage, decalage, false, false);
}

wxString Encadreur::Encadre(wxString image_a_encadrer)
{
    // The library was started and bounded by the constructor.
    dominante_deja_calcule = false;
    wxString erreur = "";

    const std::string nom_image = NomVersOctets(image_a_encadrer);
    const std::string chemin_source = repertoire_source + "/" + nom_image;

    // Reading: the bytes are read here so that the library never interprets
    // the name, and they are decoded as JPEG only.
    struct stat identite_source;
    Magick::Blob blob;
    Magick::Image entete;
    try
    {
        std::string raison;
        if (!LitJpeg(chemin_source, blob, identite_source, raison) || !TailleAcceptee(blob, raison))
            return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, raison);
        entete.magick("JPEG");
        entete.ping(blob);
    }
    catch (const std::exception& e)
    {
        return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, e.what());
    }

    // The frames' widths, from the long side of the unframed photo; 0 % frames
    // are skipped.
    const double taille = static_cast<double>(std::max(entete.columns(), entete.rows()));
    const size_t nombre_cadres = pourcentages_cadres.size();
    std::vector<size_t> tailles_cadres(nombre_cadres, 0);
    int taille_totale_cadres = 0;
    for (size_t i = 0; i < nombre_cadres; ++i)
        if (pourcentages_cadres[i] != 0)
        {
            tailles_cadres[i] =
                static_cast<size_t>(static_cast<int>(taille * pourcentages_cadres[i]));
            taille_totale_cadres += static_cast<int>(tailles_cadres[i]);
        }
    const size_t marge = static_cast<size_t>(taille_totale_cadres);

    // The framed image is made once at its final size, the photo decoded
    // inside it; a photo to turn upright or to bring to sRGB is read whole
    // first.
    Magick::Image image_de_travail;
    const bool complete = LectureComplete(entete);
    {
        // The framed image, the photo read whole or the reader's own buffer
        // (which it sizes for the whole photo), and the JPEG coder's
        // coefficients (up to 6 bytes a pixel), reading or writing.
        const size_t pixels = (entete.columns() + 2 * marge) * (entete.rows() + 2 * marge);
        const size_t photo = entete.columns() * entete.rows();
        PrepareTas((pixels + photo) * sizeof(Magick::PixelPacket) +
                   6 * std::max(photo, redimensionnement ? size_t(0) : pixels));
    }
    auto erreur_cadre = [&](size_t i, const char* raison)
    {
        return wxString::FromUTF8("erreur lors de l'ajout du cadre n° ") +
               wxString::Format("%u", static_cast<unsigned>(i)) + " sur " + image_a_encadrer +
               ":  " + DepuisOctets(raison);
    };
    // The frame that the image's size fails at: the first whose border makes
    // it too large, else the last.
    auto cadre_en_echec = [&](size_t largeur, size_t hauteur)
    {
        const Limites& l = LimitesBibliotheque();
        size_t dernier = 0, ajout = 0;
        for (size_t i = 0; i < nombre_cadres; ++i)
            if (pourcentages_cadres[i] != 0)
            {
                ajout += 2 * tailles_cadres[i];
                dernier = i;
                const size_t lc = largeur + ajout, hc = hauteur + ajout;
                if (lc > l.cote || hc > l.cote || lc > Magick::ResourceLimits::width() ||
                    hc > Magick::ResourceLimits::height())
                    return i;
            }
        return dernier;
    };
    if (complete)
    {
        Magick::Image master;
        try
        {
            entete = Magick::Image();
            master.magick("JPEG");
            master.read(blob);
            MetDebout(master);
            VersSrgb(master);
        }
        catch (const std::exception& e)
        {
            return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, e.what());
        }
        if (marge == 0)
            image_de_travail = master;
        else
            try
            {
                image_de_travail = Canevas(master, marge);
                CopieDans(image_de_travail, master, marge);
            }
            catch (const std::exception& e)
            {
                return erreur_cadre(cadre_en_echec(master.columns(), master.rows()), e.what());
            }
    }
    else
    {
        Magick::Image canevas;
        try
        {
            canevas = Canevas(entete, marge);
        }
        catch (const std::exception& e)
        {
            // Reading comes first: a photo that cannot be read says so.
            try
            {
                Magick::Image lue;
                lue.magick("JPEG");
                lue.read(blob);
            }
            catch (const std::exception& e_lecture)
            {
                return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer,
                               e_lecture.what());
            }
            return erreur_cadre(cadre_en_echec(entete.columns(), entete.rows()), e.what());
        }
        try
        {
            DecodeDans(canevas, entete, blob, marge);
        }
        catch (const std::exception& e)
        {
            return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, e.what());
        }
        image_de_travail = canevas;
    }
    blob = Magick::Blob();
    const size_t largeur_photo = image_de_travail.columns() - 2 * marge;
    const size_t hauteur_photo = image_de_travail.rows() - 2 * marge;

    // The frames, innermost first, in place around the photo.
    size_t depuis = marge;
    for (size_t i = 0; i < nombre_cadres; ++i)
    {
        if (pourcentages_cadres[i] == 0)
            continue;
        try
        {
            if (couleur_auto_cadres[i])
                couleurs_cadres[i] =
                    ChercheDominante(image_de_travail, marge, marge, largeur_photo, hauteur_photo);
            depuis -= tailles_cadres[i];
            CouleursDuCadre(image_de_travail, couleurs_cadres[i]);
            PeintCadre(image_de_travail, depuis, tailles_cadres[i], couleurs_cadres[i]);
        }
        catch (const std::exception& e)
        {
            return erreur_cadre(i, e.what());
        }
    }

    if (!signature.empty())
    {
        try
        {
            image_de_travail.fillColor(couleur_fonte_signature);
            image_de_travail.fontPointsize(static_cast<int>(taille * pourcentage_fonte_signature));
            const Magick::Geometry geometrie =
                GeometrieSignature(image_de_travail, taille_totale_cadres);
            image_de_travail.annotate(signature, geometrie, position_signature);
            GardeLesCouleurs(image_de_travail, couleur_fonte_signature);
        }
        catch (const std::exception& e)
        {
            return Message("erreur lors de l'ajout de la signature ", image_a_encadrer, e.what());
        }
    }

    if (redimensionnement != 0)
    {
        try
        {
            image_de_travail.scale(Magick::Geometry(redimensionnement, redimensionnement, 0, 0));
        }
        catch (const std::exception& e)
        {
            return Message("erreur lors du redimensionnement de l'image ", image_a_encadrer,
                           e.what());
        }
    }

    const std::string chemin_destination =
        repertoire_destination + "/" + prefixe_nom_image_encadree + nom_image;
    try
    {
        const char* refus = RefusDestination(chemin_destination, IdentiteDe(identite_source));
        if (refus)
            return Message("erreur lors de la sauvegarde de l'image encadrée ", image_a_encadrer,
                           refus);

        image_de_travail.quality(qualite);
        image_de_travail.magick("JPEG");
        Magick::Blob blob;
        image_de_travail.write(&blob);
        std::string raison;
        if (!EcritOctets(chemin_destination, blob, raison))
            return Message("erreur lors de la sauvegarde de l'image encadrée ", image_a_encadrer,
                           raison);
    }
    catch (const std::exception& e)
    {
        return Message("erreur lors de la sauvegarde de l'image encadrée ", image_a_encadrer,
                       e.what());
    }

    return erreur;
}
