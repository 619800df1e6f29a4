#ifndef MOTEUR_FICHIERS_H
#define MOTEUR_FICHIERS_H

#include <Magick++.h>
#include <sys/stat.h>

#include <string>
#include <utility>

// Reading a photo, writing a framed one, telling files apart.
namespace moteur
{
// "<action> le fichier <chemin> (<the system's reason>)".
std::string RaisonSysteme(const char* action, const std::string& chemin, int numero);

// Reads the file at exactly `chemin` into `blob`, keeping its identity;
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
