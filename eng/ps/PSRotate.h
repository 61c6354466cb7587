#pragma once
// Draw helpers the models share.
#include "eng/core/vector3d.h"
#include "eng/ps/PSRandom.h"

#include <cmath>

namespace eng {
namespace ps {

// A value in (-spread/2, spread/2), computed as the models always have.
inline f32 centred(f32 spread, f32 r)
{
    return spread * r - spread * 0.5f;
}

// spread * r - spread / 2 + base, drawing only when the spread is not 0.
inline f32 varied(f32 base, f32 spread, PSRandom& random)
{
    return spread == 0 ? base : centred(spread, random.rand()) + base;
}

// Three draws, minus one half each: a direction from the unit cube, normalised unless zero.
inline core::vector3df randomDirection(PSRandom& random)
{
    const f32 x = random.rand();
    const f32 y = random.rand();
    const f32 z = random.rand();
    return (core::vector3df(x, y, z) - core::vector3df(0.5f, 0.5f, 0.5f)).normalize();
}

// Turns d by three drawn angles of up to spreadDegrees/2 each: in XY, then YZ, then XZ.
inline core::vector3df turnRandomly(core::vector3df d, f32 spreadDegrees, PSRandom& random)
{
    f32 c[3], s[3];
    for (int i = 0; i < 3; ++i) {
        const double a = centred(spreadDegrees, random.rand()) * 0.017453292519943295;
        c[i] = static_cast<f32>(std::cos(a));
        s[i] = static_cast<f32>(std::sin(a));
    }
    const f32 x1 = d.X * c[0] - d.Y * s[0];
    const f32 y1 = d.X * s[0] + d.Y * c[0];
    const f32 y2 = y1 * c[1] - d.Z * s[1];
    const f32 z1 = y1 * s[1] + d.Z * c[1];
    return core::vector3df(x1 * c[2] - z1 * s[2], y2, x1 * s[2] + z1 * c[2]);
}

} // namespace ps
} // namespace eng
