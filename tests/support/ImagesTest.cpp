/*
 * Test helpers for files and images. RepertoireTemporaire creates a unique scratch directory and
 * removes it with its contents when it goes out of scope. Images pass through in-memory blobs,
 * which are read from and written to files by the helpers here. Pixel values convert between 8
 * bits and the library's quantum with moteur::facteur_8_vers_16_bits.
 */
#include "ImagesTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace imagestest
{
RepertoireTemporaire::RepertoireTemporaire()
{
    std::string modele = (fs::temp_directory_path() / "tavolin-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so modele becomes the created path.
    if (!mkdtemp(modele.data()))
        throw std::runtime_error("mkdtemp");
    chemin = modele;
}

RepertoireTemporaire::~RepertoireTemporaire()
{
    std::error_code ec;
    // Restores the owner's rights on the root so removal can enter it. Errors go to ec because a
    // destructor must not throw.
    fs::permissions(chemin, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(chemin, ec);
}

void Oriente(Magick::Image& image, int orientation)
{
    // A little-endian TIFF header, then one entry: tag 0x0112, SHORT, count 1.
    std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    // Only the first byte carries the orientation; the rest are zeros.
    exif += {static_cast<char>(orientation), 0, 0, 0, 0, 0, 0, 0};
    image.profile("EXIF", Magick::Blob(exif.data(), exif.size()));
    // Sets the image's own attribute too, so it agrees with the profile.
    image.orientation(static_cast<Magick::OrientationType>(orientation));
}

// The image is taken by value, so changing its format does not touch the caller's image. Other
// extensions keep the image's current format.
void EcritImage(Magick::Image image, const std::string& chemin)
{
    // Encode to a blob, then write the bytes ourselves: the name stays literal.
    std::string ext = fs::path(chemin).extension().string();
    // Lower-cased so that "IMG.JPG" is written as JPEG.
    for (auto& c : ext)
        c = static_cast<char>(tolower(c));
    if (ext == ".jpg" || ext == ".jpeg")
        image.magick("JPEG");
    else if (ext == ".png")
        image.magick("PNG");
    Magick::Blob blob;
    image.write(&blob);
    std::ofstream f(chemin, std::ios::binary);
    f.write(static_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.length()));
    // Checks the stream after the write, which covers both the open and the write.
    if (!f)
        throw std::runtime_error("écriture impossible: " + chemin);
}

Magick::Image LitImage(const std::string& chemin)
{
    std::string octets = LitFichier(chemin);
    Magick::Blob blob(octets.data(), octets.size());
    Magick::Image image;
    image.read(blob);
    return image;
}

void EcritJpegUni(const std::string& chemin, unsigned largeur, unsigned hauteur, unsigned char r,
                  unsigned char g, unsigned char b)
{
    // Each 8-bit channel is scaled up to the library's quantum.
    Magick::Image image(Magick::Geometry(largeur, hauteur),
                        Magick::Color(r * moteur::facteur_8_vers_16_bits,
                                      g * moteur::facteur_8_vers_16_bits,
                                      b * moteur::facteur_8_vers_16_bits));
    image.quality(95);
    EcritImage(image, chemin);
}

Rgb8 Pixel(const Magick::Image& image, long x, long y)
{
    const Magick::PixelPacket* p = image.getConstPixels(x, y, 1, 1);
    // Null when (x, y) lies outside the image.
    if (!p)
        throw std::runtime_error("pixel hors de l'image");
    const unsigned f = moteur::facteur_8_vers_16_bits;
    return Rgb8{static_cast<int>(p->red / f), static_cast<int>(p->green / f),
                static_cast<int>(p->blue / f)};
}

// Inclusive on each channel: (102, 50, 0) is close to (100, 50, 0) with tolerance 2.
bool Proche(const Rgb8& c, int r, int g, int b, int tolerance)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}

bool FichierExiste(const std::string& chemin)
{
    // symlink_status makes a dangling link count as existing.
    return fs::exists(fs::symlink_status(chemin));
}

void EcritFichier(const std::string& chemin, const std::string& contenu)
{
    std::ofstream f(chemin, std::ios::binary);
    f << contenu;
}

std::string LitFichier(const std::string& chemin)
{
    // Throws when the file cannot be opened; otherwise the whole content is read through rdbuf.
    std::ifstream f(chemin, std::ios::binary);
    if (!f)
        throw std::runtime_error("lecture impossible: " + chemin);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
} // namespace imagestest
