#pragma once
// The records behind the lobby's questions about game modes, maps and the player's power:
// one mode record per mode and player-count variant, the maps offered for room creation, the
// power the modes cost, the challenges a mode allows a day and the special-item cool-down.
#include "Game/data/ShopRows.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One game mode in one player-count variant, as the mode list sends it (copied by value).
struct _st_game_mode_data {
    // The mode's place within its group on the mode choice screen.
    uint32_t modeKind = 0;
    uint32_t modeId = 0;
    std::string nameKey;
    std::string shortNameKey;
    std::string text3;
    std::string text4;
    // The mode's group (tab) on the mode choice screen: 0, 1, 2 or 8.
    int32_t value24 = 0;
    // -1: always locked.
    int32_t requiredLevel = 1;
    int32_t value32 = -1;
    int32_t maxUsers = 0;
    int32_t minUsers = 0;
    int32_t extraCount = 0;
    int32_t value48 = 0;
    uint8_t flag52 = 0;
    uint8_t flag53 = 0;
    uint8_t flag54 = 1;
    uint8_t flag55 = 1;
    int32_t value56 = 0;
    int32_t value60 = 0;
    std::string text5;
    std::string text6;
    // Not in the mode list; becomes attribute 17 of a prepared or created room.
    uint32_t searchValue = 0;
};

// A map offered for room creation.
struct _st_map_info {
    int32_t mapId = -1;
    std::string name;
    // Picture file under "texture/2d/"; the room-creation screen loads and owns the texture.
    std::string picture;
    void* texture = nullptr;
};

// What a game mode asks of the player who enters it: a passport (bought with gold when the
// currency byte is 1, else with the premium currency) at its price.
struct _st_passport_info {
    uint8_t needsPassport = 0;
    uint8_t currency = 0;
    int32_t price = 0;
};

// Whether one match of a mode costs power, and how much.
struct _st_gamemode_cost_power {
    uint8_t costs = 0;
    int32_t cost = 0;
};

// The power some modes cost and its recovery count-down (filled by the session; the frame runs
// the count-down).
struct _st_user_power {
    uint8_t costsPower = 0;
    uint32_t maxPower = 0;
    uint32_t curPower = 0;
    // Real-time clock (ms) of the next recovery, and what remains until then.
    uint32_t nextRecoverTime = 0;
    int32_t remainTime = 0;
    uint32_t value20 = 0;
    uint8_t countdownActive = 0;
    std::map<int, _st_gamemode_cost_power> modeCosts;
    int32_t lastMode = 0;
    uint8_t checkEnabled = 0;

    // Whether the player has the power one match of the mode costs; always while checks are off.
    bool IsPowerEnough(int modeId);
};

// The special item's cool-down and use request.
struct _st_use_special_item {
    int elapsed = 0;
    bool duringCD = false;
    bool requestedUse = false;
    void startCD() { duringCD = true; }
    void endCD()
    {
        duringCD = false;
        elapsed = 0;
    }
    bool isDuringCD() const { return duringCD; }
    void requestUse() { requestedUse = true; }
    bool hasRequestedUse() const { return requestedUse; }
    void finishRequestUse() { requestedUse = false; }
};

// What decides whether the hero can use the equipped special item now.
struct SpecialItemUseState {
    float energy = 0;
    float maxEnergy = 0;
    int health = 0;
    int maxHealth = 0;
    std::set<int> gameItemAuras;
    bool auraFlag = false;
    // The arena's effect record of the item's kind forbids using it over the same kind.
    bool arenaBlocksSameKind = false;
    int firstItemSlot = -1;
};
// The usability rule of the special item's effect kind.
bool IsSpecialItemUsable(int effectKind, const SpecialItemUseState& hero);

// The special items each mode 0..41 allows (0 = empty slot).
extern int _special_item_list[42][64];

// A store sold a limited number of times a day.
struct st_limit_store {
    int32_t storeId = 0;
    int32_t perDay = 0;
    int32_t perDayVip = 0;
    int32_t boughtToday = 0;
    // Empty when the id is 0.
    Store store;
    int32_t moneyType = 0;
    int32_t price = 9999;
};

// The honour levels (id and the points that reach it, ascending by points), the first level of
// each honour group and the ranks.
struct HonourTables {
    static constexpr size_t kMaxLevels = 64;
    static constexpr size_t kMaxGroups = 16;
    static constexpr size_t kMaxRanks = 16;
    std::vector<std::pair<int32_t, uint32_t>> levels;
    std::vector<int32_t> groups;
    std::vector<int32_t> ranks;
};

// Limited stores and their daily limits, as the mode synchronisation last sent them.
constexpr int kMaxLimitStores = 16;
extern int _iLimitStoreNum;
extern int _iLimitStoreList[kMaxLimitStores];
extern int _iLimitStoreTimesPerDay[kMaxLimitStores];
extern int _iLimitStoreTimesPerDayVIP[kMaxLimitStores];
extern int g_survive_single_mode_level_num;
// The medal items, the last one sent first.
extern int g_medal_items_id[5];
