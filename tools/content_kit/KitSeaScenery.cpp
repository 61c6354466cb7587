// The sea map's scenery: rocks and kelp round the deep water's spot (they show the groups' models
// in the deep water's frame), a hut whose interior has a closed and an open room, the two zones'
// sky boxes, the deep water's hills and the sea floor beyond the tiles, all built of plain
// coloured boxes, with the hut's collision shapes.
#include "KitFiles.h"

#include "authoring/PhyFileWriter.h"
#include "authoring/ShapeModels.h"
#include "authoring/TerrainWorldWriter.h"
#include "authoring/TileObjectWriter.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace kit {

namespace {

constexpr const char* kRock = "model/scene/reef/rock.bdae";
constexpr const char* kKelp = "model/scene/reef/kelp.bdae";
constexpr const char* kHutInside = "model/scene/reef/hut_inside.bdae";
constexpr const char* kSeabed = "model/scene/reef/seabed.bdae";
constexpr int kKindModel = 2;
constexpr int kKindHouse = 15;
// Record flag bit 0: the model stays unlit (the box models have no lit technique).
constexpr uint16_t kUnlit = 1;
constexpr float kGround = kSeaFloorY;

// A placed model of a tile: its file, the tile and its place on the tile.
struct SceneryPlace {
    const char* file;
    int kind;
    int tileX, tileY;
    float x, z;
};

// The deep water's spot (120, 40) lies at (56, 40) on tile (1, 0); the hut on tile (2, 1).
const SceneryPlace kScenery[] = {
    {kRock, kKindModel, 1, 0, 44, 30},       {kRock, kKindModel, 1, 0, 46, 52},
    {kRock, kKindModel, 1, 0, 36, 41},       {kKelp, kKindModel, 1, 0, 61, 27},
    {kKelp, kKindModel, 1, 0, 60, 54},       {kSeaHut, kKindHouse, 2, 1, kSeaHutX - 128, kSeaHutZ - 64},
    // Under the middle of the map, reaching past the arena's walls on every side.
    {kSeabed, kKindModel, 1, 1, 32, 32},
};

// A boulder about 4 units across, rounded from overlapping blocks, moss on its top and a pink
// branching coral growing from it.
authoring::ShapeModelSpec RockSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {
        {"base", {0, 0.8f, 0}, {0, 0, 0}, {4.0f, 1.2f, 3.0f}, 0x6E6A64FF},
        {"base", {0, 0.8f, 0}, {0, 0, 0}, {3.4f, 1.6f, 3.4f}, 0x6E6A64FF},
        {"base", {0, 0.8f, 0}, {0.2f, 1.0f, -0.1f}, {2.8f, 1.0f, 2.6f}, 0x7C776FFF},
        {"base", {0, 0.8f, 0}, {0.1f, 1.55f, 0}, {2.0f, 0.3f, 1.9f}, 0x4F7A3CFF},
        {"coral", {-0.9f, 2.0f, 0.4f}, {0, 0.6f, 0}, {0.3f, 1.2f, 0.3f}, 0xF0708CFF},
        {"coral", {-0.9f, 2.0f, 0.4f}, {0.35f, 1.0f, 0}, {0.7f, 0.25f, 0.25f}, 0xF0708CFF},
        {"coral", {-0.9f, 2.0f, 0.4f}, {0.65f, 1.35f, 0}, {0.25f, 0.7f, 0.25f}, 0xF48AA0FF},
        {"coral", {-0.9f, 2.0f, 0.4f}, {-0.3f, 0.9f, 0}, {0.6f, 0.25f, 0.25f}, 0xF0708CFF},
        {"coral", {-0.9f, 2.0f, 0.4f}, {-0.55f, 1.2f, 0}, {0.25f, 0.6f, 0.25f}, 0xF48AA0FF},
    };
    return spec;
}

// One kelp blade `height` units tall standing at (x, z): segments that sway left and right up
// its length, a float at every other joint.
void AddKelpBlade(authoring::ShapeModelSpec& spec, const char* node, float x, float z, float height, uint32_t rgba)
{
    constexpr int kSegments = 6;
    const float segment = height / kSegments;
    for (int i = 0; i < kSegments; ++i) {
        const float sway = (i % 2 ? 0.18f : -0.18f) * (float(i) / kSegments + 0.3f);
        spec.boxes.push_back({node, {x, 0, z}, {sway, segment * (float(i) + 0.5f), 0}, {0.45f, segment * 1.05f, 0.12f}, rgba});
        if (i % 2)
            spec.boxes.push_back({node, {x, 0, z}, {sway + 0.3f, segment * float(i + 1), 0}, {0.22f, 0.22f, 0.22f}, 0xB8B040FF});
    }
}

// Three olive-green kelp blades, the tallest 7 units.
authoring::ShapeModelSpec KelpSpec()
{
    authoring::ShapeModelSpec spec;
    AddKelpBlade(spec, "blade_a", 0, 0, 7.0f, 0x2E8B3AFF);
    AddKelpBlade(spec, "blade_b", 0.7f, 0.3f, 5.0f, 0x4A9A3CFF);
    AddKelpBlade(spec, "blade_c", -0.6f, -0.2f, 4.0f, 0x267A30FF);
    return spec;
}

// A hut 12 units square and 6 high, open to the south, with a roof.
authoring::ShapeModelSpec HutSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {
        {"wall_n", {0, 3, 6}, {0, 0, 0}, {12, 6, 0.4f}, 0xA07850FF},
        {"wall_e", {6, 3, 0}, {0, 0, 0}, {0.4f, 6, 12}, 0x8C6844FF},
        {"wall_w", {-6, 3, 0}, {0, 0, 0}, {0.4f, 6, 12}, 0x8C6844FF},
        {"roof", {0, 6.5f, 0}, {0, 0, 0}, {13, 1, 13}, 0x704830FF},
    };
    return spec;
}

// The hut's interior: a mat in the closed room (west) and a table in the open one (east).
authoring::ShapeModelSpec HutInsideSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {
        {"mat", {-3, 0.05f, 0}, {0, 0, 0}, {4, 0.1f, 8}, 0xC03030FF},
        {"partition", {0, 3, 2}, {0, 0, 0}, {0.3f, 6, 8}, 0xB08860FF},
        {"table", {3, 0.6f, 0}, {0, 0, 0}, {2, 1.2f, 2}, 0xE0C080FF},
    };
    return spec;
}

// Four walls and a top round the camera, thin so that they show from inside; 38 units to each
// side, so that the sky's scale at the far plane (6.15) keeps it inside the view.
authoring::ShapeModelSpec SkySpec(uint32_t walls, uint32_t top)
{
    constexpr float h = 38, t = 0.5f;
    authoring::ShapeModelSpec spec;
    spec.boxes = {
        {"sky_n", {0, 0, h}, {0, 0, 0}, {2 * h, 2 * h, t}, walls},
        {"sky_s", {0, 0, -h}, {0, 0, 0}, {2 * h, 2 * h, t}, walls},
        {"sky_e", {h, 0, 0}, {0, 0, 0}, {t, 2 * h, 2 * h}, walls},
        {"sky_w", {-h, 0, 0}, {0, 0, 0}, {t, 2 * h, 2 * h}, walls},
        {"sky_top", {0, h, 0}, {0, 0, 0}, {2 * h, t, 2 * h}, top},
    };
    return spec;
}

// A flat base 40 units wide (the hill scale follows its half width) and four hills round it.
authoring::ShapeModelSpec HillSpec()
{
    authoring::ShapeModelSpec spec;
    spec.boxes = {
        {"base", {0, -1, 0}, {0, 0, 0}, {40, 0.2f, 40}, 0x102820FF},
        {"hill_n", {0, 1, 14}, {0, 0, 0}, {16, 4, 2}, 0x1E4A38FF},
        {"hill_s", {2, 0.5f, -14}, {0, 0, 0}, {12, 3, 2}, 0x1A4030FF},
        {"hill_e", {14, 0.8f, 1}, {0, 0, 0}, {2, 3.6f, 14}, 0x22523EFF},
        {"hill_w", {-14, 0.6f, -2}, {0, 0, 0}, {2, 3.2f, 18}, 0x1C4634FF},
    };
    return spec;
}

// The sea floor beyond the map's sand tiles (the arena reaches past them): a wide sand-coloured
// bed a little below the tiles, so that no view of a match ends in black. One even colour: what a
// view shows of it does not depend on where the camera stands.
authoring::ShapeModelSpec SeabedSpec()
{
    authoring::ShapeModelSpec spec;
    // A frame round the tiles (the bed's centre is the map's): under them it would only be drawn
    // to fail every depth test against the sand. It reaches a unit under their edges.
    constexpr float kOuter = 1400, kHole = kSeaTiles * 64 - 2;
    constexpr float kSide = (kOuter - kHole) / 2, kMid = (kOuter + kHole) / 4;
    constexpr uint32_t kBed = 0xB49A6CFF;
    spec.boxes = {{"bed", {0, -0.45f, 0}, {0, 0, -kMid}, {kOuter, 0.2f, kSide}, kBed},
                  {"bed", {0, -0.45f, 0}, {0, 0, kMid}, {kOuter, 0.2f, kSide}, kBed},
                  {"bed", {0, -0.45f, 0}, {-kMid, 0, 0}, {kSide, 0.2f, kHole}, kBed},
                  {"bed", {0, -0.45f, 0}, {kMid, 0, 0}, {kSide, 0.2f, kHole}, kBed}};
    return spec;
}

// A colour between two (0xRRGGBBAA), `t` of the way from `from` to `to`.
uint32_t WaterBlend(uint32_t from, uint32_t to, float t)
{
    uint32_t out = 0xFF;
    for (int shift = 8; shift <= 24; shift += 8) {
        const float a = float((from >> shift) & 0xFF), b = float((to >> shift) & 0xFF);
        out |= uint32_t(a + (b - a) * t + 0.5f) << shift;
    }
    return out;
}

// The home tank's water behind it, as seen from inside the sea: haze that lightens towards the
// surface in thin bands, shafts of light slanting down from it, and the dark shapes of a distant
// reef and of kelp standing in front. Wide and high enough to fill the view behind the tank; the
// view sees about 60 units of its height and 120 of its width round its middle.
authoring::ShapeModelSpec BackdropSpec()
{
    constexpr int kBands = 16;
    constexpr float kBand = 5;
    constexpr uint32_t kHaze = 0x1A607EFF, kSurface = 0x5AB4D8FF;
    authoring::ShapeModelSpec spec;
    for (int i = 0; i < kBands; ++i) {
        const float y = (float(i) + 0.5f) * kBand;
        spec.boxes.push_back({"water", {0, 0, 0}, {0, y, 0}, {480, kBand, 1}, WaterBlend(kHaze, kSurface, float(i) / (kBands - 1))});
    }
    spec.boxes.push_back({"water", {0, 0, 0}, {0, kBands * kBand + 30, 0}, {480, 60, 1}, kSurface});
    // Each shaft narrows and leans as it goes down, a step per band, a little lighter than the water.
    const struct {
        float x, width, lean;
        int bands;
    } shafts[] = {{-48, 7, 1.6f, 9}, {-20, 4, 1.2f, 6}, {14, 9, 1.8f, 11}, {44, 5, 1.4f, 7}, {78, 6, 1.6f, 8}};
    for (const auto& shaft : shafts)
        for (int k = 0; k < shaft.bands; ++k) {
            const int band = kBands - 1 - k;
            const float width = shaft.width * (1 - 0.6f * float(k) / float(shaft.bands));
            const uint32_t water = WaterBlend(kHaze, kSurface, float(band) / (kBands - 1));
            spec.boxes.push_back({"rays", {0, 0, 0.6f}, {shaft.x - shaft.lean * float(k), (float(band) + 0.5f) * kBand, 0},
                                  {width, kBand, 0.2f}, WaterBlend(water, 0xFFFFFFFF, 0.16f - 0.012f * float(k))});
        }
    // The far reef: a ridge of mounds along the sea floor.
    const float ridge[][2] = {{-110, 6}, {-92, 10}, {-76, 4}, {-60, 8}, {-40, 12}, {-22, 5}, {-6, 7}, {10, 3},
                              {26, 9},   {44, 14},  {60, 6},  {76, 10}, {94, 4},   {110, 8}};
    for (const auto& mound : ridge)
        spec.boxes.push_back({"reef", {0, 0, 1.2f}, {mound[0], mound[1] / 2, 0}, {20, mound[1], 0.4f}, 0x114058FF});
    // Kelp: thin stalks of segments that sway a little from side to side.
    const float kelp[][2] = {{-70, 30}, {-64, 22}, {-30, 26}, {36, 34}, {41, 24}, {88, 28}};
    for (const auto& stalk : kelp)
        for (int k = 0; k * 4 < int(stalk[1]); ++k) {
            const float sway = (k % 4 == 1) ? 0.8f : (k % 4 == 3 ? -0.8f : 0);
            spec.boxes.push_back({"kelp", {0, 0, 2}, {stalk[0] + sway, float(k) * 4 + 2, 0}, {1.2f, 4, 0.4f}, 0x1C5446FF});
        }
    return spec;
}

} // namespace

void AddAquariumBackdrop(authoring::WorldFiles& files, float ground)
{
    // Behind the tank (which the camera looks at from z 123 towards lower z), on the middle tile.
    authoring::ItmFile itm;
    itm.names = {kAquariumBackdrop};
    itm.Add(kKindModel, 0, 30, ground, 30);
    itm.records.back().flags = kUnlit;
    files.Add(authoring::TilePath("aquarium", "items", 1, 0, ".itm"), itm.Bytes());
}

void AddSeaScenery(int tileX, int tileY, authoring::ItmFile& itm)
{
    for (const SceneryPlace& place : kScenery) {
        if (place.tileX != tileX || place.tileY != tileY)
            continue;
        int16_t name = 0;
        while (name < int16_t(itm.names.size()) && itm.names[size_t(name)] != place.file)
            ++name;
        if (name == int16_t(itm.names.size()))
            itm.names.push_back(place.file);
        itm.Add(place.kind, name, place.x, kGround, place.z);
        itm.records.back().flags = kUnlit;
    }
}

int SeaTileObjectCount()
{
    return 2 * kSeaTiles * kSeaTiles + int(std::size(kScenery));
}

void AddSeaSceneryModels(DataFiles& out)
{
    out.push_back({kRock, authoring::ShapeModelBytes(RockSpec())});
    out.push_back({kKelp, authoring::ShapeModelBytes(KelpSpec())});
    out.push_back({kSeaHut, authoring::ShapeModelBytes(HutSpec())});
    out.push_back({kHutInside, authoring::ShapeModelBytes(HutInsideSpec())});
    out.push_back({kSeabed, authoring::ShapeModelBytes(SeabedSpec())});
    out.push_back({kSeaSkyShallows, authoring::ShapeModelBytes(SkySpec(0x2A6E8CFF, 0x4A9EC0FF))});
    out.push_back({kSeaSkyDeep, authoring::ShapeModelBytes(SkySpec(0x0C2A3AFF, 0x143C50FF))});
    out.push_back({kSeaHills, authoring::ShapeModelBytes(HillSpec())});
    out.push_back({kAquariumBackdrop, authoring::ShapeModelBytes(BackdropSpec())});
}

DataFiles SeaPhysics()
{
    // The hut's own shape is its roof, above where fish swim; its interior's two rooms are the
    // closed west half (tag 1: the outside is hidden) and the open east half (tag 2).
    authoring::PhyFile hut;
    hut.Box(0, 0, 6.5f, 0, 6.5f, 0.5f, 6.5f);
    authoring::PhyFile rooms;
    rooms.Box(1, -3, 2, 0, 2.9f, 3, 5.8f);
    rooms.Box(2, 3, 2, 0, 2.9f, 3, 5.8f);
    return {{"model/scene/reef/hut.phy", hut.Bytes()}, {"model/scene/reef/hut_inside.phy", rooms.Bytes()}};
}

} // namespace kit
