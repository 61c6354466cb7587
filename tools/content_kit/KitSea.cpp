// The sea map of a match ("reef", map 1) beyond its ground: the tile object files that place
// bubble streams and the scenery (KitSeaScenery.cpp) on its nine tiles, its two zones (the
// shallows west of x = 96, the deep water east of it) with their names, fog, light, sky boxes and
// background sounds, and the spell visual that casts a spark and throws it as a missile.
#include "KitFiles.h"
#include "KitTables.h"

#include "authoring/TerrainWorldWriter.h"
#include "authoring/TileObjectWriter.h"
#include "authoring/WavWriter.h"

#include <string>
#include <vector>

namespace kit {

namespace {

constexpr int kSeaTileSide = 64;
constexpr const char* kZoneFormat = "iiiuffffffffuufffuufuusssiiifff";
constexpr const char* kSeaSoundFormat = "uuusfffuuuuuuuuuuu";
constexpr const char* kVisualFormat = "uuuuuuuuuuss";
constexpr const char* kVisualStateFormat = "uuuuuuuuuuus";
constexpr const char* kVisualEffectFormat = "ussiiiuuuu";

constexpr const char* kBubbles = "effect/world/bubbles.beff";
constexpr const char* kSpark = "effect/spell/spark.beff";

// A top zone of the sea map: x from minX to maxX over the whole depth of the map.
std::vector<std::string> SeaZone(int id, int minX, int maxX, const char* fog, float fogStart, float fogFar,
                                 const char* diffuse, const char* ambient, int sound, const char* sky,
                                 const char* hills)
{
    return KitSparseRow(kZoneFormat, {{0, std::to_string(id)},
                                      {3, "1"},
                                      {4, std::to_string(minX)},
                                      {6, "0"},
                                      {8, std::to_string(maxX)},
                                      {10, std::to_string(kSeaTiles * kSeaTileSide)},
                                      {12, "1"},
                                      {13, fog},
                                      {14, std::to_string(fogStart)},
                                      {15, std::to_string(fogFar)},
                                      {16, "1"},
                                      {17, diffuse},
                                      {18, ambient},
                                      {20, std::to_string(sound)},
                                      {22, sky},
                                      {23, hills},
                                      {29, "-1"}});
}

std::vector<std::string> SeaSound(int id, int variants, const char* file)
{
    return KitSparseRow(kSeaSoundFormat, {{0, std::to_string(id)}, {1, std::to_string(variants)}, {3, file}, {4, "0.5"}});
}

// A short quiet loop of the test signal, different for every seed.
std::string SeaSoundBytes(uint32_t seed)
{
    constexpr uint32_t kRate = 11025;
    std::vector<int16_t> samples = authoring::TestSignal16(int(kRate / 2), 1, seed);
    for (int16_t& sample : samples)
        sample = int16_t(sample / 16);
    return authoring::WavPcm(1, kRate, 16, authoring::Pcm16Bytes(samples));
}

// An effect that keeps emitting one small particle of the given colour.
std::string SeaEffectBytes(int red, int green, int blue)
{
    return GlowEffectBytes(red, green, blue, -1);
}

} // namespace

const std::vector<KitTable>& SeaTables()
{
    static const std::vector<KitTable> tables = {
        // Zone 71 (whose combat music is track 744) and zone 72 meet at x = 96, which both include.
        {"zones",
         kZoneFormat,
         {SeaZone(kSeaShallows, 0, 96, "1989240", 30, 140, "14737632", "3158064", kSeaShallowsSound,
                  kSeaSkyShallows, "0"),
          SeaZone(kSeaDeep, 96, kSeaTiles * kSeaTileSide, "667196", 10, 70, "8421536", "1052688", kSeaDeepSound,
                  kSeaSkyDeep, kSeaHills)}},
        {"String_Zones_en", "us", {{std::to_string(kSeaShallows), "Kelp Shallows"}, {std::to_string(kSeaDeep), "Coral Deep"}}},
        // The shallows' sound has two variants ("_1" and "_2"); the deep water's one file.
        {"c_sound",
         kSeaSoundFormat,
         {SeaSound(kSeaShallowsSound, 2, "sound/zone_shallows_1.wav"), SeaSound(kSeaDeepSound, 1, "sound/zone_deep.wav"),
          SeaSound(744, 1, "sound/combat_reef.wav")}},
        // Visual 901: states 1 and 2 (the cast) and 3 (the impact) show the spark; its missile
        // flies straight.
        {"c_spellvisual", kVisualFormat, {KitSparseRow(kVisualFormat, {{0, std::to_string(kSeaSparkVisual)}, {2, "9011"}, {3, "9011"}, {4, "9013"}, {7, "9021"}})}},
        {"c_spellvisualstate",
         kVisualStateFormat,
         {KitSparseRow(kVisualStateFormat, {{0, "9011"}, {2, "9022"}}),
          KitSparseRow(kVisualStateFormat, {{0, "9013"}, {2, "9022"}})}},
        {"c_spellvisualeffect",
         kVisualEffectFormat,
         {KitSparseRow(kVisualEffectFormat, {{0, "9021"}, {1, "spark missile"}, {2, kSpark}, {6, "100"}}),
          KitSparseRow(kVisualEffectFormat, {{0, "9022"}, {1, "spark"}, {2, kSpark}, {6, "50"}})}},
    };
    return tables;
}

void AddSeaTileObjects(authoring::WorldFiles& files)
{
    for (int y = 0; y < kSeaTiles; ++y) {
        for (int x = 0; x < kSeaTiles; ++x) {
            authoring::ItmFile itm;
            itm.names = {kBubbles};
            // Two bubble streams a tile, placed differently on each so no two tiles look alike.
            itm.Add(8, 0, float(8 + 12 * x), -2.0f, float(12 + 10 * y));
            itm.Add(8, 0, float(40 + 6 * y), -2.0f, float(44 - 8 * x));
            AddSeaScenery(x, y, itm);
            files.Add(authoring::TilePath("reef", "items", x, y, ".itm"), itm.Bytes());
        }
    }
}

void AddSeaResources(DataFiles& out)
{
    out.push_back({kBubbles, SeaEffectBytes(200, 230, 255)});
    out.push_back({kSpark, SeaEffectBytes(255, 220, 80)});
}

DataFiles SeaSounds()
{
    return {{"sound/zone_shallows_1.wav", SeaSoundBytes(71)},
            {"sound/zone_shallows_2.wav", SeaSoundBytes(72)},
            {"sound/zone_deep.wav", SeaSoundBytes(73)},
            {"sound/combat_reef.wav", SeaSoundBytes(74)}};
}

} // namespace kit
