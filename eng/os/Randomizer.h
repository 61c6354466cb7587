#pragma once
#include "eng/core/engTypes.h"

namespace eng {
namespace os {

// Multiplicative congruential generator (multiplier 40692, modulus 2147483399),
// stepped without overflow. Not locked: game thread only.
class Randomizer {
public:
    static void reset(s32 seed = 0x0F0F0F0F) { Seed = seed; }
    // Next value, at least 1 and below 2147483399 from a valid seed.
    static s32 rand();

    static s32 Seed;
};

} // namespace os
} // namespace eng
