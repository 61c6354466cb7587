// The played match's creatures: three kinds in the lobster's body at their own sizes beside the
// lobster itself, and the waves that bring them.
#include "KitMatchCreatures.h"

#include "KitFiles.h"
#include "KitTables.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kit {

namespace {

// The lobster's model row (KitCreatures.cpp), which every kind's display leads to.
constexpr const char* kLobsterModel = "7001";

// The lobster (7001) keeps its rows; the other kinds are new.
const std::vector<KitCreatureKind> kKinds = {
    {7002, "Sprat", 0, KIT_SWIM_SCHOOL, 4.0f, 1000, 60, "model/npc/creature/kit_sprat/kit_sprat.bdae", 0xC8D8E8FF,
     0xF8F8F8FF, 0x6080A0FF},
    {7003, "Shrimp", 0, KIT_SWIM_FLEE, 3.0f, 1000, 70, "model/npc/creature/kit_shrimp/kit_shrimp.bdae", 0xF09070FF,
     0xF8D0C0FF, 0xE06040FF},
    {7001, "Lobster", 1, KIT_SWIM_WANDER, 3.0f, 2500, 100, nullptr, 0, 0, 0},
    {7004, "Grouper", 3, KIT_SWIM_CHASE, 4.5f, 5000, 260, "model/npc/creature/kit_grouper/kit_grouper.bdae", 0x706040FF,
     0xB0A070FF, 0x403020FF},
};

// The first wave comes half a second after the start; the rest keep the sea full.
const std::vector<KitCreatureWave> kWaves = {
    {500, 7002, 5, 10, 8},    {1000, 7003, 3, -12, 4},  {1500, 7001, 2, 18, -14}, {6000, 7002, 5, -16, -12},
    {8000, 7003, 3, 20, 16},  {12000, 7004, 1, -30, 26}, {16000, 7001, 2, -22, 20}, {20000, 7002, 5, 24, -20},
};

// Coins near the start and on the way out, and two beans of the energy item further off.
const std::vector<KitItemPlace> kItemPlaces = {
    {kKitCoinEntry, kKitCoinItem, 6, 2},    {kKitCoinEntry, kKitCoinItem, -6, 2},
    {kKitCoinEntry, kKitCoinItem, 0, -8},   {kKitCoinEntry, kKitCoinItem, 14, 14},
    {kKitBeanEntry, kKitEnergyItem, 10, -4}, {kKitBeanEntry, kKitEnergyItem, -20, -18},
};

// The energy item: its energy gain (column 41), held (bit 14 of column 44, which also lets the
// HUD offer its use) and its looks (column 67), whose display gives the HUD's icon.
constexpr int kEnergyGain = 30;
constexpr uint32_t kHeldItemFlag = 0x4000;
constexpr const char* kEnergyIcon = "item462.png";

// The client's item list holds the creature rows that are no creature, in id order, and a game
// item is its index there: the items up to the kit's own therefore take the lowest ids, those the
// kit gives no part plain rows.
void AddGameItemRows(KitTable& proto, KitTable& appearance, KitTable& display)
{
    for (int32_t item = 0; item <= kKitEnergyItem; ++item)
        proto.rows.push_back(KitSparseRow(kKitCreatureFormat, {{0, std::to_string(item)}}));
    const std::string energy = std::to_string(kKitEnergyItem);
    proto.rows.back() = KitSparseRow(kKitCreatureFormat, {{0, energy},
                                                          {41, std::to_string(kEnergyGain)},
                                                          {44, std::to_string(kHeldItemFlag)},
                                                          {67, energy}});
    appearance.rows.push_back(KitSparseRow(kKitAppearanceFormat, {{0, energy}, {3, energy}}));
    display.rows.push_back(
        KitSparseRow(kKitDisplayFormat, {{0, energy}, {1, std::to_string(kKitBeanEntry)}, {3, "100"}, {6, kEnergyIcon}}));
}

// Goal and reward columns of the level table.
constexpr size_t kChapter = 2, kPlace = 8, kGoalCount = 41, kGoalKind = 42, kGoalValue = 45, kGoals = 3;
constexpr size_t kWonGold = 27, kWonExp = 31, kLostGold = 34, kLostExp = 38;

const std::vector<std::string>* LevelRow(int chapter, int place)
{
    for (const KitTable& table : KitAllTables()) {
        if (std::string(table.name) != "gamelevel")
            continue;
        for (const std::vector<std::string>& row : table.rows)
            if (row.size() > kGoalValue + kGoals && std::strtol(row[kChapter].c_str(), nullptr, 10) == chapter &&
                std::strtol(row[kPlace].c_str(), nullptr, 10) == place)
                return &row;
    }
    return nullptr;
}

int64_t Cell(const std::vector<std::string>& row, size_t column)
{
    return std::strtoll(row[column].c_str(), nullptr, 10);
}

} // namespace

const std::vector<KitCreatureKind>& KitCreatureKinds()
{
    return kKinds;
}

const KitCreatureKind* KitFindCreatureKind(uint32_t entry)
{
    const auto it = std::find_if(kKinds.begin(), kKinds.end(), [entry](const KitCreatureKind& k) { return k.entry == entry; });
    return it == kKinds.end() ? nullptr : &*it;
}

const std::vector<KitCreatureWave>& KitCreatureWaves(int)
{
    return kWaves;
}

const std::vector<KitItemPlace>& KitItemPlaces(int)
{
    return kItemPlaces;
}

const std::vector<KitTable>& CreatureKindTables()
{
    static const std::vector<KitTable> tables = [] {
    std::vector<KitTable> tables;
    KitTable proto{"creature_proto", kKitCreatureFormat, {}};
    KitTable appearance{"creature_appearance", kKitAppearanceFormat, {}};
    KitTable display{"creaturedisplayinfo", kKitDisplayFormat, {}};
    KitTable names{"String_Creature_en", "us", {}};
    KitTable models{"creaturemodeldata", kKitModelFormat, {}};
    for (const KitCreatureKind& kind : kKinds) {
        if (std::string(kLobsterModel) == std::to_string(kind.entry))
            continue;
        const std::string id = std::to_string(kind.entry);
        proto.rows.push_back(KitSparseRow(kKitCreatureFormat, {{0, id}, {64, id}, {67, id}}));
        appearance.rows.push_back(KitSparseRow(kKitAppearanceFormat, {{0, id}, {3, id}}));
        // Its own model row, with the lobster's sounds.
        display.rows.push_back(KitSparseRow(kKitDisplayFormat, {{0, id}, {1, id}, {3, std::to_string(kind.scalePercent)}}));
        models.rows.push_back(KitSparseRow(kKitModelFormat, {{0, id}, {1, "1"}, {2, kind.model}, {16, kLobsterModel}}));
        names.rows.push_back({id, kind.name});
    }
    AddGameItemRows(proto, appearance, display);
    for (KitTable* t : {&proto, &appearance, &display, &names, &models})
        tables.push_back(*t);
    return tables;
    }();
    return tables;
}

std::vector<KitLevelGoal> KitLevelGoals(int chapter, int place)
{
    std::vector<KitLevelGoal> goals;
    const std::vector<std::string>* row = LevelRow(chapter, place);
    if (!row)
        return goals;
    const int64_t count = std::clamp<int64_t>(Cell(*row, kGoalCount), 0, kGoals);
    for (size_t g = 0; g < size_t(count); ++g) {
        KitLevelGoal goal{int(Cell(*row, kGoalKind + g)), std::max<int64_t>(0, Cell(*row, kGoalValue + g))};
        // An eat goal reads "creature,count", as the level's card does.
        const std::string& text = (*row)[kGoalValue + g];
        if (const size_t comma = text.find(','); goal.kind == kKitGoalEat && comma != std::string::npos) {
            goal.creature = uint32_t(std::max<int64_t>(0, goal.value));
            goal.value = std::max<int64_t>(0, std::strtoll(text.c_str() + comma + 1, nullptr, 10));
        }
        goals.push_back(goal);
    }
    return goals;
}

KitLevelPay KitLevelReward(int chapter, int place, bool won)
{
    KitLevelPay pay;
    if (const std::vector<std::string>* row = LevelRow(chapter, place)) {
        pay.gold = Cell(*row, won ? kWonGold : kLostGold);
        pay.exp = Cell(*row, won ? kWonExp : kLostExp);
    }
    return pay;
}

} // namespace kit
