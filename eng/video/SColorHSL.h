#pragma once
#include "eng/core/SColor.h"

namespace eng {
namespace video {

// A colour as hue (radians), saturation and luminance (0 to 1).
struct SColorHSL {
    f32 Hue = 0.f;
    f32 Saturation = 0.f;
    f32 Luminance = 0.f;

    // Writes red, green and blue of color; its alpha stays.
    void toRGB(SColor& color) const;

private:
    static u32 channel(f32 hue, f32 m1, f32 m2);
};

} // namespace video
} // namespace eng
