/*
 * Produces the social effects as in-memory files: one particle effect per table row, plus the glow
 * picture they all use. GlowEffectBytes turns a colour and a duration into the bytes of a
 * single-emitter effect, and GlowDot draws the picture. AddSocialEffectFiles appends the results
 * to the caller's list and leaves its earlier entries alone.
 */
#include "KitSocialEffects.h"

#include "authoring/BeffWriter.h"
#include "authoring/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <cstdint>

namespace kit {

namespace {

struct SocialEffect {
    const char* file;
    uint8_t r, g, b;
};

// Each a short burst of its colour that ends by itself.
const SocialEffect kSocialEffects[] = {
    {"Effects/didiver/item/flower.beff", 255, 120, 180},
    {"Effects/didiver/scene/marry_01.beff", 255, 240, 250},
    {"Effects/didiver/scene/warmed_01.beff", 255, 170, 90},
    {"Effects/didiver/scene/dinner_01.beff", 250, 220, 120},
    {"Effects/didiver/scene/shopping.beff", 140, 220, 255},
    {"Effects/didiver/scene/world.beff", 120, 255, 170},
};

// A white disc whose edge fades out.
std::string GlowDot()
{
    constexpr int kSide = 16;
    std::vector<uint32_t> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Measured from the pixel's centre, hence the 0.5, so the disc is symmetric in the
            // even-sized square.
            const double dx = x + 0.5 - kSide / 2.0, dy = y + 0.5 - kSide / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy) / (kSide / 2.0);
            // The squared fall-off gives 102 at half the radius. Beyond the radius, as in the
            // corners, the clamp makes it 0.
            const int alpha = int(255 * std::clamp(1.0 - d, 0.0, 1.0) * std::clamp(1.0 - d, 0.0, 1.0) * 1.6);
            // Alpha is the low byte. Next to the centre the formula reaches 339, which without the
            // cap would leave only 83 in that byte.
            pixels[size_t(y * kSide + x)] = 0xFFFFFF00u | uint32_t(std::min(alpha, 255));
        }
    return authoring::PngRgba(kSide, kSide, pixels);
}

} // namespace

std::string GlowEffectBytes(int red, int green, int blue, int duration)
{
    authoring::BeffEmitter emitter;
    emitter.duration = duration;
    emitter.particle.colorR = authoring::BeffConstant(red);
    emitter.particle.colorG = authoring::BeffConstant(green);
    emitter.particle.colorB = authoring::BeffConstant(blue);
    emitter.particle.texture = kGlowTexture;
    authoring::BeffWriter w;
    w.Emitter(emitter);
    return w.Bytes();
}

void AddSocialEffectFiles(DataFiles& out)
{
    for (const SocialEffect& effect : kSocialEffects)
        out.push_back({effect.file, GlowEffectBytes(int(effect.r), int(effect.g), int(effect.b), 16)});
    // Added once, under the same kGlowTexture name that every emitter stores.
    out.push_back({std::string("texture/") + kGlowTexture, GlowDot()});
}

} // namespace kit
