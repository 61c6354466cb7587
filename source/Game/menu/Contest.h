#pragma once
// One contest as the contest screens list it, and the game description a contest room is
// searched with.
#include "Game/menu/ListDataBase.h"
#include "base/proto/GameRecords.h"

#include <cstdint>
#include <string>

struct GameMatch;
struct _st_game_mode_data;

// The lobby menu's slot of the enrolment confirmation.
constexpr unsigned kContestEnrollSlot = 59;

class Contest : public ListDataBase {
public:
    // Entry kinds: a member of a group, a guild contest, a personal contest.
    enum { ENTRY_GROUP_MEMBER = 4, ENTRY_GUILD = 5, ENTRY_PERSONAL = 6 };
    // Contest classes (room attribute 12).
    enum { CLASS_PERSONAL = 2, CLASS_GUILD = 3 };

    std::string m_name;
    std::string m_text;
    std::string m_reward;
    std::string m_cost;
    std::string m_loserReward;
    int32_t m_groupId = 0;
    int32_t m_tieKey = 0;
    int32_t m_sortKey = 0;
    int32_t m_modeId = 0;
    int32_t m_entryKind = 0;
    int32_t m_contestClass = 0;
    int32_t m_matchId = 0;
    int32_t m_extra = 1;
    bool m_isGroup = false;
    bool m_canEnter = false;
};

// A greater sort key first; equal sort keys put the smaller tie key first (unsigned compares).
bool operator>(const Contest& a, const Contest& b);

// A contest of the contest page with its start and end, seconds since 1970.
class newContest : public Contest {
public:
    int64_t m_start = 0;
    int64_t m_end = 0;
};

// Kinds 1 and 2 of a match are guild contests.
bool IsGuildMatch(const GameMatch& match);
// The match's text of the current language slot: its name, or its description.
const std::string& MatchName(const GameMatch& match);
const std::string& MatchDescription(const GameMatch& match);

// The values every contest screen takes of a match (the texts are each screen's own).
void FillContestValues(Contest& contest, const GameMatch& match);

// The description a contest room is searched (and its players counted) with. With the mode record
// the three description bytes come from it; object attribute 17 is written only when asked (the
// record's value, 1 without a record, as the ordinary mode rooms have).
GameInfo ContestGameInfo(const Contest& contest, const _st_game_mode_data* mode, bool withAttr17);
