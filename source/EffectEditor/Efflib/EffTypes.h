#pragma once
// Shared units and the vertex of effect meshes.
#include "eng/core/engTypes.h"
#include "eng/core/vector3d.h"

// One frame of the effect clock, 1/30 s in single precision, and its inverse.
constexpr float k_frameMs = 33.333332f;
constexpr float k_msToFrame = 0.03f;

// Truncated toward zero and clamped to the int range (0 for NaN): values from files may be anything.
inline int ClampToInt(double v)
{
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? (-2147483647 - 1) : (int)v;
}

// Frames to milliseconds, truncated; the product is taken in double precision.
inline int FramesToMs(int frames)
{
    return ClampToInt((double)frames * (double)k_frameMs);
}

// 24 bytes: position, one texture coordinate, colour bytes red, green, blue, alpha.
struct EffVertex {
    eng::core::vector3d<float> Pos;
    float U;
    float V;
    eng::u8 Color[4];
};
static_assert(sizeof(EffVertex) == 24, "the vertex buffer stride is 24 bytes");

// The stripe particles' dummies on a weapon model.
extern const char* const dummy_stripe_begin;
extern const char* const dummy_stripe_end;
