#include "eng/video/SColorHSL.h"

#include <cmath>

namespace eng {
namespace video {

namespace {
const f32 TwoPi = 6.2831855f;
const f32 TwoPiThirds = 2.0943952f;
const f32 PiThirds = 1.0471976f;
const f32 Pi = 3.1415927f;
const f32 FourPiThirds = 4.1887903f;
} // namespace

u32 SColorHSL::channel(f32 hue, f32 m1, f32 m2)
{
    // An infinite angle would never come into range.
    if (!std::isfinite(hue))
        hue = 0.f;
    while (hue > TwoPi)
        hue -= TwoPi;
    while (hue < 0.f)
        hue += TwoPi;
    f32 c;
    if (hue < PiThirds)
        c = m1 + (m2 - m1) * hue / PiThirds;
    else if (hue < Pi)
        c = m2;
    else if (hue < FourPiThirds)
        c = m1 + (m2 - m1) * (FourPiThirds - hue) / PiThirds;
    else
        c = m1;
    return (u32)(c * 255.f);
}

void SColorHSL::toRGB(SColor& color) const
{
    if (Saturation == 0.f) {
        const u32 grey = (u32)(Luminance * 255.f);
        color.setRed(grey);
        color.setGreen(grey);
        color.setBlue(grey);
        return;
    }
    const f32 m2 = Luminance <= 0.5f ? Luminance + Saturation * Luminance
                                     : Saturation + Luminance - Saturation * Luminance;
    const f32 m1 = 2.f * Luminance - m2;
    // Far from the circle a float no longer changes by a turn, nor by a third of one: such a hue
    // is brought near it in one step first.
    const f32 hue = std::fabs(Hue) > 64.f * TwoPi ? std::fmod(Hue, TwoPi) : Hue;
    color.setRed(channel(hue + TwoPiThirds, m1, m2));
    color.setGreen(channel(hue, m1, m2));
    color.setBlue(channel(hue - TwoPiThirds, m1, m2));
}

} // namespace video
} // namespace eng
