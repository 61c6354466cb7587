#pragma once
// The client's copy of the lottery: its chests, ordinary types and ultimate steps, each index's
// prizes and what the player may draw for free; the session fills it from the lottery packet and
// the lottery, shop and message-board screens read it.
#include "Game/data/ShopRows.h"

#include <cstdint>
#include <map>
#include <vector>

// How one lottery type or ultimate step is paid and what it needs.
struct _st_lotto_currency_info {
    int32_t currencyKind = 0;
    int32_t currencyType = 0;
    uint32_t keyItemId = 0;
    uint32_t prizeStoreId = 0;
    int32_t retryCount = 0;
    bool canRetry = false;
    bool locked = false;
    uint32_t fragmentItemId = 0;
    int32_t fragmentNum = 0;
    int32_t freeDrawLimit = 0; // negative: no limit
    int32_t freeValue = 0;
    bool freeFlag = false;
};

// One prize: the shop's record of it and whether it is a special prize.
struct storeWithSpecial {
    Store store;
    bool special = false;
};

struct _st_lotto_ask_info {
    // A prize whose flag column has this bit is not listed.
    static constexpr uint32_t kUnlistedPrize = 0x2000;

    bool needRefresh = true;
    int32_t shellNum = 0;
    int32_t typeNum = 0;
    int32_t ultimateCurStep = 0;
    int32_t ultimateStepNum = 0;
    std::vector<_st_lotto_currency_info> currencyInfo;
    std::vector<std::vector<storeWithSpecial>> stores;
    std::vector<std::map<int, bool>> storeFlags;
    std::vector<int32_t> specialNum;

    void reset();
};

// What the player may draw for free of one lottery type (by type index).
struct _st_free_lotto_data {
    uint64_t nextFreeTime = 0; // seconds since 1970
    int32_t usedCount = 0;
    bool freeNow = false;
};
