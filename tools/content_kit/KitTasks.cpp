// The newcomer task chain the task screen shows: four stages of normal tasks, each task naming
// the one before it, with currency and item rewards, a stage end at the close of each stage and
// the level-5 task in the last one; the online-time tasks the home screen's reward pop-up walks;
// their names and descriptions.
#include "KitTables.h"

#include <map>
#include <string>
#include <vector>

namespace kit {

namespace {

constexpr const char* kChainAchievementFormat = "uiiiiiuiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiuuuuuuuuuusiu";
// The condition kind that links the chain: a task's second condition names its predecessor.
constexpr int kChainCondition = 40;
constexpr int kCoralFinStore = 1101;

struct ChainTask {
    int id;
    int previous;      // 0 for the first
    bool item;         // an item reward (the store), else gold
    int amount;        // the gold, or the store id
    const char* name;
    const char* description; // a stage end's holds "%s" for its reward
};

// In chain order; the stage ends are 3003, 3005, 3007 and 3008 ("NewbieTask" in the kit's
// configuration).
const ChainTask kChain[] = {
    {3001, 0, false, 50, "First steps", "Open the task screen."},
    {3002, 3001, true, kCoralFinStore, "A fin of your own", "Dress your fish in a new fin."},
    {3003, 3002, false, 100, "Beginner's prize", "Your prize for the beginner stage: %s."},
    {609, 3003, false, 60, "Learn the controls", "Play the teaching match."},
    {3005, 609, false, 150, "Newbie's prize", "Your prize for the newbie stage: %s."},
    {3006, 3005, false, 80, "Join a guild", "Find a guild that suits you."},
    {3007, 3006, false, 200, "Advanced prize", "Your prize for the advanced stage: %s."},
    {954, 3007, false, 90, "Reach level 5", "Grow your fish to level 5."},
    {3008, 954, false, 300, "Master of the reef", "Your prize for the last stage: %s."},
};

constexpr int kChainDescriptionBase = 5000;

// The online-time chain: the condition kind, then each task's seconds online and reward.
constexpr int kOnlineTimeCondition = 35;

struct OnlineTask {
    int id;
    int seconds;
    bool item;   // an item reward (the store), else gold
    int amount;  // the gold, or the store id
    const char* name;
};

const OnlineTask kOnlineTasks[] = {
    {3101, 60, false, 40, "One minute online"},
    {3102, 300, true, kCoralFinStore, "Five minutes online"},
    {3103, 900, false, 120, "Fifteen minutes online"},
};

// A task of one condition and one reward in the chain's columns: 6 conditions, 7 the kind, 27
// the target, 47 the name, 50/53/56 the reward's kind, id and count, 62 the normal list.
std::vector<std::string> OnlineRow(const OnlineTask& t)
{
    return KitSparseRow(kChainAchievementFormat, {{0, std::to_string(t.id)},
                                                  {6, "1"},
                                                  {7, std::to_string(kOnlineTimeCondition)},
                                                  {27, std::to_string(t.seconds)},
                                                  {47, std::to_string(t.id)},
                                                  {50, t.item ? "1" : "2"},
                                                  {53, t.item ? std::to_string(t.amount) : "2"},
                                                  {56, t.item ? "1" : std::to_string(t.amount)},
                                                  {62, "3"}});
}

std::vector<std::string> ChainRow(const ChainTask& t)
{
    std::map<size_t, std::string> cells = {{0, std::to_string(t.id)},
                                           {6, t.previous ? "2" : "1"},
                                           {7, std::to_string(kChainCondition)},
                                           {17, std::to_string(t.id)},
                                           {27, "1"},
                                           {47, std::to_string(t.id)},
                                           {50, t.item ? "1" : "2"},
                                           {53, t.item ? std::to_string(t.amount) : "3"},
                                           {56, t.item ? "1" : std::to_string(t.amount)},
                                           {59, std::to_string(kChainDescriptionBase + t.id)},
                                           {62, "3"}};
    if (t.previous) {
        cells[8] = std::to_string(kChainCondition);
        cells[18] = std::to_string(t.previous);
    }
    return KitSparseRow(kChainAchievementFormat, cells);
}

} // namespace

const std::vector<KitTable>& TaskTables()
{
    static const std::vector<KitTable> tables = [] {
        KitTable rows{"achievement", kChainAchievementFormat, {}};
        KitTable texts{"String_Achievement_en", "us", {}};
        for (const ChainTask& t : kChain) {
            rows.rows.push_back(ChainRow(t));
            texts.rows.push_back({std::to_string(t.id), t.name});
            texts.rows.push_back({std::to_string(kChainDescriptionBase + t.id), t.description});
        }
        for (const OnlineTask& t : kOnlineTasks) {
            rows.rows.push_back(OnlineRow(t));
            texts.rows.push_back({std::to_string(t.id), t.name});
        }
        return std::vector<KitTable>{rows, texts};
    }();
    return tables;
}

} // namespace kit
