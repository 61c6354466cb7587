#pragma once
// Angle helpers the camera animators share.
#include "eng/core/position2d.h"

namespace eng {
namespace scene {

constexpr f64 RadToDeg = 180.0 / 3.14159265358979323846;
constexpr f64 DegToRad = 3.14159265358979323846 / 180.0;

// Degrees brought into [0, 360) by one turn at most.
inline f32 wrapDegrees(f64 degrees)
{
    f32 d = (f32)degrees;
    if (d < 0)
        d += 360.f;
    if (d >= 360.f)
        d -= 360.f;
    return d;
}

// A pointer position in pixels as a fraction of the 640 x 480 reference screen.
inline core::position2d<f32> pointerToRelative(s32 x, s32 y)
{
    return core::position2d<f32>((x - 320) / 640.f + 0.5f, (y - 240) / 480.f + 0.5f);
}

} // namespace scene
} // namespace eng
