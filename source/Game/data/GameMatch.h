#pragma once
// The account's contests as the game server lists them: values, rounds, two times and the texts
// of each language slot.
#include <cstdint>
#include <string>
#include <vector>

class IStreamBuffer;

// A contest text in every language slot.
struct String_Match {
    static constexpr int kLanguageSlots = 12;
    int32_t value = 0;
    std::string texts[kLanguageSlots];
};

struct GameMatchRound {
    static constexpr int kValues = 29;
    // The entry fee: gold, premium currency, keys, then three item ids and their counts.
    enum { kFeeGold = 0, kFeePremium = 1, kFeeKeys = 2, kFeeItemIds = 3, kFeeItemCounts = 6, kFeeItems = 3 };
    // What a won and a lost match pay, each set from its start: gold, premium currency, keys,
    // medals, three goods ids and their counts.
    enum { kWonSet = 9, kLostSet = 19 };
    enum { kSetGold = 0, kSetCurrencies = 1, kSetItemIds = 4, kSetItemCounts = 7, kSetCurrencyCount = 3, kSetItems = 3 };
    int32_t values[kValues] = {};
    void Load(IStreamBuffer& in);
};

struct GameMatch {
    int32_t values[6] = {};
    GameMatchRound round;
    int32_t value7 = 0;
    std::string text;
    // Seconds since 1970.
    int64_t time1 = 0;
    int64_t time2 = 0;
    int32_t unfilled[2] = {};
    int32_t value8 = 0;
    String_Match first;
    String_Match second;

    int32_t Id() const { return values[0]; }
    // 0 a personal contest, 1 a guild contest, 2 a guild contest whose fee items must be bound
    // to the guild.
    int32_t Kind() const { return value7; }

    // One contest record; its texts land in the slot the record names (a slot outside the
    // table is read past and dropped).
    void Load(IStreamBuffer& in);
};

// The contests of the last list the server sent.
extern std::vector<GameMatch> g_vecGameMatch;
