// The eyes of the kit's fish and creatures (in "tex.bin"): six pictures per face, one per
// expression ("texture/<model>_normal.tga" ... "_behit.tga"), each a round eye whose lid and
// pupil show the mood, so that a blink or a fright reads in a frame. The played match's creatures
// have lids of their bodies' colour.
#include "KitFiles.h"
#include "KitMatchCreatures.h"

#include "authoring/TgaWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

namespace {

constexpr uint32_t kEyeSide = 16;

// An expression's picture: how far the lid comes down (0 open, 1 shut), the pupil's radius (of
// the eye's) and the white's colour.
struct KitEyeLook {
    const char* suffix;
    float lid;
    float pupil;
    uint32_t white;
};

constexpr KitEyeLook kEyeLooks[] = {
    {"_normal.tga", 0.0f, 0.45f, 0xF8F8F8},  {"_closeeye.tga", 1.0f, 0.0f, 0xF8F8F8},
    {"_scared.tga", 0.0f, 0.2f, 0xF8F8F8},   {"_ferocity.tga", 0.45f, 0.55f, 0xF0C0C0},
    {"_happy.tga", 0.6f, 0.45f, 0xF8F8F8},   {"_behit.tga", 0.3f, 0.15f, 0xF8A0A0},
};

constexpr const char* kEyedModels[] = {"kit_clownfish", "kit_tang", "kit_lobster"};
constexpr uint32_t kPlainLid = 0x303030;

// A model file's base name, which names its eyes: "model/.../kit_sprat.bdae" gives "kit_sprat".
std::string ModelBaseName(const std::string& file)
{
    const size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return name.substr(0, name.rfind('.'));
}

std::string EyePicture(const KitEyeLook& look, uint32_t lidColour)
{
    std::vector<uint32_t> pixels(kEyeSide * kEyeSide);
    const float half = kEyeSide / 2.0f;
    for (uint32_t y = 0; y < kEyeSide; ++y)
        for (uint32_t x = 0; x < kEyeSide; ++x) {
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            const float d = std::hypot(dx, dy);
            uint32_t colour = look.white;
            if (d < look.pupil)
                colour = 0x101010;
            // Rows from the top down to the lid's edge are the lid.
            if ((dy + 1) / 2 < look.lid)
                colour = lidColour;
            pixels[y * kEyeSide + x] = d >= 1 ? lidColour : colour;
        }
    return authoring::TgaRgb(kEyeSide, kEyeSide, pixels);
}

} // namespace

DataFiles EyeTextures()
{
    DataFiles out;
    const auto add = [&out](const std::string& model, uint32_t lid) {
        for (const KitEyeLook& look : kEyeLooks)
            out.push_back({"texture/" + model + look.suffix, EyePicture(look, lid)});
    };
    for (const char* model : kEyedModels)
        add(model, kPlainLid);
    // The kinds in a body of their own; the others wear the lobster's.
    for (const KitCreatureKind& kind : KitCreatureKinds())
        if (kind.model)
            add(ModelBaseName(kind.model), kind.body >> 8);
    return out;
}

} // namespace kit
