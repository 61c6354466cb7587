#pragma once
// Birth arithmetic both generation models share.
#include "eng/core/engTypes.h"

#include <cmath>
#include <limits>

namespace eng {
namespace ps {

// Toward zero, saturating at the 32-bit range; NaN gives 0.
inline s32 truncatedCount(f32 x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0f)
        return std::numeric_limits<s32>::max();
    if (x <= -2147483648.0f)
        return std::numeric_limits<s32>::min();
    return static_cast<s32>(x);
}

// Live particles of a system without a cap: the largest cap a scene database may give. A rate
// from a file must not grow the system without bound.
constexpr s32 UncappedParticleCeiling = 1 << 16;

// Appends n particles, no more than the cap allows (0: no cap but the ceiling); the first new
// one, or end() when none is born.
template <class Particles>
typename Particles::iterator appendBirths(Particles& particles, s64 n, s32 cap)
{
    if (n < 1)
        return particles.end();
    const s64 count = static_cast<s64>(particles.size());
    const s64 limit = cap != 0 ? cap : UncappedParticleCeiling;
    s64 wanted = count + n;
    if (wanted > limit)
        wanted = limit;
    if (wanted <= count)
        return particles.end();
    particles.resize(static_cast<size_t>(wanted));
    return particles.begin() + count;
}

} // namespace ps
} // namespace eng
