// The creatures of a match on the sea map, its pickups and the item the second player throws:
// creature 7001 (a plain body through its appearance, display and model rows, with its name, its
// sounds, the animations and emote effects played on it by id), the pickups 7010 (a coin) and 7018
// (a bean), the team flags 56 and 57, the robot 7020 (a computer fish in the lobster's body), and
// item 52, a bullet that flies an arc to the point it is aimed at and hits the hero where it lands;
// the quest givers' head icons.
#include "KitFiles.h"
#include "KitTables.h"

#include "authoring/PngWriter.h"
#include "authoring/WavWriter.h"

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kit {

namespace {


constexpr const char* kAnimationFormat = "usuuu";
constexpr const char* kNamedFileFormat = "us";

constexpr const char* kSoundFormat = "uuusfffuuuuuuuuuuu";
constexpr const char* kSolutionFormat = "uuuuuuuuuuuuuuus";

constexpr const char* kCreature = "7001";
constexpr const char* kRobot = "7020";

// The creature's sounds: what it plays eating (state 6), dying (8) and hurt (10), through its
// model row's sound solution.
struct KitCreatureSound {
    int id;
    size_t state;
    const char* file;
};
constexpr KitCreatureSound kCreatureSounds[] = {
    {7106, 6, "sound/creature_eat.wav"},
    {7108, 8, "sound/creature_death.wav"},
    {7110, 10, "sound/creature_hurt.wav"},
};

std::vector<std::vector<std::string>> CreatureSoundRows()
{
    std::vector<std::vector<std::string>> rows;
    for (const KitCreatureSound& sound : kCreatureSounds)
        rows.push_back(KitSparseRow(kSoundFormat, {{0, std::to_string(sound.id)}, {1, "1"}, {3, sound.file}, {4, "0.8"}}));
    return rows;
}

std::vector<std::string> SoundSolutionRow()
{
    std::map<size_t, std::string> cells = {{0, kCreature}, {15, "kit_lobster"}};
    for (const KitCreatureSound& sound : kCreatureSounds)
        cells[1 + sound.state] = std::to_string(sound.id);
    return KitSparseRow(kSolutionFormat, cells);
}

// The animations a creature's emotes and combat play by id (name, looping, weapon state), the
// emote effects and the nodes they hang on.
std::vector<std::vector<std::string>> AnimationRows()
{
    return {{"1", "idle", "1", "0", "0"}, {"2", "swim", "1", "0", "0"}, {"3", "eat", "0", "0", "0"},
            {"4", "hurt", "0", "0", "0"}, {"5", "disappear", "0", "0", "0"}};
}

// Item 52: hits where it lands (hit mode 2), one hit, a bullet (column 40) flying an arc
// (flags bits 2-3 = 2) at the thrown speed to the point aimed at (range 0), 3 s of life, its own
// size; its look is appearance 52 (KitModels.cpp) lying as a pickup, the pearl model in flight
// with the sea map's spark flying along (effect slot 2) and its bubbles where it ends (slot 3).
std::vector<std::string> ThrownItemRow()
{
    return KitSparseRow(kKitCreatureFormat, {{0, "52"},
                                       {1, "2"},
                                       {21, "3000"},
                                       {35, "100"},
                                       {40, "1"},
                                       {41, "2000"},
                                       {44, "8"},
                                       {67, "52"},
                                       {76, "effect/spell/spark.beff"},
                                       {77, "effect/world/bubbles.beff"},
                                       {81, kKitPearl}});
}

// Item 13, the thaw: thrown like item 52 (same flight, look and life) but meant for the thrower's
// own side (flags bit 0: it spares the thrower's team); a frozen fish it reaches lifts its freezes.
std::vector<std::string> ThawItemRow()
{
    std::vector<std::string> row = ThrownItemRow();
    row[0] = "13";
    row[44] = "9";
    return row;
}

// A pickup's or a tank decoration's creature row: its looks are the appearance of its own id
// (KitModels.cpp); which game item a pickup stands for comes with it from the server.
std::vector<std::string> PickupRow(int entry)
{
    return KitSparseRow(kKitCreatureFormat, {{0, std::to_string(entry)}, {67, std::to_string(entry)}});
}

// A trophy's creature row: its looks are the appearance of its own id (KitModels.cpp), its name
// the "String_Creature" row of its own id.
std::vector<std::string> TrophyRow(int entry)
{
    const std::string id = std::to_string(entry);
    return KitSparseRow(kKitCreatureFormat, {{0, id}, {64, id}, {67, id}});
}

std::vector<std::vector<std::string>> CreatureNames()
{
    std::vector<std::vector<std::string>> rows = {
        {kCreature, "Lobster"}, {kRobot, "Robot"}, {kKitHomeFishName, "Clownfish"}};
    const char* const honour[] = {"Bronze Cup", "Silver Cup", "Gold Cup"};
    for (size_t i = 0; i < std::size(kKitTrophies); ++i)
        rows.push_back({std::to_string(kKitTrophies[i].kind), honour[i]});
    rows.push_back({std::to_string(kKitDefaultWeekTrophy.kind), "Coral Branch"});
    const char* const week[] = {"Ruby Crown Cup", "Sapphire Cup", "Emerald Cup", "Pearl Cup", "Shell Cup"};
    for (size_t i = 0; i < std::size(kKitWeekTrophies); ++i)
        rows.push_back({std::to_string(kKitWeekTrophies[i].kind), week[i]});
    return rows;
}

std::vector<std::vector<std::string>> CreatureRows()
{
    std::vector<std::vector<std::string>> rows = {
        KitSparseRow(kKitCreatureFormat, {{0, kCreature}, {64, kCreature}, {67, kCreature}}), ThrownItemRow(),
        ThawItemRow(),
        PickupRow(kKitCoinEntry), PickupRow(kKitBeanEntry), PickupRow(kKitFlagEntries[0]), PickupRow(kKitFlagEntries[1]),
        KitSparseRow(kKitCreatureFormat, {{0, kRobot}, {64, kRobot}, {67, kCreature}}), PickupRow(kKitPodiumKind),
        PickupRow(kKitRingBottleKind), TrophyRow(kKitDefaultWeekTrophy.kind)};
    for (const KitTrophy& trophy : kKitTrophies)
        rows.push_back(TrophyRow(trophy.kind));
    for (const KitTrophy& trophy : kKitWeekTrophies)
        rows.push_back(TrophyRow(trophy.kind));
    return rows;
}

} // namespace

const std::vector<KitTable>& CreatureTables()
{
    static const std::vector<KitTable> tables = {
        // The creature's name is string 7001 of "String_Creature".
        {"creature_proto", kKitCreatureFormat, CreatureRows()},
        {"String_Creature_en", kNamedFileFormat, CreatureNames()},
        {"c_animationdata", kAnimationFormat, AnimationRows()},
        {"c_effectdata", kNamedFileFormat, {{"1", "effect/world/bubbles.beff"}}},
        {"c_dummydata", kNamedFileFormat, {{"1", "Dummy_icon"}}},
        {"creature_appearance", kKitAppearanceFormat, {KitSparseRow(kKitAppearanceFormat, {{0, kCreature}, {3, kCreature}})}},
        {"creaturedisplayinfo",
         kKitDisplayFormat,
         {KitSparseRow(kKitDisplayFormat, {{0, kCreature}, {1, kCreature}, {3, "100"}})}},
        // Column 16: the sound solution.
        {"creaturemodeldata",
         kKitModelFormat,
         {KitSparseRow(kKitModelFormat, {{0, kCreature}, {1, "1"}, {2, kKitLobster}, {16, kCreature}})}},
        {"sound_solution", kSolutionFormat, {SoundSolutionRow()}},
        {"c_sound", kSoundFormat, CreatureSoundRows()},
    };
    return tables;
}

DataFiles CreatureSounds()
{
    DataFiles out;
    uint32_t seed = 81;
    for (const KitCreatureSound& sound : kCreatureSounds) {
        // A short burst of the test signal, a different one for each sound.
        constexpr uint32_t kRate = 11025;
        const std::vector<int16_t> samples = authoring::TestSignal16(int(kRate / 4), 1, seed++);
        out.push_back({sound.file, authoring::WavPcm(1, kRate, 16, authoring::Pcm16Bytes(samples))});
    }
    return out;
}

void AddHeadIcons(DataFiles& out)
{
    // A quest to take is yellow, a finished one green, one under way grey, one above the
    // player's level red; the special ones are a shade of their own.
    const struct {
        const char* name;
        uint32_t rgba;
    } icons[] = {
        {"ui_head_questlowLevel.png", 0xC03030FFu},        {"ui_head_questunfinished.png", 0xA0A0A0FFu},
        {"ui_head_questavailable_special.png", 0xF08020FFu}, {"ui_head_questavailable.png", 0xF0D020FFu},
        {"ui_head_questfinished_special.png", 0x20C0C0FFu},  {"ui_head_questfinished.png", 0x30C040FFu},
    };
    for (const auto& icon : icons)
        out.push_back({std::string("ui/icons/head/") + icon.name, authoring::PngSolid(32, 32, icon.rgba)});
}

} // namespace kit
