// The account's rows: achievements and tasks (the task groups the server's task state names),
// the shop's stores with their name texts (the goods the local server offers), the goods' item
// names and the fish family.
#include "KitTables.h"

#include <map>
#include <string>
#include <vector>

namespace kit {

namespace {

constexpr const char* kAchievementFormat = "uiiiiiuiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiuuuuuuuuuusiu";
constexpr const char* kStoreFormat = "uiiiiiuiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiusuuuuiuuiuuiuuiuuiuu";
constexpr const char* kRaceFamilyFormat = "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu";
constexpr const char* kSpellCreationFormat = "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu";

// An achievement or task: its kind (2 a daily task, 3 a normal task, 4 a task of the fourth
// group, else an achievement), the target of its one condition and its reward in a currency; its
// name (column 47) is the achievement text of its id unless another text is given.
std::vector<std::string> AchievementRow(int id, int kind, int target, int currency, int amount, int name = 0)
{
    return KitSparseRow(kAchievementFormat, {{0, std::to_string(id)},
                                             {6, "1"},
                                             {27, std::to_string(target)},
                                             {47, std::to_string(name ? name : id)},
                                             {48, "10"},
                                             {50, currency ? "2" : "0"},
                                             {53, std::to_string(currency)},
                                             {56, std::to_string(amount)},
                                             {62, std::to_string(kind)}});
}

// A store of one goods entry: the item and its amount; its name is the store text of its id.
std::vector<std::string> StoreRow(int id, int item, int amount)
{
    return KitSparseRow(kStoreFormat, {{0, std::to_string(id)},
                                       {6, "1"},
                                       {17, std::to_string(item)},
                                       {27, std::to_string(amount)},
                                       {47, std::to_string(id)}});
}

// An exchange recipe: one material (goods kind 0: a bag item), one currency cost and one product
// of its goods kind (0 an item, 1 a fish race, 2 a store).
std::vector<std::string> RecipeRow(int id, int material, int count, int currency, int price, int product, int kind)
{
    return KitSparseRow(kSpellCreationFormat, {{0, std::to_string(id)},
                                               {1, std::to_string(material)},
                                               {2, std::to_string(count)},
                                               {19, std::to_string(currency)},
                                               {20, std::to_string(price)},
                                               {29, std::to_string(product)},
                                               {30, "1"},
                                               {32, std::to_string(kind)}});
}

} // namespace

const std::vector<KitTable>& AccountTables()
{
    static const std::vector<KitTable> tables = {
        // 191 is the achievement whose reward the login screen promises (500 of money type 3).
        // 301 and 302 are normal tasks, 401 a task of the fourth group, 201 and 202 daily tasks,
        // 501 a daily challenge, 601 the achievement that opens a mode (named by text 6010), 701
        // and 702 the achievements of chapter 1's levels, 801 and 802 the special achievements of
        // mode 16.
        {"achievement",
         kAchievementFormat,
         {AchievementRow(191, 0, 1, 3, 500), AchievementRow(301, 3, 1, 3, 50), AchievementRow(302, 3, 3, 2, 5),
          AchievementRow(401, 4, 1, 3, 20), AchievementRow(201, 2, 1, 3, 30), AchievementRow(202, 2, 2, 3, 60),
          AchievementRow(501, 2, 1, 2, 10), AchievementRow(601, 0, 1, 0, 0, 6010), AchievementRow(701, 0, 1, 3, 40),
          AchievementRow(702, 0, 1, 3, 40), AchievementRow(801, 0, 1, 3, 25), AchievementRow(802, 0, 5, 3, 25)}},
        // The shop's goods: a fin, energy shells and a crate of fins; 1104 the medal a top-up tier
        // gives; 1123 the guild stone that founding a guild takes.
        {"store",
         kStoreFormat,
         {StoreRow(1101, 316, 1), StoreRow(1102, 462, 3), StoreRow(1103, 316, 10), StoreRow(1104, 722, 1),
          StoreRow(1123, 309, 1)}},
        // The shop's hot goods 1201-1210, and its fish, coupon and suit 1211-1213, are named by the
        // local server's shop scenarios.
        {"String_Store_en",
         "us",
         {{"1101", "Coral fin"},
          {"1102", "Energy shells"},
          {"1103", "Crate of fins"},
          {"1104", "Reef medal"},
          {"1123", "Guild stone"},
          {"1201", "Coral crown"},
          {"1202", "Fin"},
          {"1203", "Shells"},
          {"1204", "Two fins"},
          {"1205", "Shell bag"},
          {"1206", "Three fins"},
          {"1207", "Shell sack"},
          {"1208", "Four fins"},
          {"1209", "Shell crate"},
          {"1210", "Five fins"},
          {"1211", "Clownfish"},
          {"1212", "Crown coupon"},
          {"1213", "Coral suit"}}},
        // The goods' and the pearls' item names, and the one family of fish: the kit's race 1.
        {"String_Item_en", "us", {{"309", "Guild stone"}, {"316", "Coral fin"}, {"462", "Energy shell"}, {"633", "Pearls"}, {"801", "Coral crown"}, {"901", "Crown coupon"}, {"902", "Medal coupon"}}},
        // The texts of the achievements and tasks, and of mode 16's special achievements (its PvE
        // targets).
        {"String_Achievement_en",
         "us",
         {{"191", "Reef explorer"},
          {"201", "Play a match today"},
          {"202", "Win two matches today"},
          {"301", "First dive"},
          {"302", "Eat three fish"},
          {"401", "Win a team match"},
          {"501", "Survive a story level"},
          {"6010", "Open the deep reef"},
          {"801", "Eat two sharks"},
          {"802", "Win five matches"}}},
        {"race_group", kRaceFamilyFormat, {KitSparseRow(kRaceFamilyFormat, {{0, "1"}, {1, "8801"}, {2, "1"}})}},
        // The gallery's exchange recipes the local server lists: three fins and 200 gold for a
        // fish of race 1, five energy shells and 20 reefgems for the crate of fins.
        {"spell_creation", kSpellCreationFormat, {RecipeRow(7001, 316, 3, 0, 200, 1, 1), RecipeRow(7002, 462, 5, 5, 20, 1103, 2)}},
    };
    return tables;
}

} // namespace kit
