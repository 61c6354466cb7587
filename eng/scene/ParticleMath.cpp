/*
 * Rotates points within one coordinate plane, mixes colours channel by channel and takes float
 * remainders. The three public turns differ only in which two coordinates they hand to turn(); the
 * third stays as it was.
 */
#include "eng/scene/ParticleMath.h"

#include <cmath>

namespace eng {
namespace scene {
namespace particle {

namespace {

// Rotates (a, b) about (pa, pb).
void turn(f32& a, f32& b, f32 pa, f32 pb, f64 degrees)
{
    const f64 radians = degrees * 0.017453292519943295;
    const f32 c = (f32)std::cos(radians);
    const f32 s = (f32)std::sin(radians);
    // Both differences are taken before a is overwritten, because b's result needs the old a.
    // Turning (1, 0) about (0, 0) by 90 degrees gives about (0, 1).
    const f32 da = a - pa, db = b - pb;
    a = pa + da * c - db * s;
    b = pb + da * s + db * c;
}

u32 channel(u32 from, u32 to, f32 t)
{
    const f32 c = (f32)from + t * ((f32)to - (f32)from);
    // Written as a negation so that NaN also gives 0 and never reaches the integer cast.
    if (!(c > 0))
        return 0;
    return c >= 255 ? 255u : (u32)c;
}

} // namespace

void turnXY(core::vector3d<f32>& v, const core::vector3d<f32>& p, f64 degrees) { turn(v.X, v.Y, p.X, p.Y, degrees); }
void turnYZ(core::vector3d<f32>& v, const core::vector3d<f32>& p, f64 degrees) { turn(v.Y, v.Z, p.Y, p.Z, degrees); }
void turnXZ(core::vector3d<f32>& v, const core::vector3d<f32>& p, f64 degrees) { turn(v.X, v.Z, p.X, p.Z, degrees); }

video::SColor blend(const video::SColor& from, const video::SColor& to, f32 t)
{
    return video::SColor(channel(from.getRed(), to.getRed(), t), channel(from.getGreen(), to.getGreen(), t),
                         channel(from.getBlue(), to.getBlue(), t), channel(from.getAlpha(), to.getAlpha(), t));
}

f32 offsetIn(f32 value, f32 divisor) { return divisor == 0 ? 0.0f : std::fmod(value, divisor); }

} // namespace particle
} // namespace scene
} // namespace eng
