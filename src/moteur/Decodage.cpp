#include "moteur/Decodage.h"

#include "moteur/Avertissements.h"

#include <cstring>

namespace moteur
{
namespace
{
// EXIF orientations 2 to 8: the pixels are stored otherwise than displayed.
bool ATourner(Magick::OrientationType orientation)
{
    return orientation >= Magick::TopRightOrientation &&
           orientation <= Magick::LeftBottomOrientation;
}

// The colour spaces a photo is framed in as it is: sRGB and greyscale.
bool EspaceGarde(MagickCore::ColorspaceType espace)
{
    return espace == MagickCore::UndefinedColorspace || espace == MagickCore::sRGBColorspace ||
           espace == MagickCore::RGBColorspace || EspaceGris(espace);
}

// A colour profile whose colour space (bytes 16 to 19 of its header) is not
// RGB.
bool ProfilNonRvb(const Magick::Blob& profil)
{
    return profil.length() >= 20 &&
           std::memcmp(static_cast<const char*>(profil.data()) + 16, "RGB ", 4) != 0;
}

// Throws the library's exception when it reported one (warnings too).
void Verifie(MagickCore::ExceptionInfo* exception)
{
    Magick::throwException(exception, false); // frees it when it throws
    MagickCore::DestroyExceptionInfo(exception);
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

// The components the JPEG coder writes `image` with, decided as it decides
// them: a grey image is written with one unless its options ask for true
// colour (a colour was drawn on it, even one that painted nothing); an sRGB
// image with one once a scan finds its pixels all grey (the coder's own
// test, which then finds the image grey at once).
int ComposantesEcrites(Magick::Image& image)
{
    MagickCore::Image* im = image.image();
    const bool couleurs_voulues = image.constImageInfo()->type == MagickCore::TrueColorType;
    switch (im->colorspace)
    {
    case MagickCore::CMYKColorspace:
        return 4;
    case MagickCore::YCbCrColorspace:
    case MagickCore::Rec601YCbCrColorspace:
    case MagickCore::Rec709YCbCrColorspace:
        return 3;
    default:
        if (EspaceGris(im->colorspace))
            return couleurs_voulues ? 3 : 1;
        // The coder brings any other space to sRGB first.
        MagickCore::TransformImageColorspace(im, MagickCore::sRGBColorspace);
        if (couleurs_voulues)
            return 3;
        return MagickCore::SetImageGray(im, &im->exception) != MagickCore::MagickFalse ? 1 : 3;
    }
}

} // namespace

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

bool EspaceGris(MagickCore::ColorspaceType espace)
{
    return espace == MagickCore::GRAYColorspace || espace == MagickCore::LinearGRAYColorspace ||
           espace == MagickCore::Rec601LumaColorspace || espace == MagickCore::Rec709LumaColorspace;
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
    if (ProfilNonRvb(image.iccColorProfile()))
        image.profile("ICC", Magick::Blob());
}

// A colour profile (ICC/ICM) describes the components written or goes: a
// Gray one only with one component, an RGB one only with three. A profile
// too short to say its colour space stays.
void ProfilDesComposantes(Magick::Image& image)
{
    int composantes = 0;
    for (const char* nom : {"ICC", "ICM"})
    {
        const Magick::Blob profil = image.profile(nom);
        if (profil.length() < 20)
            continue;
        if (composantes == 0)
            composantes = ComposantesEcrites(image);
        const char* espace = static_cast<const char*>(profil.data()) + 16;
        const char* attendu = composantes == 1 ? "GRAY" : composantes == 3 ? "RGB " : "CMYK";
        if (std::memcmp(espace, attendu, 4) != 0)
            image.profile(nom, Magick::Blob());
    }
}

void LitPhoto(Magick::Image& image, const Magick::Blob& blob, bool entete)
{
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::Image* lue = (entete ? MagickCore::PingBlob : MagickCore::BlobToImage)(
        image.imageInfo(), blob.data(), blob.length(), exception);
    if (lue && lue->next)
        MagickCore::DestroyImageList(MagickCore::SplitImageList(lue));
    image.replaceImage(lue);
    // The coder reports on the image too, which later steps would throw.
    if (lue)
    {
        OteLesAvertissementsSansPerte(&lue->exception, blob);
        MagickCore::InheritException(exception, &lue->exception);
    }
    OteLesAvertissementsSansPerte(exception, blob);
    if (!lue && exception->severity == MagickCore::UndefinedException)
        MagickCore::ThrowMagickException(exception, GetMagickModule(),
                                         MagickCore::CorruptImageError, "UnableToReadImageData",
                                         "`%s'", "");
    Verifie(exception);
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
    OteLesAvertissementsSansPerte(exception, blob);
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
} // namespace moteur
