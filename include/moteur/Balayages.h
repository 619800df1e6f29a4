#ifndef MOTEUR_BALAYAGES_H
#define MOTEUR_BALAYAGES_H

#include <cstddef>

// The scans a JPEG stream holds, read from its markers.
namespace moteur
{
// True when the `n` bytes at `p` hold no end-of-image marker, their data is
// Huffman-coded and their scans bring every coefficient of every component of
// the frame, as the decoder assigns them, to its full precision: only the end
// marker is missing (the decoder tells whether the last scan's data is whole).
bool SeuleLaFinManque(const unsigned char* p, size_t n);

// True when the `n` bytes at `p` are a sequential Huffman-coded photo whose
// scan headers each give the sequential band (0 to 63) or zeros all through,
// as some baseline photos have: the decoder warns about the zeros, then reads
// every coefficient all the same.
bool BandesNullesSansEffet(const unsigned char* p, size_t n);
} // namespace moteur

#endif
