#pragma once
// The creatures a played match fills its sea with: each kind's creature row (its size through its
// display row's scale), the level it eats and is eaten by, how it swims, what eating it scores, and
// the waves in which the kinds come, placed around the arena's centre.
#include "KitTables.h"

#include <cstdint>
#include <vector>

namespace kit {

// How a kind swims.
enum KitSwim : int {
    KIT_SWIM_WANDER = 0, // from one chosen point to the next
    KIT_SWIM_SCHOOL = 1, // with the others of its wave, and away from a bigger fish
    KIT_SWIM_FLEE = 2,   // wanders, away from a bigger fish
    KIT_SWIM_CHASE = 3,  // wanders, after the nearest smaller fish
};

struct KitCreatureKind {
    uint32_t entry;     // its creature row
    const char* name;   // its name text
    int level;          // a fish of a higher level eats it
    int swim;           // KitSwim
    float speed;        // units a second
    int score;          // what eating it scores
    int scalePercent;   // its display row's scale
    // Its own fish-shaped model and the model's colours (body, stripe, fins); null: the lobster's.
    const char* model;
    uint32_t body, stripe, fins;
};

struct KitCreatureWave {
    int atMs;      // after the match's start
    uint32_t entry;
    int count;
    float dx, dz;  // the wave's place, from the arena's centre
};

const std::vector<KitCreatureKind>& KitCreatureKinds();
// The kind of a creature row; null for a row of no kind.
const KitCreatureKind* KitFindCreatureKind(uint32_t entry);
// The waves of a match of `mode` (a story level's or a room's).
const std::vector<KitCreatureWave>& KitCreatureWaves(int mode);
// The kinds' rows of the creature tables (prototype, appearance, display, name).
const std::vector<KitTable>& CreatureKindTables();

// The match's game items, which are their indexes in the client's item list: a coin (a spinning
// pickup that counts coins and fills no slot) and the energy item a fish holds and uses.
constexpr int32_t kKitCoinItem = 10;
constexpr int32_t kKitEnergyItem = 11;

// The map's item places: the pickup lying there (its creature row), the game item it stands for
// and its place from the arena's centre.
struct KitItemPlace {
    uint32_t entry;
    int32_t item;
    float dx, dz;
};
const std::vector<KitItemPlace>& KitItemPlaces(int mode);

// The race mode ("Reef race"): the first player to score this much wins it.
constexpr int kKitRaceMode = 16;
constexpr int64_t kKitRacePoints = 10000;

// A level's goals: kind and value (the level table's goal columns); an eat goal's value is the
// count of its creature row's creatures (0: of any kind).
struct KitLevelGoal {
    int kind;
    int64_t value;
    uint32_t creature = 0;
};
constexpr int kKitGoalSurvive = 1; // seconds alive
constexpr int kKitGoalEat = 2;     // creatures eaten
constexpr int kKitGoalScore = 4;   // score reached
std::vector<KitLevelGoal> KitLevelGoals(int chapter, int place);
// The gold and experience the level pays, won (its first reward set) or lost (its second).
struct KitLevelPay {
    int64_t gold = 0, exp = 0;
};
KitLevelPay KitLevelReward(int chapter, int place, bool won);

} // namespace kit
