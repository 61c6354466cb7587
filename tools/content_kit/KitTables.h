#pragma once
// The kit's data tables as text: each table its column letters and rows. KitTables.cpp writes
// them all; a feature with tables of its own keeps them in a file of its own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

struct KitTable {
    const char* name;
    const char* format; // one letter per column: u, i (32-bit), f (float), s (text)
    std::vector<std::vector<std::string>> rows; // the first cell is the row's id
};

// The columns of the spell and spell-effect tables, which several features fill.
// The creature tables' row formats: prototypes, appearances, displays and models.
constexpr const char* kKitCreatureFormat = "uuuuuuuuuufuuuuuuuuuuuuuuuuuuuuuuuffsuuuuuuuuuuuuuuuuuuuuuuuufuuuuuussssssssssssussuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu";
constexpr const char* kKitAppearanceFormat = "uuuuus";
constexpr const char* kKitDisplayFormat = "uuuuussus";
constexpr const char* kKitModelFormat = "uissssssssssssssu";
constexpr const char* kKitSpellFormat = "uiusuuuuuusuiiiuuuffffuuuuuuuuuuuuuuuufuuuuuuuuuuuuu";
constexpr const char* kKitSpellEffectFormat = "uuuuufuuiiiuiiiiiiiiisss";

// A row of `format` with every cell 0 (empty for texts) but the given ones (column -> text).
std::vector<std::string> KitSparseRow(const char* format, const std::map<size_t, std::string>& cells);

// The tables of the sea map: its zones and their names, the sound table and the spell visuals.
const std::vector<KitTable>& SeaTables();
// The creature and thrown-item rows of a match.
const std::vector<KitTable>& CreatureTables();
// The rows that lead the kit's fish, creature and item to their models (KitModels.cpp).
const std::vector<KitTable>& ModelTables();
// The menus' sounds: their rows of the sound table and the bank they play in.
std::vector<KitTable> SoundTables();
// The spells and spell effects of the aura buffs that circle a player (KitAuras.cpp).
const std::vector<KitTable>& AuraTables();
// The account's achievements and tasks, and the shop's stores with their names (KitAccount.cpp).
const std::vector<KitTable>& AccountTables();
// The newcomer task chain and its texts (KitTasks.cpp).
const std::vector<KitTable>& TaskTables();
// The rich-text markup's and the chat's tables, text tables in both languages (KitRichText.cpp).
const std::vector<KitTable>& RichTextTables();

// Every table the kit writes, the rows of all features joined.
const std::vector<KitTable>& KitAllTables();

// How long the story level at `place` of `chapter` is survived to win it (its survive goal), in
// milliseconds; 0 for a level without that goal or no such level.
int64_t KitLevelSurviveMs(int chapter, int place);

} // namespace kit
