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

    // One contest record; its texts land in the slot the record names (a slot outside the
    // table is read past and dropped).
    void Load(IStreamBuffer& in);
};

// The contests of the last list the server sent.
extern std::vector<GameMatch> g_vecGameMatch;
