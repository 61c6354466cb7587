// The creatures of a match on the sea map and the item the second player throws: creature 7001
// (a plain body through its appearance, display and model rows) and item 52, a bullet that
// flies an arc to the point it is aimed at and hits the hero where it lands.
#include "KitFiles.h"
#include "KitTables.h"

#include <string>
#include <vector>

namespace kit {

namespace {

constexpr const char* kProtoFormat = "uuuuuuuuuufuuuuuuuuuuuuuuuuuuuuuuuffsuuuuuuuuuuuuuuuuuuuuuuuufuuuuuussssssssssssussuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu";
constexpr const char* kAppearanceFormat = "uuuuus";
constexpr const char* kDisplayFormat = "uuuuussus";
constexpr const char* kModelFormat = "uissssssssssssssu";

constexpr const char* kAnimationFormat = "usuuu";
constexpr const char* kNamedFileFormat = "us";

constexpr const char* kCreature = "7001";

// The animations a creature's emotes and combat play by id (name, looping, weapon state), the
// emote effects and the nodes they hang on.
std::vector<std::vector<std::string>> AnimationRows()
{
    return {{"1", "idle", "1", "0", "0"}, {"2", "swim", "1", "0", "0"}, {"3", "eat", "0", "0", "0"},
            {"4", "hurt", "0", "0", "0"}, {"5", "disappear", "0", "0", "0"}};
}

// Item 52: hits where it lands (hit mode 2), one hit, a bullet (column 40) flying an arc
// (flags bits 2-3 = 2) at the thrown speed to the point aimed at (range 0), 3 s of life, its own
// size; its look is appearance 52 (KitModels.cpp).
std::vector<std::string> ThrownItemRow()
{
    return KitSparseRow(kProtoFormat,
                        {{0, "52"}, {1, "2"}, {21, "3000"}, {35, "100"}, {40, "1"}, {41, "2000"}, {44, "8"}, {67, "52"}});
}

} // namespace

const std::vector<KitTable>& CreatureTables()
{
    static const std::vector<KitTable> tables = {
        // The creature's name is string 7001 of "String_Creature".
        {"creature_proto",
         kProtoFormat,
         {KitSparseRow(kProtoFormat, {{0, kCreature}, {64, kCreature}, {67, kCreature}}), ThrownItemRow()}},
        {"String_Creature_en", kNamedFileFormat, {{kCreature, "Lobster"}}},
        {"c_animationdata", kAnimationFormat, AnimationRows()},
        {"c_effectdata", kNamedFileFormat, {{"1", "effect/world/bubbles.beff"}}},
        {"c_dummydata", kNamedFileFormat, {{"1", "Dummy_icon"}}},
        {"creature_appearance", kAppearanceFormat, {KitSparseRow(kAppearanceFormat, {{0, kCreature}, {3, kCreature}})}},
        {"creaturedisplayinfo",
         kDisplayFormat,
         {KitSparseRow(kDisplayFormat, {{0, kCreature}, {1, kCreature}, {3, "100"}})}},
        {"creaturemodeldata", kModelFormat, {KitSparseRow(kModelFormat, {{0, kCreature}, {1, "1"}, {2, kKitLobster}})}},
    };
    return tables;
}

} // namespace kit
