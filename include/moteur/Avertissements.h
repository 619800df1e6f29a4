#ifndef MOTEUR_AVERTISSEMENTS_H
#define MOTEUR_AVERTISSEMENTS_H

#include <Magick++.h>

// The warnings of a JPEG reading that say nothing against the photo's pixels.
namespace moteur
{
// Drops from `exception` (the reading of the JPEG stream `blob`) the warnings
// that leave the photo whole: bytes skipped before a marker; an unknown JFIF
// version; zeros in the scan headers of a baseline photo, which the decoder
// reads past; the library's complaints about an XMP packet, which is metadata;
// and the end marker missing, alone, after scans that hold the whole photo.
// Every other warning stays, and with it the reading fails on its own words.
void OteLesAvertissementsSansPerte(MagickCore::ExceptionInfo* exception, const Magick::Blob& blob);
} // namespace moteur

#endif
