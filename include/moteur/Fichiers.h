#ifndef MOTEUR_FICHIERS_H
#define MOTEUR_FICHIERS_H

#include <Magick++.h>
#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

// Reading a photo, writing a framed one, telling files apart.
namespace moteur
{
// "<action> le fichier <chemin> (<the system's reason>)".
std::string RaisonSysteme(const char* action, const std::string& chemin, int numero);

// How far the search for a JPEG stream's end has gone.
struct FinDuFlux
{
    size_t position = 2; // past the start-of-image marker
    bool dans_les_donnees = false;
};

// A marker segment met on the way: its marker, its body and the body's size.
using SegmentJpeg = std::function<void(unsigned char, const unsigned char*, size_t)>;

// The length of the JPEG stream at `p` up to and including its end-of-image
// marker, once that is among the `n` bytes; 0 while more bytes are needed
// (`etat` keeps where to go on from when `n` grows). `segment`, when given,
// is called for each segment whose body is among the `n` bytes.
size_t LongueurJpeg(const unsigned char* p, size_t n, FinDuFlux& etat,
                    const SegmentJpeg& segment = {});

// Reads the JPEG stream of the file at exactly `chemin`, up to its end marker,
// into `blob`, keeping its identity;
// false with `raison` set when it cannot be read or does not begin as a JPEG.
bool LitJpeg(const std::string& chemin, Magick::Blob& blob, struct stat& identite,
             std::string& raison);

// Writes `blob` to `chemin` through a hidden file renamed into place; false
// with `raison` set on failure, nothing left behind.
bool EcritOctets(const std::string& chemin, const Magick::Blob& blob, std::string& raison);

// A file's device and inode.
using Identite = std::pair<unsigned long long, unsigned long long>;
Identite IdentiteDe(const struct stat& s);
} // namespace moteur

#endif
