#pragma once
#include "eng/core/engMath.h"

namespace eng {
namespace video {

// A 32-bit colour: bytes red, green, blue, alpha in that memory order, so red
// is the lowest byte of the little-endian word `color`.
class SColor {
public:
    SColor() : color(0) {}
    // Components in the order red, green, blue, alpha.
    SColor(u32 r, u32 g, u32 b, u32 a)
        : color(((a & 0xff) << 24) | ((b & 0xff) << 16) | ((g & 0xff) << 8) | (r & 0xff))
    {
    }
    // The packed word (red in the lowest byte).
    explicit SColor(u32 packed) : color(packed) {}

    u32 getRed() const { return color & 0xff; }
    u32 getGreen() const { return (color >> 8) & 0xff; }
    u32 getBlue() const { return (color >> 16) & 0xff; }
    u32 getAlpha() const { return color >> 24; }

    void setRed(u32 r) { color = (color & 0xffffff00u) | (r & 0xff); }
    void setGreen(u32 g) { color = (color & 0xffff00ffu) | ((g & 0xff) << 8); }
    void setBlue(u32 b) { color = (color & 0xff00ffffu) | ((b & 0xff) << 16); }
    void setAlpha(u32 a) { color = (color & 0x00ffffffu) | ((a & 0xff) << 24); }
    void set(u32 r, u32 g, u32 b, u32 a) { *this = SColor(r, g, b, a); }

    // The four bytes in memory order: red, green, blue, alpha.
    void toBytes(u8* out) const
    {
        out[0] = (u8)getRed();
        out[1] = (u8)getGreen();
        out[2] = (u8)getBlue();
        out[3] = (u8)getAlpha();
    }

    bool operator==(const SColor& o) const { return color == o.color; }
    bool operator!=(const SColor& o) const { return color != o.color; }

    // d = 1 gives this colour, d = 0 the other one.
    SColor getInterpolated(const SColor& other, f32 d) const
    {
        d = core::clamp(d, 0.0f, 1.0f);
        const f32 inv = 1.0f - d;
        return SColor((u32)(other.getRed() * inv + getRed() * d), (u32)(other.getGreen() * inv + getGreen() * d),
                      (u32)(other.getBlue() * inv + getBlue() * d), (u32)(other.getAlpha() * inv + getAlpha() * d));
    }

    u32 color;
};

// A colour of four floats red, green, blue, alpha (nominally 0 to 1).
class SColorf {
public:
    SColorf() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
    SColorf(f32 red, f32 green, f32 blue, f32 alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    SColorf(const SColor& c)
    {
        const f32 inv = 1.0f / 255.0f;
        r = c.getRed() * inv;
        g = c.getGreen() * inv;
        b = c.getBlue() * inv;
        a = c.getAlpha() * inv;
    }

    // Components clamped to 0..1 and scaled to bytes (truncated).
    SColor toSColor() const
    {
        return SColor((u32)(core::clamp(r, 0.0f, 1.0f) * 255.0f), (u32)(core::clamp(g, 0.0f, 1.0f) * 255.0f),
                      (u32)(core::clamp(b, 0.0f, 1.0f) * 255.0f), (u32)(core::clamp(a, 0.0f, 1.0f) * 255.0f));
    }

    void set(f32 red, f32 green, f32 blue, f32 alpha = 1.0f)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }

    bool operator==(const SColorf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SColorf& o) const { return !(*this == o); }

    f32 getRed() const { return r; }
    f32 getGreen() const { return g; }
    f32 getBlue() const { return b; }
    f32 getAlpha() const { return a; }

    f32 r;
    f32 g;
    f32 b;
    f32 a;
};

} // namespace video
} // namespace eng
