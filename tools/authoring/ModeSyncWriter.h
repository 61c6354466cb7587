#pragma once
// The game server's account mode synchronisation body (power, per-mode tables, mode records,
// special items, limited stores, story-level limits, ranks): the fake peers, the local server
// and the fuzz seeds write it from here.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

struct ModeSyncModeEntry {
    uint8_t costsPower = 0;
    int32_t powerCost = 0;
    uint8_t needsPassport = 0;
    uint8_t passportCurrency = 0;
    int32_t passportPrice = 0;
    uint8_t specialItemsEnabled = 0;
    std::vector<int32_t> specialItems;
};

struct ModeSyncRecord {
    int32_t modeId = 0;
    int32_t requiredLevel = 1;
    std::string nameKey, shortNameKey, text3;
    int32_t category = 0;
    int32_t modeKind = 0;
    std::string text4;
    uint8_t flag = 0;
    int32_t maxUsers = 1, minUsers = 1, extraCount = 0;
    uint8_t shownInList0 = 1, shownInList1 = 1;
    int32_t value7 = 0;
    std::string text5, text6;
    int32_t value8 = 0;
};

struct ModeSyncLevelLimit {
    int32_t levelKey = 0;
    int32_t value1 = 0, value2 = 0;
    uint8_t byte1 = 0, byte2 = 0;
    // Entry key -> (power byte, power value).
    std::vector<std::pair<int32_t, std::pair<uint8_t, int32_t>>> power;
};

struct ModeSync {
    bool full = true;
    int32_t maxPower = 100, curPower = 100, refilling = 0;
    uint64_t refillSeconds = 0;
    int32_t powerStoreId = 1073;
    // Per mode id 2, 3, ... (the mode count written is size + 2).
    std::vector<ModeSyncModeEntry> modes;
    int32_t powerChecks = 0;
    std::vector<int32_t> skills;
    std::vector<std::string> replacements;
    std::vector<uint32_t> freeGifts;
    int32_t freeGiftValues[4] = {0, 0, 0, 0};
    std::vector<ModeSyncRecord> records;
    std::vector<uint32_t> gateModes;
    // (honour id, points), group first levels, ranks.
    std::vector<std::pair<int32_t, int32_t>> honourLevels;
    std::vector<int32_t> honourGroups, honourRanks;
    float value1 = 0, value2 = 0;
    int32_t surviveSingleModeLevels = 0;
    // Limited stores are written with id 0 (no store record): (id, per day, per day VIP).
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> limitStores;
    std::map<uint32_t, int32_t> storeUsage;
    std::vector<ModeSyncLevelLimit> levelLimits;
    std::vector<uint32_t> rankIds;
    uint8_t rankValue = 0;
    std::vector<int32_t> medals;
};

std::vector<uint8_t> WriteModeSync(const ModeSync& sync);

} // namespace authoring
