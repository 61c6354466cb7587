/*
 * Holds all state of one particle as plain values, with a test for its end of life.
 */
#pragma once
// The standard particle record: 25 consecutive 32-bit fields.
#include "eng/core/SColor.h"
#include "eng/core/vector3d.h"

namespace eng {
namespace ps {

struct SParticle {
    core::vector3d<f32> Position;
    core::vector3d<f32> Velocity;
    video::SColor Color{0xFFFFFFFFu};
    f32 TexMatrix[6] = {1, 0, 0, 0, 1, 0};
    f32 TrackOffset = 0;
    f32 TrackLength = 0;
    f32 Age = 0;
    f32 Lifetime = 0;
    f32 Size = 0;
    f32 BaseSize = 0;
    f32 SpinPeriod = 0;
    f32 SpinAngle = 0;
    core::vector3d<f32> RotationAxis;
    f32 CameraDistanceSq = 0;

    // The end is inclusive: a default record, with age and lifetime both 0, counts as dead.
    bool isDead() const { return Age >= Lifetime || Age < 0; }
};

// Adding or resizing a field stops the build here until the count is changed too.
static_assert(sizeof(SParticle) == 25 * 4, "the particle record is 25 words");

} // namespace ps
} // namespace eng
