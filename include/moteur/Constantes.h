#ifndef MOTEUR_CONSTANTES_H
#define MOTEUR_CONSTANTES_H

// Numbers that the engine, its tests and its benchmarks share.
namespace moteur
{
// An 8-bit component times this is the same intensity in 16 bits (65535 / 255).
constexpr unsigned facteur_8_vers_16_bits = 257;

// The signature sits this many times the frames' total width in from the
// image's edges, clear of the frames.
constexpr double facteur_retrait_signature = 1.4;
} // namespace moteur

#endif
