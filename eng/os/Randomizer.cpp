/*
 * Steps the shared Seed by splitting it into quotient and remainder, so both products fit in 32
 * bits; seed 1 yields 40692.
 */
#include "eng/os/Randomizer.h"

namespace eng {
namespace os {

s32 Randomizer::Seed = 0x0F0F0F0F;

s32 Randomizer::rand()
{
    const s32 m = 2147483399; // 2^31 - 249
    const s32 a = 40692;
    const s32 q = m / a; // 52774
    const s32 r = m % a; // 3791
    const s32 hi = Seed / q;
    const s32 lo = Seed - hi * q;
    s32 next = a * lo - r * hi;
    if (next < 0)
        next += m;
    Seed = next;
    return next;
}

} // namespace os
} // namespace eng
