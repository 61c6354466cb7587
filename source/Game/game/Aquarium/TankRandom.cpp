#include "Game/game/Aquarium/TankRandom.h"

#include <algorithm>
#include <cmath>

namespace tankrandom {

namespace {

// Only the game thread draws the tank's numbers.
uint32_t g_state = kSeed;

// xorshift32: small, fast and the same everywhere.
uint32_t Next()
{
    uint32_t x = g_state ? g_state : kSeed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g_state = x;
    return x;
}

} // namespace

void Reseed(uint32_t seed)
{
    g_state = seed ? seed : kSeed;
}

float Randf(float a, float b)
{
    if (a == b)
        return a;
    const float lo = std::min(a, b), hi = std::max(a, b);
    const float unit = float(Next() >> 8) / float(1u << 24); // [0, 1)
    return std::min(lo + (hi - lo) * unit, std::nextafter(hi, lo));
}

} // namespace tankrandom
