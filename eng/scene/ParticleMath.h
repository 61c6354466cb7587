#pragma once
// Turns and colour blends shared by the particle emitters and affectors.
#include "eng/core/SColor.h"
#include "eng/core/vector3d.h"

namespace eng {
namespace scene {
namespace particle {

// v turned about p by degrees in one plane; cosine and sine in double, the rest in float.
void turnXY(core::vector3d<f32>& v, const core::vector3d<f32>& p, f64 degrees);
void turnYZ(core::vector3d<f32>& v, const core::vector3d<f32>& p, f64 degrees);
void turnXZ(core::vector3d<f32>& v, const core::vector3d<f32>& p, f64 degrees);

// Each channel from + t * (to - from), clamped to 0..255 and truncated.
video::SColor blend(const video::SColor& from, const video::SColor& to, f32 t);

// fmodf(value, divisor), or 0 for a zero divisor (an empty extent adds nothing).
f32 offsetIn(f32 value, f32 divisor);

} // namespace particle
} // namespace scene
} // namespace eng
