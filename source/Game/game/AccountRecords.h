#pragma once
// Account-side records the game keeps for the menus: the player's rank per leaderboard and
// class, and the pearls and exchange results per fish.
#include "vkrn_client/Leaderboard.h"

#include <cstdint>
#include <ctime>
#include <map>

struct SpellCreation;

// One row of a board's rank list: bLoad once it was asked for or received.
struct st_score_info {
    bool bLoad = false;
    USER_RANK_SCORE_INFO info;
};

// The player's rank on one leaderboard and class: -2 never asked, -1 asked and not answered,
// 0 none (a guild board without a guild).
struct rank_detail_info {
    uint32_t boardId = 0;
    uint32_t classId = 0;
    int32_t rank = -2;
    int32_t score = 0;
    USER_RANK_SCORE_INFO scoreInfo;
    int32_t totalCount = -1; // entries of the board; -1 until a page arrived
    uint8_t needRefresh = 0;
    int32_t kind = 1;
    int64_t updateTime = 0;
    std::map<int, st_score_info> details;
};

// A fish's pearls and the results of its last exchange; the state flag holds its actions back.
struct _st_exchange_info {
    uint32_t resolveValue = 0;
    uint32_t pearlsA = 0;
    uint32_t pearlsB = 0;
    uint32_t result1 = 0;
    uint32_t result2 = 0;
    bool stateFlag = true;
    // Locked against exchange.
    bool locked = false;
};

// The exchange recipe of that id, or null.
const SpellCreation* GetSpell(unsigned int id);
// Fills the race of each enhanced fish from its unit where still unknown, then orders them:
// more detailed attributes first, then by race family, then by race.
void SortStrengthenCharacter();
