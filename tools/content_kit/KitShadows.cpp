// The pictures of the drawn-object manager's shadow pass (in "tex.bin"): a fish's soft disc, the
// coin-shaped disc of other objects and the focus ring's glow; and the focus mask, dark but for a
// round hole in its middle, and its square twin.
#include "KitFiles.h"

#include "authoring/TgaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {

namespace {

constexpr uint32_t kShadowSide = 32;

// A square picture whose pixel at distance d (0 at the centre, 1 at the rim) covers `shade(d)`
// of 255.
template <class Shade>
std::string RoundPicture(Shade shade, uint32_t side = kShadowSide)
{
    std::vector<uint32_t> pixels(side * side);
    const float half = side / 2.0f;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            // White, so that the disc takes the colour its vertices give; the shade is its cover.
            pixels[y * side + x] = 0xFFFFFF00u | shade(d);
        }
    return authoring::TgaRgba(side, side, pixels);
}

// The square mask: dark but for a square hole a fifth of the picture across.
std::string SquareMask(uint32_t side)
{
    std::vector<uint32_t> pixels(side * side);
    const float half = side / 2.0f;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const float d = std::max(std::fabs(x + 0.5f - half), std::fabs(y + 0.5f - half)) / half;
            pixels[y * side + x] = 0xFFFFFF00u | (d < 0.2f ? 0u : 200u);
        }
    return authoring::TgaRgba(side, side, pixels);
}

// Inside the disc only.
template <class Shade>
auto Disc(Shade shade)
{
    return [shade](float d) { return d >= 1 ? 0u : uint32_t(shade(d)); };
}

} // namespace

DataFiles ShadowTextures()
{
    return {
        {"texture/shadow.tga", RoundPicture(Disc([](float d) { return 160 * (1 - d); }))},
        {"texture/shadow_coin.tga", RoundPicture(Disc([](float) { return 128; }))},
        {"texture/ball_light4.tga", RoundPicture(Disc([](float d) { return d > 0.7f ? 255 * (1 - d) / 0.3f : 0.0f; }))},
        // The hole is a fifth of the picture across, with a soft rim.
        {"texture/focus_mask.tga",
         RoundPicture([](float d) { return d < 0.2f ? 0u : d < 0.3f ? uint32_t(2000 * (d - 0.2f)) : 200u; }, 128)},
        {"texture/focus_mask_square.tga", SquareMask(128)},
    };
}

} // namespace kit
