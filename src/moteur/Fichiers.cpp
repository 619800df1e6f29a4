#include "moteur/Fichiers.h"

#include "moteur/Tas.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace moteur
{
std::string RaisonSysteme(const char* action, const std::string& chemin, int numero)
{
    return std::string(action) + " le fichier " + chemin + " (" + std::strerror(numero) + ")";
}

size_t LongueurJpeg(const unsigned char* p, size_t n, FinDuFlux& etat, const SegmentJpeg& segment)
{
    size_t& i = etat.position;
    for (;;)
    {
        if (etat.dans_les_donnees)
        {
            // Entropy-coded data: a 0xFF is a stuffed zero, a restart marker,
            // a fill byte or the start of the marker that ends the scan.
            for (; i + 1 < n; ++i)
                if (p[i] == 0xFF && p[i + 1] != 0x00 && p[i + 1] != 0xFF &&
                    !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7))
                    break;
            if (i + 1 >= n)
                return 0;
            etat.dans_les_donnees = false;
        }
        // The next marker, past any bytes that are not one (as the decoder
        // skips them) and fill bytes.
        while (i < n && p[i] != 0xFF)
            ++i;
        while (i + 1 < n && p[i + 1] == 0xFF)
            ++i;
        if (i + 1 >= n)
            return 0;
        const unsigned char marqueur = p[i + 1];
        if (marqueur == 0xD9)
            return i + 2;
        if (marqueur == 0x00 || marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD8))
        {
            i += 2; // no length
            continue;
        }
        if (i + 4 > n)
            return 0;
        const size_t longueur = (static_cast<size_t>(p[i + 2]) << 8) | p[i + 3];
        const size_t corps = longueur >= 2 ? longueur - 2 : 0;
        if (segment && i + 4 + corps <= n)
            segment(marqueur, p + i + 4, corps);
        i += 2 + longueur;
        etat.dans_les_donnees = marqueur == 0xDA;
        if (i > n)
            return 0;
    }
}

// Reads the file at exactly this path into `blob`, keeping its identity for
// the later same-file test. A content that does not begin as a JPEG is
// refused after its first bytes, without reading the rest; the bytes after
// the stream's end (a video some phones append) are not read.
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
    // Bytes are read a piece at a time up to the stream's end marker; the
    // file's size only sizes the first buffer, within a bound.
    constexpr size_t morceau = size_t(4) << 20, premier_au_plus = size_t(64) << 20;
    size_t capacite = std::clamp<size_t>(static_cast<size_t>(identite.st_size), 3, premier_au_plus);
    PrepareTas(capacite);
    std::unique_ptr<unsigned char[]> octets(new unsigned char[capacite]);
    std::memcpy(octets.get(), debut, 3);
    size_t lus = 3, longueur = 0;
    FinDuFlux fin;
    while (longueur == 0)
    {
        if (lus == capacite)
        {
            const size_t plus = capacite * 2;
            PrepareTas(plus);
            std::unique_ptr<unsigned char[]> agrandi(new unsigned char[plus]);
            std::memcpy(agrandi.get(), octets.get(), lus);
            octets = std::move(agrandi);
            capacite = plus;
        }
        const ssize_t n = lit(octets.get() + lus, std::min(morceau, capacite - lus));
        if (n < 0)
        {
            raison = RaisonSysteme("impossible de lire", chemin, errno);
            return false;
        }
        if (n == 0)
            break; // no end marker: the decoder says what is missing
        lus += static_cast<size_t>(n);
        longueur = LongueurJpeg(octets.get(), lus, fin);
    }
    blob.updateNoCopy(octets.release(), longueur ? longueur : lus, Magick::Blob::NewAllocator);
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

Identite IdentiteDe(const struct stat& s)
{
    return {static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino)};
}
} // namespace moteur
