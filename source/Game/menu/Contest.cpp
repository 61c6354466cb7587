// What the contest screens share of a contest: its order, its values from a match and the game
// description of its room.
#include "Game/menu/Contest.h"

#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/GameModes.h"
#include "Game/strings/StringManager.h"
#include "base/proto/ObjAttr.h"
#include "base/proto/RoomRecords.h"

#include <cstdlib>

namespace {

// Positions in GameMatch::values; FillContestValues reads the match through them.
enum ContestMatchValue { kContestMatchId = 0, kContestSortKey = 2, kContestModeId = 3, kContestGroupId = 4, kContestTieKey = 5 };

// Returns a reference into the match, so the match must outlive its use. A language outside the
// slots gets the static empty string, which stays valid after the return.
const std::string& ContestSlotText(const String_Match& texts)
{
    static const std::string none;
    const int slot = CStringManager::m_nLanguage;
    return slot >= 0 && slot < String_Match::kLanguageSlots ? texts.texts[slot] : none;
}

RoomAttributeValue ContestIntValue(int32_t v)
{
    RoomAttributeValue value;
    value.m_type = 1;
    value.m_int = v;
    return value;
}

} // namespace

// Negative keys compare as large unsigned numbers, so a sort key of -1 ranks above 5. With equal
// sort keys, tie key 1 beats tie key 2. Two contests equal in both keys are not greater than each
// other either way, which a sort with this operator relies on.
bool operator>(const Contest& a, const Contest& b)
{
    if (uint32_t(a.m_sortKey) != uint32_t(b.m_sortKey))
        return uint32_t(a.m_sortKey) > uint32_t(b.m_sortKey);
    return uint32_t(a.m_tieKey) < uint32_t(b.m_tieKey);
}

bool IsGuildMatch(const GameMatch& match)
{
    return match.Kind() == 1 || match.Kind() == 2;
}

const std::string& MatchName(const GameMatch& match)
{
    return ContestSlotText(match.first);
}

const std::string& MatchDescription(const GameMatch& match)
{
    return ContestSlotText(match.second);
}

// Leaves the texts and m_isGroup untouched, so a reused contest keeps its old ones. A guild match
// gets entry kind 5 with class 3, any other match 6 with 2.
void FillContestValues(Contest& contest, const GameMatch& match)
{
    const bool guild = IsGuildMatch(match);
    contest.m_groupId = match.values[kContestGroupId];
    contest.m_tieKey = match.values[kContestTieKey];
    contest.m_sortKey = match.values[kContestSortKey];
    contest.m_modeId = match.values[kContestModeId];
    contest.m_entryKind = guild ? Contest::ENTRY_GUILD : Contest::ENTRY_PERSONAL;
    contest.m_contestClass = guild ? Contest::CLASS_GUILD : Contest::CLASS_PERSONAL;
    contest.m_matchId = match.values[kContestMatchId];
    contest.m_extra = match.value8;
    // Taken at the time of the call: a Game created later does not change it until the values are
    // filled again.
    contest.m_canEnter = Game::getInstance() != nullptr;
}

GameInfo ContestGameInfo(const Contest& contest, const _st_game_mode_data* mode, bool withAttr17)
{
    GameInfo info;
    // A text that does not start with a number gives the id 0.
    info.m_gameId = static_cast<uint32_t>(std::atoi(Game::GetGGI()));
    info.m_attrs[2] = ContestIntValue(contest.m_modeId);
    info.m_attrs[12] = ContestIntValue(contest.m_contestClass);
    info.m_attrs[13] = ContestIntValue(contest.m_matchId);
    info.m_attrs[14] = ContestIntValue(contest.m_extra);
    // This search condition is the same for every contest; what tells contests apart lies in the
    // attributes around it.
    _RoomSearchAttribute search;
    search.m_key = 1;
    search.m_value = ContestIntValue(4);
    search.m_comparison = 1;
    info.m_search.m_attrs.push_back(search);
    info.m_extra[10] = ObjAttrValue::Make(ObjAttrValue::T_UINT32, uint32_t(contest.m_entryKind));
    info.m_extra[11] = ObjAttrValue::Make(ObjAttrValue::T_UINT32, uint32_t(contest.m_tieKey));
    // Without a record the room is asked for as the ordinary mode rooms are (1), not as 0.
    if (withAttr17)
        info.m_extra[17] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(mode ? mode->searchValue : 1));
    // The kind follows from the mode id alone, so it is set even when the mode record is null. The
    // three bytes below then fall to 0, and with a record only counts from 0 to 255 come through
    // unchanged.
    info.m_kind = TeamModeOfMode(contest.m_modeId);
    info.m_byte2 = mode ? uint8_t(mode->maxUsers) : 0;
    info.m_byte3 = mode ? uint8_t(mode->minUsers) : 0;
    info.m_byte4 = mode ? uint8_t(mode->extraCount) : 0;
    return info;
}
