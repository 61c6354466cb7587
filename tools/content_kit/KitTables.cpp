// The data tables the kit's game reads ("tables/<name>.tbl" in "res.bin"): one entry per table
// with its column letters and its rows, each cell as text (numbers in decimal). A feature that
// reads a table adds its rows here.
#include "KitFishGallery.h"
#include "KitGallery.h"
#include "KitTutorials.h"
#include "KitFiles.h"
#include "KitTables.h"
#include "KitStory.h"
#include "KitMarriage.h"
#include "KitMatchCreatures.h"

#include "authoring/TableWriter.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace kit {

std::vector<std::string> KitSparseRow(const char* format, const std::map<size_t, std::string>& cells)
{
    std::vector<std::string> row;
    for (size_t i = 0; format[i]; ++i) {
        const auto it = cells.find(i);
        row.push_back(it != cells.end() ? it->second : format[i] == 's' ? "" : "0");
    }
    return row;
}

namespace {

// Item prototypes: id, class, subclass, name text, ..., the effect kind in column 9.
constexpr const char* kItemFormat = "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuffuffuuuufuuuuuuuuuuuuuuuuuuuuuufuuuuuuuuuuuuiuuusuuuusuuu";
constexpr const char* kCreateInfoFormat = "uuuuuuffffuuuuuuuuuuu";
constexpr const char* kGameLevelFormat = "uuuiiiiiiiiiiiiiuiisuuuuuuissssssssssssssiiiisssiiiiisiiusuiu";

// A main-line single-player level: its name text, chapter (story type), place in the chapter, map,
// mode and players, the shallows' picture; no tutorial.
std::vector<std::string> KitLevelRow(int id, int nameId, int chapter, int place, int map, int mode, int players)
{
    return KitSparseRow(kGameLevelFormat, {{0, std::to_string(id)},
                                           {1, std::to_string(nameId)},
                                           {2, std::to_string(chapter)},
                                           {8, std::to_string(place)},
                                           {9, std::to_string(map)},
                                           {10, std::to_string(mode)},
                                           {52, "-1"},
                                           {57, "shallows"},
                                           {58, std::to_string(players)},
                                           {59, "-1"}});
}

// The first level's card: its star scores (columns 4 and 5), two goals (survive 90 s, a score of
// 12000), its first rewards: 50 gold (column 27) and 20 experience (column 31), and
// what a lost try still pays: 10 gold (column 34) and 5 experience (column 38).
std::vector<std::string> KitLevelRewards(std::vector<std::string> row)
{
    row[4] = "5000";
    row[5] = "12000";
    row[41] = "2";
    row[42] = "1";
    row[43] = "4";
    row[45] = "90";
    row[46] = "12000";
    row[27] = "50";
    row[31] = "20";
    row[34] = "10";
    row[38] = "5";
    return row;
}

// The second chapter's first level is won by surviving 10 s having eaten three creatures of any
// kind (goal kind 2, "creature,count", creature 0), and pays as the first level does.
std::vector<std::string> KitEatingLevel(std::vector<std::string> row)
{
    row[41] = "2";
    row[42] = "1";
    row[43] = "2";
    row[45] = "10";
    row[46] = "0,3";
    row[27] = "50";
    row[31] = "20";
    row[34] = "10";
    row[38] = "5";
    return row;
}

const std::vector<KitTable>& KitTablesList()
{
    static const std::vector<KitTable> tables = {
        // Maps: 1 the sea map of a match, 3 the home aquarium, 9 the solo teaching match's sea. Column 10 names the world file;
        // column 9, which the client does not read, holds another name so that a reader of the
        // wrong column finds no world. Column 19 names the picture the room creation shows.
        {"map_info",
         "uuuuufffussuuufuuuss",
         {
             {"1", "0", "0", "0", "0", "0", "0", "0", "0", "zone_reef", "reef", "0", "0", "0", "0", "0", "0", "0", "Reef", "map_reef.png"},
             {"3", "0", "0", "0", "0", "0", "0", "0", "0", "zone_aquarium", "aquarium", "0", "0", "0", "0", "0", "0", "0",
              "Aquarium", "map_aquarium.png"},
             {"9", "0", "0", "0", "0", "0", "0", "0", "0", "zone_teach", "teach", "0", "0", "0", "0", "0", "0", "0",
              "Teaching reef", "map_teach.png"},
         }},
        // Levels of two chapters on the sea map: chapter 1 of two one-player levels, chapter 2 of a
        // one-player and a two-player level.
        {"gamelevel",
         kGameLevelFormat,
         {KitLevelRewards(KitLevelRow(101, 1, 1, 1, 1, 12, 1)), KitLevelRow(102, 2, 1, 2, 1, 12, 1),
          KitEatingLevel(KitLevelRow(201, 3, 2, 1, 1, 12, 1)), KitLevelRow(202, 4, 2, 2, 1, 13, 2)}},
        {"String_GameLevel_en", "us", {{"1", "Shallows"}, {"2", "Kelp gate"}, {"3", "Deep trench"}, {"4", "Twin vents"}}},
        // Special items (class 0, subclass 9) a mode may allow, named by their name texts: 316 heals
        // (effect 56), 462 restores energy (effect 11). 309 is the guild stone (named by its name text 309). 633 is the
        // pearls the top bar counts (named by its name text 633),
        // 310 its double-gold bonus. 801 is a crown the shop sells (named by its name text 801), worn
        // on the head (type 1), adding 5 to speed (attribute 2). 901 is a coupon (class 3) that takes
        // the crown's goods 1201 to 85 %, 902 one that takes the medal's goods 1104 to 70 %.
        {"items",
         kItemFormat,
         {KitSparseRow(kItemFormat, {{0, "316"}, {2, "9"}, {3, "316"}, {9, "56"}}),
          KitSparseRow(kItemFormat, {{0, "462"}, {2, "9"}, {3, "462"}, {9, "11"}}), KitSparseRow(kItemFormat, {{0, "633"}, {3, "633"}}),
          KitSparseRow(kItemFormat, {{0, "310"}}), KitSparseRow(kItemFormat, {{0, "309"}, {3, "309"}}), KitSparseRow(kItemFormat, {{0, "801"}, {3, "801"}, {11, "1"}, {27, "2"}, {28, "5"}}),
          KitSparseRow(kItemFormat, {{0, "901"}, {2, "3"}, {3, "901"}, {8, "85"}, {9, "1201"}}),
          KitSparseRow(kItemFormat, {{0, "902"}, {2, "3"}, {3, "902"}, {8, "70"}, {9, "1104"}}),
          // 731: the proposal ring (named by its name text 731).
          KitSparseRow(kItemFormat, {{0, "731"}, {3, "731"}})}},
        // The special items' display rows: the icon the picker shows for each.
        {"itemdisplayinfo",
         "uuussssuuu",
         {{"316", "0", "0", "", "", "item316.png", "", "0", "0", "0"},
          {"462", "0", "0", "", "", "item462.png", "", "0", "0", "0"}}},
        // The creation info of the kit's fish race 1: its base speed, endurance, anger and hp
        // (columns 12, 13, 14 and 16) as the attribute panels show them.
        {"playercreateinfo",
         kCreateInfoFormat,
         {KitSparseRow(kCreateInfoFormat, {{0, "1"}, {1, "1"}, {12, "120"}, {13, "90"}, {14, "60"}, {16, "800"}})}},
    };
    static const std::vector<KitTable> all = [] {
        std::vector<KitTable> joined = tables;
        // A table two features fill (the sound table) is written once with the rows of both.
        auto add = [&joined](const KitTable& t) {
            for (KitTable& known : joined)
                if (std::string(known.name) == t.name) {
                    known.rows.insert(known.rows.end(), t.rows.begin(), t.rows.end());
                    return;
                }
            joined.push_back(t);
        };
        for (const auto& more : {SeaTables(), CreatureTables(), ModelTables(), SoundTables(), AccountTables(), TaskTables(), RichTextTables(),
                                 AuraTables(), StoryTables(), TutorialTables(), MarriageTables(), CreatureKindTables()})
            for (const KitTable& t : more)
                add(t);
        for (const KitTable& t : GalleryTables())
            add(t);
        for (const KitTable& t : FishGalleryTables())
            add(t);
        return joined;
    }();
    return all;
}

// The record of one row; false (logged) when the row does not fit the table's columns.
bool KitTableRecord(authoring::TableWriter& w, const KitTable& table, const std::vector<std::string>& row,
                    std::string& out)
{
    const std::string format = table.format;
    if (row.size() != format.size()) {
        LOG_E("content kit: table %s: a row of %zu cells for %zu columns", table.name, row.size(), format.size());
        return false;
    }
    for (size_t i = 0; i < format.size(); ++i) {
        const std::string& cell = row[i];
        switch (format[i]) {
        case 'u':
            authoring::TableWriter::Put32(out, uint32_t(std::strtoul(cell.c_str(), nullptr, 10)));
            break;
        case 'i':
            authoring::TableWriter::Put32(out, uint32_t(int32_t(std::strtol(cell.c_str(), nullptr, 10))));
            break;
        case 'f':
            authoring::TableWriter::PutFloat(out, std::strtof(cell.c_str(), nullptr));
            break;
        case 's':
            authoring::TableWriter::Put32(out, cell.empty() ? 0 : w.TextBase() + w.AddText(cell));
            authoring::TableWriter::Put16(out, uint16_t(cell.size()));
            break;
        default:
            LOG_E("content kit: table %s: column letter %c is not written", table.name, format[i]);
            return false;
        }
    }
    return true;
}

} // namespace

const std::vector<KitTable>& KitAllTables()
{
    return KitTablesList();
}

void AddTables(DataFiles& out)
{
    for (const KitTable& table : KitTablesList()) {
        authoring::TableWriter w(table.format);
        for (const std::vector<std::string>& row : table.rows) {
            std::string record;
            if (KitTableRecord(w, table, row, record))
                w.AddRecord(uint32_t(std::strtoul(row[0].c_str(), nullptr, 10)), record);
        }
        out.push_back({std::string("tables/") + table.name + ".tbl", w.Build()});
    }
}

int64_t KitLevelSurviveMs(int chapter, int place)
{
    // The level table's chapter, place, goal count, goal kinds and goal values.
    constexpr size_t kChapter = 2, kPlace = 8, kGoalCount = 41, kGoalKind = 42, kGoalValue = 45, kGoals = 3;
    constexpr long kSurvive = 1;
    for (const KitTable& table : KitTablesList()) {
        if (std::string(table.name) != "gamelevel")
            continue;
        for (const std::vector<std::string>& row : table.rows) {
            if (row.size() < kGoalValue + kGoals || std::strtol(row[kChapter].c_str(), nullptr, 10) != chapter ||
                std::strtol(row[kPlace].c_str(), nullptr, 10) != place)
                continue;
            const long goals = std::strtol(row[kGoalCount].c_str(), nullptr, 10);
            for (size_t g = 0; g < kGoals && long(g) < goals; ++g)
                if (std::strtol(row[kGoalKind + g].c_str(), nullptr, 10) == kSurvive)
                    return std::max(0L, std::strtol(row[kGoalValue + g].c_str(), nullptr, 10)) * int64_t(1000);
            return 0;
        }
    }
    return 0;
}

} // namespace kit
