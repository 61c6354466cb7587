#pragma once
// The home tank's own random numbers: the fish's places, paths, speeds and idle phases draw from
// a generator seeded when the tank is set up, so that the tank swims the same way on every run
// and machine whatever the effects and sounds draw from the shared generator meanwhile.
#include <cstdint>

namespace tankrandom {

constexpr uint32_t kSeed = 20260101u;

// Starts the sequence again from `seed`.
void Reseed(uint32_t seed = kSeed);
// A value in [min(a,b), max(a,b)); a when a == b.
float Randf(float a, float b);

} // namespace tankrandom
