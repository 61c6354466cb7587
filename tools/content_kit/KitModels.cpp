// The kit's models ("res.bin"): two fish avatars, the gallery's fish, the creature, the thrown item
// and the pickups (a coin and a bean) of a match, the hero's guide, the players' rings, the home screen's camera path,
// each built of plain coloured boxes, with the animations the game plays on them ("<dir>anim/<name>.bdae"), and the display
// and model rows that lead a fish, a creature or an item to its file.
#include "KitFiles.h"
#include "KitMatchCreatures.h"
#include "KitTables.h"

#include "authoring/ShapeModels.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

namespace {

constexpr const char* kModelDisplayFormat = "uuuuussus";
constexpr const char* kModelDataFormat = "uissssssssssssssu";
constexpr const char* kModelAppearanceFormat = "uuuuus";
constexpr const char* kModelRaceFormat = "uuuuuuuu";
constexpr const char* kItemDisplayFormat = "uuussssuuu";
constexpr const char* kItemModelFormat = "uisssssssssssss";
// The item models of the menus' previews: the medals a profile shows and the two goods of the
// account setup's first step.
constexpr const char* kKitMedal = "model/item/kit_medal/kit_medal.bdae";
constexpr int kMedalModelRow = 120;
constexpr int kPearlModelRow = 121;

// A tail (or claw) wag: `degrees` each way about the node's y axis, and back, in `lengthMs`.
struct KitWag {
    const char* name;
    int lengthMs;
    float degrees;
};

// What the game plays on a fish: its swim states, eating, dancing, being hurt, guarding and
// disappearing.
constexpr KitWag kFishAnimations[] = {
    {"idle", 1200, 10},
    {"swim", 600, 25},
    {"swim_slow", 900, 15},
    {"action_fish_move", 600, 25},
    {"action_fish_turnleft", 500, 30},
    {"action_fish_turnright", 500, 30},
    {"action_fish_stop", 800, 10},
    {"action_fish_turnback_clockwise", 500, 35},
    {"action_fish_turnback_anticlockwise", 500, 35},
    {"action_fish_hunting", 400, 30},
    {"action_fish_escape", 300, 35},
    {"eat", 400, 30},
    {"dance", 400, 40},
    {"hurt", 300, 40},
    {"defense", 600, 10},
    {"disappear", 600, 5},
};
// A creature idles, swims, eats, is hurt and disappears.
constexpr KitWag kCreatureAnimations[] = {
    {"idle", 1400, 12}, {"swim", 700, 25}, {"eat", 400, 30}, {"hurt", 300, 40}, {"disappear", 600, 5},
};
// A thrown item flies, lies still once down, and disappears.
constexpr KitWag kItemAnimations[] = {{"fly", 400, 90}, {"idle", 2000, 90}, {"disappear", 400, 45}};
// A pickup rocks in place (a bean holds one frame of it) and disappears when eaten.
constexpr KitWag kPickupAnimations[] = {{"idle", 1000, 30}, {"disappear", 400, 45}};

std::string WagBytes(const char* node, const KitWag& wag)
{
    authoring::KeyTrack track;
    track.target = node;
    track.type = 5;
    track.times = {0, wag.lengthMs / 2, wag.lengthMs};
    for (float degrees : {-wag.degrees, wag.degrees, -wag.degrees}) {
        const std::vector<float> q = TurnAbout(1, degrees);
        track.values.insert(track.values.end(), q.begin(), q.end());
    }
    return authoring::KeyTracksFileBytes({track}, wag.lengthMs);
}

// The fish's size against the unit drawing below: large enough to read as a fish from the
// match's follow camera, which stands 25 units off.
constexpr float kFishScale = 2.2f;

// Every box and dummy of a model moved out from its origin and grown by `scale`.
authoring::ShapeModelSpec Scaled(authoring::ShapeModelSpec spec, float scale)
{
    for (authoring::ShapeBox& box : spec.boxes)
        for (int axis = 0; axis < 3; ++axis) {
            box.at[axis] *= scale;
            box.offset[axis] *= scale;
            box.size[axis] *= scale;
        }
    for (authoring::ShapeDummy& dummy : spec.dummies)
        for (float& coordinate : dummy.at)
            coordinate *= scale;
    return spec;
}

// A fish about 3 units long before its scale, its nose along +z: body with head, snout and belly,
// a stripe round it, eyes, a back fin, two side fins and a tail that turns about its joint.
authoring::ShapeModelSpec FishShape(uint32_t body, uint32_t stripe, uint32_t fins)
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {
        {"body", {0, 0, 0}, {0, 0, 0}, {0.9f, 1.3f, 2.2f}, body},
        // A narrower head ahead of the body and a belly below it round the box into a fish.
        {"head", {0, -0.05f, 1.25f}, {0, 0, 0}, {0.7f, 0.9f, 0.4f}, body},
        {"snout", {0, -0.1f, 1.55f}, {0, 0, 0}, {0.45f, 0.5f, 0.25f}, body},
        {"belly", {0, -0.7f, 0.1f}, {0, 0, 0}, {0.7f, 0.2f, 1.6f}, stripe},
        {"fin_l", {0.5f, -0.3f, 0.5f}, {0, 0, 0}, {0.3f, 0.1f, 0.5f}, fins},
        {"fin_r", {-0.5f, -0.3f, 0.5f}, {0, 0, 0}, {0.3f, 0.1f, 0.5f}, fins},
        {"stripe", {0, 0, 0.4f}, {0, 0, 0}, {0.95f, 1.35f, 0.35f}, stripe},
        {"eye_l", {0.45f, 0.25f, 0.75f}, {0, 0, 0}, {0.1f, 0.22f, 0.22f}, 0x101010FF},
        {"eye_r", {-0.45f, 0.25f, 0.75f}, {0, 0, 0}, {0.1f, 0.22f, 0.22f}, 0x101010FF},
        {"fin", {0, 0.65f, -0.1f}, {0, 0.2f, 0}, {0.12f, 0.4f, 0.9f}, fins},
        {"tail", {0, 0, -1.1f}, {0, 0, -0.4f}, {0.12f, 1.1f, 0.8f}, fins},
    };
    spec.dummies = {{"Dummy_icon", {0, 1.4f, 0}}};
    return spec;
}

authoring::ShapeModelSpec FishSpec(uint32_t body, uint32_t stripe, uint32_t fins, float scale = kFishScale)
{
    return Scaled(FishShape(body, stripe, fins), scale);
}

// The gallery's fish swim in no match: they are seen only in the menus' previews, whose cameras
// frame a fish a few units long.
constexpr float kGalleryFishScale = 1.2f;

// The hammerhead: a fish whose head is a wide bar with an eye at each end.
authoring::ShapeModelSpec HammerheadSpec(uint32_t body, uint32_t belly, uint32_t fins)
{
    authoring::ShapeModelSpec spec = FishShape(body, belly, fins);
    for (authoring::ShapeBox& box : spec.boxes) {
        if (box.node == "head")
            box.size[0] = 2.4f;
        if (box.node == "eye_l" || box.node == "eye_r") {
            box.at[0] = box.at[0] > 0 ? 1.2f : -1.2f;
            box.at[2] = 1.25f;
        }
    }
    return Scaled(spec, kGalleryFishScale);
}

// A lobster-like creature: a long red body, two claws forward and a fanned tail.
authoring::ShapeModelSpec CreatureSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {
        {"body", {0, 0, 0}, {0, 0, 0}, {1.2f, 0.8f, 2.4f}, 0xC83020FF},
        {"claw_l", {0.8f, 0, 1.3f}, {0, 0, 0.3f}, {0.5f, 0.4f, 0.8f}, 0xE85030FF},
        {"claw_r", {-0.8f, 0, 1.3f}, {0, 0, 0.3f}, {0.5f, 0.4f, 0.8f}, 0xE85030FF},
        {"tail", {0, 0, -1.2f}, {0, 0, -0.5f}, {1.4f, 0.25f, 1.0f}, 0xA02018FF},
    };
    // Name plates and head icons float over "Dummy_Name", above the back.
    spec.dummies = {{"Dummy_icon", {0, 1.2f, 0}}, {"Dummy_Name", {0, 1.0f, 0}}};
    return spec;
}

// A round pearl of a thrown item (three crossed blocks and a shine), turning as it flies.
authoring::ShapeModelSpec ItemSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"tail", {0, 0, 0}, {0, 0, 0}, {0.7f, 0.45f, 0.45f}, 0xF0ECE0FF},
                  {"tail", {0, 0, 0}, {0, 0, 0}, {0.45f, 0.7f, 0.45f}, 0xF0ECE0FF},
                  {"tail", {0, 0, 0}, {0, 0, 0}, {0.45f, 0.45f, 0.7f}, 0xE8E4F0FF},
                  {"tail", {0, 0, 0}, {0.12f, 0.3f, 0.12f}, {0.15f, 0.12f, 0.15f}, 0xFFFFFFFF}};
    return spec;
}

// A medal: a gold disc on a red ribbon, standing up to face the viewer.
authoring::ShapeModelSpec MedalSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"disc", {0, 0, 0}, {0, 0, 0}, {1.2f, 1.2f, 0.2f}, 0xE8C040FF},
                  {"ribbon", {0, 1.0f, 0}, {0, 0, 0}, {0.5f, 0.8f, 0.1f}, 0xC02030FF}};
    return spec;
}

// A gold coin standing on its edge (the game spins it): a round face of crossed blocks with a
// raised bright mark on each side.
authoring::ShapeModelSpec CoinSpec()
{
    constexpr float d = 1.4f, t = 0.22f;
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"tail", {0, d / 2, 0}, {0, 0, 0}, {d, d * 0.45f, t}, 0xE0A820FF},
                  {"tail", {0, d / 2, 0}, {0, 0, 0}, {d * 0.45f, d, t}, 0xE0A820FF},
                  {"tail", {0, d / 2, 0}, {0, 0, 0}, {d * 0.82f, d * 0.82f, t}, 0xF0C030FF},
                  {"tail", {0, d / 2, 0}, {0, 0, 0}, {d * 0.2f, d * 0.5f, t * 1.6f}, 0xFFE888FF},
                  {"tail", {0, d / 2, 0}, {0, 0, 0}, {d * 0.5f, d * 0.2f, t * 1.6f}, 0xFFE888FF}};
    return spec;
}

// A green bean: a curved pod of three blocks with a light shine on its back.
authoring::ShapeModelSpec BeanSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"tail", {0, 0.3f, 0}, {0, 0, 0}, {0.6f, 0.45f, 0.45f}, 0x58C838FF},
                  {"tail", {0, 0.3f, 0}, {0.38f, 0.08f, 0}, {0.3f, 0.38f, 0.4f}, 0x4CB030FF},
                  {"tail", {0, 0.3f, 0}, {-0.38f, 0.08f, 0}, {0.3f, 0.38f, 0.4f}, 0x4CB030FF},
                  {"tail", {0, 0.3f, 0}, {0.05f, 0.24f, 0}, {0.35f, 0.06f, 0.2f}, 0xB8F090FF}};
    return spec;
}

// The team flag: a pole with a cloth at its top, both painted with the side's picture.
authoring::ShapeModelSpec FlagSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"tail", {0, 2.0f, 0}, {0, 0, 0}, {0.15f, 4.0f, 0.15f}, 0xFFFFFFFF},
                  {"cloth", {0.9f, 3.3f, 0}, {0, 0, 0}, {1.8f, 1.2f, 0.05f}, 0xFFFFFFFF}};
    spec.textured = true;
    return spec;
}

// A flat square frame lying on the ground, `side` units across.
authoring::ShapeModelSpec FrameSpec(float side, uint32_t rgba)
{
    const float h = side / 2, w = side / 8;
    authoring::ShapeModelSpec spec;
    spec.boxes = {
        {"edge_n", {0, 0, h - w / 2}, {0, 0, 0}, {side, 0.1f, w}, rgba},
        {"edge_s", {0, 0, -h + w / 2}, {0, 0, 0}, {side, 0.1f, w}, rgba},
        {"edge_e", {h - w / 2, 0, 0}, {0, 0, 0}, {w, 0.1f, side - 2 * w}, rgba},
        {"edge_w", {-h + w / 2, 0, 0}, {0, 0, 0}, {w, 0.1f, side - 2 * w}, rgba},
    };
    return spec;
}

// What a player leaves when eaten: bones (a spine on node "tail" with ribs), in the modes of
// bombs a burst, in the ball modes a grey ball, and in rescue matches a grey tomb whose
// "dummy_effect" node carries the cemetery effect above it.
authoring::ShapeModelSpec BoneSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"tail", {0, 0, 0}, {0, 0, 0}, {2.0f, 0.25f, 0.25f}, 0xF0F0E0FF},
                  {"rib_a", {-0.4f, 0, 0}, {0, 0, 0}, {0.15f, 0.2f, 1.0f}, 0xF0F0E0FF},
                  {"rib_b", {0.3f, 0, 0}, {0, 0, 0}, {0.15f, 0.2f, 0.8f}, 0xF0F0E0FF}};
    return spec;
}

authoring::ShapeModelSpec TombSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"tail", {0, 0.8f, 0}, {0, 0, 0}, {1.2f, 1.6f, 0.35f}, 0x909098FF},
                  {"base", {0, 0.1f, 0}, {0, 0, 0}, {1.6f, 0.2f, 0.8f}, 0x707078FF}};
    spec.dummies = {{"dummy_effect", {0, 2.0f, 0}}};
    return spec;
}

authoring::ShapeModelSpec DeathBallSpec(uint32_t rgba)
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"tail", {0, 0, 0}, {0, 0, 0}, {1.2f, 1.2f, 1.2f}, rgba}};
    return spec;
}

// The cemetery's glow over a tomb, for as long as the tomb stands.
std::string CemeteryEffectBytes()
{
    return GlowEffectBytes(200, 220, 255, -1);
}

// The home tank's trophy podium: a stepped pedestal of deep blue with gold trims, a red cushion
// on top; its "dummy001" node there carries the trophy and its effect.
authoring::ShapeModelSpec PodiumSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"base", {0, 0.5f, 0}, {0, 0, 0}, {3.2f, 1.0f, 3.2f}, 0x245A8CFF},
                  {"trim", {0, 1.0f, 0}, {0, 0, 0}, {3.3f, 0.16f, 3.3f}, 0xE0B440FF},
                  {"step", {0, 1.4f, 0}, {0, 0, 0}, {2.2f, 0.7f, 2.2f}, 0x3474B0FF},
                  {"top", {0, 1.72f, 0}, {0, 0, 0}, {2.0f, 0.16f, 2.0f}, 0xC8283CFF}};
    spec.dummies = {{"dummy001", {0, 1.8f, 0}}};
    return spec;
}

// The ring bottle: a green glass bottle whose "Dummy001" node inside holds the wedding ring.
authoring::ShapeModelSpec RingBottleSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"glass", {0, 0.9f, 0}, {0, 0, 0}, {1.0f, 1.6f, 1.0f}, 0x40B070FF},
                  {"glass", {0, 0.9f, 0}, {0, 0.9f, 0}, {0.7f, 0.3f, 0.7f}, 0x40B070FF},
                  {"glass", {0, 0.9f, 0}, {0.3f, 0.1f, 0.36f}, {0.14f, 1.1f, 0.3f}, 0x98E0B0FF},
                  {"neck", {0, 2.2f, 0}, {0, 0, 0}, {0.36f, 0.5f, 0.36f}, 0x309060FF},
                  {"cork", {0, 2.55f, 0}, {0, 0, 0}, {0.42f, 0.3f, 0.42f}, 0xA07040FF}};
    spec.dummies = {{"Dummy001", {0, 0.9f, 0}}};
    return spec;
}

// An honour trophy: a cup of the group's metal on a dark foot; its "idle" swings the cup, so a
// pose frozen inside the animation shows a little of the progress.
authoring::ShapeModelSpec TrophySpec(uint32_t metal)
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {{"foot", {0, 0.2f, 0}, {0, 0, 0}, {1.0f, 0.4f, 1.0f}, 0x302820FF},
                  {"cup", {0, 0.4f, 0}, {0, 0.8f, 0}, {1.2f, 1.2f, 1.2f}, metal}};
    return spec;
}

// The week trophies stand alone in a portrait-sized slot: they are built larger than the honour
// cups that stand on the podium.
constexpr float kWeekTrophySize = 2.0f;

authoring::ShapeBox WeekTrophyBox(const char* node, float atY, float ox, float oy, float sx, float sy, float sz,
                                  uint32_t rgba)
{
    const float k = kWeekTrophySize;
    return {node, {0, atY * k, 0}, {ox * k, oy * k, 0}, {sx * k, sy * k, sz * k}, rgba};
}

// A week trophy: a cup with two handles on a stem and a gem on top, of the tier's metal and gem.
authoring::ShapeModelSpec WeekTrophySpec(uint32_t metal, uint32_t gem)
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {WeekTrophyBox("foot", 0.15f, 0, 0, 1.1f, 0.3f, 1.1f, 0x202838FF),
                  WeekTrophyBox("stem", 0.5f, 0, 0, 0.3f, 0.5f, 0.3f, metal),
                  WeekTrophyBox("cup", 1.2f, 0, 0, 1.2f, 0.9f, 1.2f, metal),
                  WeekTrophyBox("cup", 1.2f, -0.8f, 0.1f, 0.3f, 0.6f, 0.3f, metal),
                  WeekTrophyBox("cup", 1.2f, 0.8f, 0.1f, 0.3f, 0.6f, 0.3f, metal),
                  WeekTrophyBox("gem", 1.9f, 0, 0, 0.45f, 0.45f, 0.45f, gem)};
    return spec;
}

// The trophy of whoever has won no week tier yet: a branch of coral on a stone.
authoring::ShapeModelSpec CoralTrophySpec()
{
    authoring::ShapeModelSpec spec;
    // A trunk with a branch to each side, each bending upwards.
    spec.boxes = {WeekTrophyBox("stone", 0.15f, 0, 0, 1.2f, 0.3f, 1.0f, 0x707068FF),
                  WeekTrophyBox("coral", 0.3f, 0, 0.6f, 0.32f, 1.2f, 0.32f, 0xF07060FF),
                  WeekTrophyBox("coral", 0.3f, -0.28f, 0.35f, 0.4f, 0.22f, 0.22f, 0xF07060FF),
                  WeekTrophyBox("coral", 0.3f, -0.45f, 0.65f, 0.24f, 0.7f, 0.24f, 0xF08070FF),
                  WeekTrophyBox("coral", 0.3f, 0.28f, 0.6f, 0.4f, 0.22f, 0.22f, 0xF07060FF),
                  WeekTrophyBox("coral", 0.3f, 0.45f, 0.9f, 0.24f, 0.7f, 0.24f, 0xE86050FF)};
    return spec;
}

// The sparkle over the podium when a trophy first stands on it: a short burst that ends by itself.
std::string TrophyEffectBytes()
{
    return GlowEffectBytes(255, 230, 120, 400);
}

// The home screen's camera path: it holds the view over the tank that the menu sets without one.
std::string AquariumCameraBytes()
{
    constexpr int kLength = 10000;
    authoring::KeyTrack at{"camera", 1, {0, kLength}, {}};
    authoring::KeyTrack turn{"camera", 5, {0, kLength}, {}};
    for (int key = 0; key < 2; ++key) {
        at.values.insert(at.values.end(), {94.000534f, -3.05756f, 123.44955f});
        turn.values.insert(turn.values.end(), {-0.73195945f, 0.00896047f, -0.00962786f, 0.68122124f});
    }
    return authoring::KeyTracksFileBytes({at, turn}, kLength);
}

// A model of the kit: its file, its shape, the node its animations turn and those animations.
struct KitModel {
    std::string file;
    authoring::ShapeModelSpec spec;
    const char* wagged;
    std::vector<KitWag> animations;
};

std::vector<KitModel> KitModelListBase()
{
    const std::vector<KitWag> fish(std::begin(kFishAnimations), std::end(kFishAnimations));
    const std::vector<KitWag> creature(std::begin(kCreatureAnimations), std::end(kCreatureAnimations));
    const std::vector<KitWag> item(std::begin(kItemAnimations), std::end(kItemAnimations));
    const std::vector<KitWag> pickup(std::begin(kPickupAnimations), std::end(kPickupAnimations));
    const std::vector<KitWag> trophy = {{"idle", 1200, 20}};
    return {
        {kKitClownfish, FishSpec(0xF07818FF, 0xF8F8F8FF, 0xE05010FF), "tail", fish},
        {kKitTang, FishSpec(0x2850D8FF, 0x183070FF, 0xF0D020FF), "tail", fish},
        // The gallery's fish: a grey reef shark, a brown hammerhead, a blue-grey great white with a
        // white belly and a pale lilac moon jelly.
        {kKitGalleryFish[0].file, FishSpec(0x8090A0FF, 0xE8E8E8FF, 0x505868FF, kGalleryFishScale), "tail", fish},
        {kKitGalleryFish[1].file, HammerheadSpec(0x9C8060FF, 0xE0D0B8FF, 0x5C4830FF), "tail", fish},
        {kKitGalleryFish[2].file, FishSpec(0x5878A0FF, 0xF8F8F8FF, 0x304868FF, kGalleryFishScale), "tail", fish},
        {kKitGalleryFish[3].file, FishSpec(0xD8B8F0FF, 0xF0E0FFFF, 0xA080D0FF, kGalleryFishScale), "tail", fish},
        {kKitLobster, CreatureSpec(), "tail", creature},
        {kKitPearl, ItemSpec(), "tail", item},
        {kKitMedal, MedalSpec(), nullptr, {}},
        {kKitCoin, CoinSpec(), "tail", pickup},
        {kKitBean, BeanSpec(), "tail", pickup},
        {kKitFlag, FlagSpec(), "tail", pickup},
        {"model/item/guide/guide.bdae", FrameSpec(2.0f, 0xF0E040C0), nullptr, {}},
        {"model/item/bone/bone.bdae", BoneSpec(), "tail", item},
        {"model/item/tombstone.bdae", TombSpec(), nullptr, {}},
        {"model/item/fish_boom/fish_boom.bdae", DeathBallSpec(0xF06020FF), "tail", item},
        {"model/item/bone_ball/bone_ball.bdae", DeathBallSpec(0xB0B0A8FF), "tail", item},
        {"model/npc/creature/torus/torus_green.bdae", FrameSpec(3.0f, 0x40E040FF), nullptr, {}},
        {"model/npc/creature/torus/torus_yellow.bdae", FrameSpec(3.0f, 0xF0E040FF), nullptr, {}},
        {"model/npc/creature/torus/torus_red.bdae", FrameSpec(3.0f, 0xE04040FF), nullptr, {}},
        {kKitPodium, PodiumSpec(), nullptr, {}},
        {kKitRingBottle, RingBottleSpec(), nullptr, {}},
        {kKitTrophies[0].file, TrophySpec(0xB07040FF), "cup", trophy},
        {kKitTrophies[1].file, TrophySpec(0xC8C8D0FF), "cup", trophy},
        {kKitTrophies[2].file, TrophySpec(0xF0C030FF), "cup", trophy},
        {kKitDefaultWeekTrophy.file, CoralTrophySpec(), nullptr, {}},
        {kKitWeekTrophies[0].file, WeekTrophySpec(0xF0C030FF, 0xE03040FF), nullptr, {}},
        {kKitWeekTrophies[1].file, WeekTrophySpec(0xC8C8D0FF, 0x3060E0FF), nullptr, {}},
        {kKitWeekTrophies[2].file, WeekTrophySpec(0xB07040FF, 0x30C060FF), nullptr, {}},
        {kKitWeekTrophies[3].file, WeekTrophySpec(0x8890A0FF, 0xE0E0F0FF), nullptr, {}},
        {kKitWeekTrophies[4].file, WeekTrophySpec(0x607080FF, 0x80C0E0FF), nullptr, {}},
    };
}

// The list with the played match's fish-shaped creatures (KitMatchCreatures.cpp), which their
// displays size.
std::vector<KitModel> KitModelList()
{
    std::vector<KitModel> list = KitModelListBase();
    const std::vector<KitWag> creature(std::begin(kCreatureAnimations), std::end(kCreatureAnimations));
    for (const KitCreatureKind& kind : KitCreatureKinds())
        if (kind.model)
            list.push_back({kind.model, FishSpec(kind.body, kind.stripe, kind.fins, 1.0f), "tail", creature});
    return list;
}

std::string AnimationPath(const std::string& modelFile, const char* name)
{
    return modelFile.substr(0, modelFile.rfind('/') + 1) + "anim/" + name + ".bdae";
}

std::vector<std::string> DisplayRow(int id, int model)
{
    return KitSparseRow(kModelDisplayFormat, {{0, std::to_string(id)}, {1, std::to_string(model)}, {3, "100"}});
}

// Flags 1: a model loaded whole from its file.
std::vector<std::string> ModelRow(int id, const char* file)
{
    return KitSparseRow(kModelDataFormat, {{0, std::to_string(id)}, {1, "1"}, {2, file}});
}

// A trophy's appearance has its creature row's id and leads to the display of that id.
std::vector<std::string> TrophyAppearanceRow(const KitTrophy& trophy)
{
    const std::string id = std::to_string(trophy.kind);
    return KitSparseRow(kModelAppearanceFormat, {{0, id}, {3, id}});
}

std::vector<std::string> ItemDisplayRow(int item, int modelRow)
{
    return KitSparseRow(kItemDisplayFormat, {{0, std::to_string(item)}, {1, std::to_string(modelRow)}});
}

using KitRows = std::vector<std::vector<std::string>>;

// The rows given, then a display row (or a model row) for each gallery fish.
KitRows WithGalleryFishDisplays(KitRows rows)
{
    for (const KitGalleryFish& fish : kKitGalleryFish)
        rows.push_back(DisplayRow(KitGalleryFishDisplay(fish.race), KitGalleryFishDisplay(fish.race)));
    return rows;
}

KitRows WithGalleryFishModels(KitRows rows)
{
    for (const KitGalleryFish& fish : kKitGalleryFish)
        rows.push_back(ModelRow(KitGalleryFishDisplay(fish.race), fish.file));
    return rows;
}

} // namespace

void AddModels(DataFiles& out)
{
    for (const KitModel& model : KitModelList()) {
        out.push_back({model.file, authoring::ShapeModelBytes(model.spec)});
        for (const KitWag& wag : model.animations)
            out.push_back({AnimationPath(model.file, wag.name), WagBytes(model.wagged, wag)});
    }
    out.push_back({kKitAquariumCamera, AquariumCameraBytes()});
    out.push_back({"Effects/didiver/item/cemetery.beff", CemeteryEffectBytes()});
    out.push_back({"Effects/didiver/item/trophy.beff", TrophyEffectBytes()});
}

const std::vector<KitTable>& ModelTables()
{
    // A fish's display is race 1's base (column 3, 0 here) plus its body; its name and its
    // grade of two and a half stars show on the fish panel. Display 18 is the
    // one a player without a display is given. Race 2 is sold as a fish and previewed by its
    // display, the clownfish. The gallery's races (KitGallery.cpp) lead to fish of their own.
    static const std::vector<KitTable> tables = {
        {"character_race",
         kModelRaceFormat,
         {KitSparseRow(kModelRaceFormat, {{0, "1"}, {5, kKitHomeFishName}, {7, "5"}}),
          KitSparseRow(kModelRaceFormat, {{0, std::to_string(kKitPreviewRace)}, {3, std::to_string(kKitClownfishDisplay)}})}},
        {"creaturedisplayinfo",
         kModelDisplayFormat,
         WithGalleryFishDisplays({DisplayRow(kKitClownfishDisplay, 101), DisplayRow(kKitTangDisplay, 102),
          DisplayRow(18, 102),
          DisplayRow(kKitPearlDisplay, 52), DisplayRow(kKitCoinEntry, kKitCoinEntry),
          DisplayRow(kKitBeanEntry, kKitBeanEntry), DisplayRow(kKitFlagEntries[0], kKitFlagEntries[0]),
          DisplayRow(kKitFlagEntries[1], kKitFlagEntries[0]), DisplayRow(kKitPodiumKind, kKitPodiumKind),
          DisplayRow(kKitRingBottleKind, kKitRingBottleKind), DisplayRow(kKitTrophies[0].kind, kKitTrophies[0].kind),
          DisplayRow(kKitTrophies[1].kind, kKitTrophies[1].kind), DisplayRow(kKitTrophies[2].kind, kKitTrophies[2].kind),
          DisplayRow(kKitDefaultWeekTrophy.kind, kKitDefaultWeekTrophy.kind), DisplayRow(kKitWeekTrophies[0].kind, kKitWeekTrophies[0].kind),
          DisplayRow(kKitWeekTrophies[1].kind, kKitWeekTrophies[1].kind), DisplayRow(kKitWeekTrophies[2].kind, kKitWeekTrophies[2].kind),
          DisplayRow(kKitWeekTrophies[3].kind, kKitWeekTrophies[3].kind), DisplayRow(kKitWeekTrophies[4].kind, kKitWeekTrophies[4].kind)})},
        // A pickup's appearance has its creature row's id, and leads to its display.
        {"creature_appearance",
         kModelAppearanceFormat,
         {KitSparseRow(kModelAppearanceFormat, {{0, "52"}, {3, std::to_string(kKitPearlDisplay)}}),
          KitSparseRow(kModelAppearanceFormat, {{0, std::to_string(kKitCoinEntry)}, {3, std::to_string(kKitCoinEntry)}}),
          KitSparseRow(kModelAppearanceFormat, {{0, std::to_string(kKitBeanEntry)}, {3, std::to_string(kKitBeanEntry)}}),
          KitSparseRow(kModelAppearanceFormat, {{0, "56"}, {3, "56"}}),
          KitSparseRow(kModelAppearanceFormat, {{0, "57"}, {3, "57"}}),
          KitSparseRow(kModelAppearanceFormat, {{0, std::to_string(kKitPodiumKind)}, {3, std::to_string(kKitPodiumKind)}}),
          KitSparseRow(kModelAppearanceFormat, {{0, std::to_string(kKitRingBottleKind)}, {3, std::to_string(kKitRingBottleKind)}}),
          KitSparseRow(kModelAppearanceFormat, {{0, std::to_string(kKitTrophies[0].kind)}, {3, std::to_string(kKitTrophies[0].kind)}}),
          KitSparseRow(kModelAppearanceFormat, {{0, std::to_string(kKitTrophies[1].kind)}, {3, std::to_string(kKitTrophies[1].kind)}}),
          KitSparseRow(kModelAppearanceFormat, {{0, std::to_string(kKitTrophies[2].kind)}, {3, std::to_string(kKitTrophies[2].kind)}}),
          TrophyAppearanceRow(kKitDefaultWeekTrophy), TrophyAppearanceRow(kKitWeekTrophies[0]),
          TrophyAppearanceRow(kKitWeekTrophies[1]), TrophyAppearanceRow(kKitWeekTrophies[2]),
          TrophyAppearanceRow(kKitWeekTrophies[3]), TrophyAppearanceRow(kKitWeekTrophies[4])}},
        {"creaturemodeldata",
         kModelDataFormat,
         WithGalleryFishModels({ModelRow(101, kKitClownfish), ModelRow(102, kKitTang), ModelRow(52, kKitPearl),
          ModelRow(kKitCoinEntry, kKitCoin), ModelRow(kKitBeanEntry, kKitBean), ModelRow(kKitFlagEntries[0], kKitFlag),
          ModelRow(kKitPodiumKind, kKitPodium), ModelRow(kKitRingBottleKind, kKitRingBottle),
          ModelRow(kKitTrophies[0].kind, kKitTrophies[0].file), ModelRow(kKitTrophies[1].kind, kKitTrophies[1].file),
          ModelRow(kKitTrophies[2].kind, kKitTrophies[2].file),
          ModelRow(kKitDefaultWeekTrophy.kind, kKitDefaultWeekTrophy.file),
          ModelRow(kKitWeekTrophies[0].kind, kKitWeekTrophies[0].file), ModelRow(kKitWeekTrophies[1].kind, kKitWeekTrophies[1].file),
          ModelRow(kKitWeekTrophies[2].kind, kKitWeekTrophies[2].file), ModelRow(kKitWeekTrophies[3].kind, kKitWeekTrophies[3].file),
          ModelRow(kKitWeekTrophies[4].kind, kKitWeekTrophies[4].file)})},
        // The medal items 711 to 715, the setup's goods 721 (a pearl) and 722 (a medal), and the
        // wedding ring 731 a visited tank's bottle carries (the pearl's body).
        {"itemdisplayinfo",
         kItemDisplayFormat,
         {ItemDisplayRow(711, kMedalModelRow), ItemDisplayRow(712, kMedalModelRow), ItemDisplayRow(713, kMedalModelRow),
          ItemDisplayRow(714, kMedalModelRow), ItemDisplayRow(715, kMedalModelRow), ItemDisplayRow(721, kPearlModelRow),
          ItemDisplayRow(722, kMedalModelRow), ItemDisplayRow(731, kPearlModelRow)}},
        {"itemmodeldata",
         kItemModelFormat,
         {KitSparseRow(kItemModelFormat, {{0, std::to_string(kMedalModelRow)}, {2, kKitMedal}}),
          KitSparseRow(kItemModelFormat, {{0, std::to_string(kPearlModelRow)}, {2, kKitPearl}})}},
    };
    return tables;
}

std::vector<float> TurnAbout(int axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    std::vector<float> q = {0.0f, 0.0f, 0.0f, std::cos(half)};
    q[size_t(axis)] = std::sin(half);
    return q;
}

} // namespace kit
