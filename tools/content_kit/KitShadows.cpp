// The pictures of the drawn-object manager's shadow pass (in "tex.bin"): a fish's soft disc, the
// coin-shaped disc of other objects and the focus ring's glow.
#include "KitFiles.h"

#include "authoring/TgaWriter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {

namespace {

constexpr uint32_t kShadowSide = 32;

// A square picture whose pixel at distance d (0 at the centre, 1 at the rim) covers `shade(d)`
// of 255.
template <class Shade>
std::string RoundPicture(Shade shade)
{
    std::vector<uint32_t> pixels(kShadowSide * kShadowSide);
    const float half = kShadowSide / 2.0f;
    for (uint32_t y = 0; y < kShadowSide; ++y)
        for (uint32_t x = 0; x < kShadowSide; ++x) {
            const float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            // White, so that the disc takes the colour its vertices give; the shade is its cover.
            const uint32_t a = d >= 1 ? 0 : shade(d);
            pixels[y * kShadowSide + x] = 0xFFFFFF00u | a;
        }
    return authoring::TgaRgba(kShadowSide, kShadowSide, pixels);
}

} // namespace

DataFiles ShadowTextures()
{
    return {
        {"texture/shadow.tga", RoundPicture([](float d) { return uint32_t(160 * (1 - d)); })},
        {"texture/shadow_coin.tga", RoundPicture([](float) { return uint32_t(128); })},
        {"texture/ball_light4.tga", RoundPicture([](float d) { return d > 0.7f ? uint32_t(255 * (1 - d) / 0.3f) : 0u; })},
    };
}

} // namespace kit
