#include "KitSocialEffects.h"

#include "authoring/BeffWriter.h"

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

} // namespace

void AddSocialEffectFiles(DataFiles& out)
{
    for (const SocialEffect& effect : kSocialEffects) {
        authoring::BeffEmitter emitter;
        emitter.duration = 16;
        emitter.particle.colorR = authoring::BeffConstant(int(effect.r));
        emitter.particle.colorG = authoring::BeffConstant(int(effect.g));
        emitter.particle.colorB = authoring::BeffConstant(int(effect.b));
        authoring::BeffWriter w;
        w.Emitter(emitter);
        out.push_back({effect.file, w.Bytes()});
    }
}

} // namespace kit
