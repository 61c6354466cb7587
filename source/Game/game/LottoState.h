#pragma once
// The client's copy of the lottery: its chests, ordinary types and ultimate steps, each index's
// prizes and what the player may draw for free; the session fills it from the lottery packet and
// the lottery, shop and message-board screens read it.
#include "Game/data/ShopRows.h"

#include <cstdint>
#include <map>
#include <vector>

class IStreamBuffer;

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
    bool freeFlag2 = false;
    bool hasExtra = false;
    uint32_t extra1 = 0;
    uint32_t extra2 = 0;
};

// One free-draw record as the server sends it.
struct FreeLottoData {
    uint64_t freeTime = 0;
    uint32_t freeCount = 0;
    uint8_t isFree = 0;
    uint8_t freeFlag2 = 0;

    // Reads one record and returns its version: 0 when not even the version is there; a version
    // of 0 or less is the version alone.
    int LoadLotto(IStreamBuffer& in);
};

// Whether prize a goes before prize b: special prizes first, then fish by their star rating
// (more first), then by goods id, prizes without an id by their goods kind.
bool SequenceLottoPrize(const storeWithSpecial& a, const storeWithSpecial& b);
