// The player's rank per leaderboard and class: built from the lobby's views, asked for when
// unknown or old, stored when the server reports it.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t kRankFreshSeconds = 300;
constexpr int kPlayerBoard = 1;
constexpr int kGuildBoard = 2;

// A view's kind is its second number: 1 a board of players, 2 a board of guilds.
int ViewKind(const LEADERBOARD_VIEW& view)
{
    return view.number2;
}

} // namespace

// True only when views are loaded in the present language. Otherwise it asks the server and
// returns false, so the caller has to try again later, and each such call with a session sends
// another request.
bool Game::IsRankListObtained()
{
    if (m_leaderboardLanguage == CStringManager::m_nLanguage && !m_vecLeaderboardViews.empty())
        return true;
    if (m_leaderboardLanguage != CStringManager::m_nLanguage) {
        m_vecLeaderboardViews.clear();
        m_vecLeaderboardClasses.clear();
        m_leaderboardTitle = "";
    }
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.RequestLeaderboarList();
    return false;
}

// Makes one record per pair of board and class, with the kind taken from the view that holds it.
// Ranks stored earlier are lost, so this must not run merely to look something up.
void Game::InitRankDetail()
{
    m_vecRankDetail.clear();
    for (const LEADERBOARD_VIEW& view : m_vecLeaderboardViews) {
        for (const SUB_LEADERBOARD& board : view.subs) {
            rank_detail_info record;
            record.boardId = uint32_t(board.leaderboard_id);
            record.classId = uint32_t(board.score_type);
            record.kind = ViewKind(view);
            m_vecRankDetail.push_back(record);
        }
    }
}

// Builds the records on first use. The pointer leads into the vector and is valid only until the
// records are rebuilt, and null means that the pair is in none of the loaded views.
rank_detail_info* Game::GetRankDetailInfo(uint32_t boardId, uint32_t classId)
{
    if (m_vecRankDetail.empty())
        InitRankDetail();
    for (rank_detail_info& record : m_vecRankDetail)
        if (record.boardId == boardId && record.classId == classId)
            return &record;
    return nullptr;
}

void Game::PushBackMyRankAndScore(uint32_t boardId, uint32_t classId, uint32_t rank, uint32_t score, bool hasScore,
                                  uint32_t oldRank, const USER_RANK_SCORE_INFO* info)
{
    if (rank_detail_info* record = GetRankDetailInfo(boardId, classId)) {
        // An old rank of 0 means the caller does not know it, so the stored rank is used if it is
        // positive. This has to come before the new rank overwrites the record.
        if (oldRank == 0)
            oldRank = record->rank > 0 ? uint32_t(record->rank) : 0;
        record->rank = int32_t(rank);
        if (info)
            record->scoreInfo = *info;
        if (hasScore)
            record->score = int32_t(score);
        record->updateTime = int64_t(std::time(nullptr));
    }
    ui::World().MyRankChanged();
    // A smaller rank is better: going from 12 to 8 is an improvement. Without an old rank, any
    // rank other than 0 counts as one.
    if (ui::World().IsResultOfBoard(boardId))
        m_bRankImproved = oldRank != 0 ? oldRank > rank : rank != 0;
}

// Answers from the record where it can and otherwise sends a request and returns -1 for the time
// being. A guild board gives 0 for a player without a guild.
int32_t Game::GetMyRank(uint32_t boardId, uint32_t classId)
{
    rank_detail_info* record = GetRankDetailInfo(boardId, classId);
    if (!record)
        return -1;
    if (record->needRefresh) {
        const int64_t elapsed = int64_t(std::time(nullptr)) - record->updateTime;
        // A negative elapsed time means the clock was set back, in which case the record is
        // treated as old. At 299 seconds it is still fresh, at 300 it is asked for again.
        if (elapsed >= 0 && elapsed < kRankFreshSeconds)
            record->needRefresh = 0;
    }
    // The value -2 marks a rank that still has to be asked for and is not shown to callers.
    if (record->rank != -2 && !record->needRefresh)
        return record->rank < -1 ? -1 : record->rank;
    CGameSession* session = CGameSession::s_instance.get();
    if (record->kind == kGuildBoard) {
        vkrn::User* me = session ? session->m_client.GetUser(session->m_client.GetCurUser().m_userId, true) : nullptr;
        const uint32_t guildId = me ? me->GetGuildId() : 0;
        if (!guildId) {
            record->rank = 0;
            record->needRefresh = 0;
            return 0;
        }
        // The score request takes a user id, so the guild's number is passed as decimal text in
        // its place.
        char text[64];
        std::snprintf(text, sizeof text, "%u", guildId);
        session->m_client.RequestUserLeaderboardScore(boardId, _UserId(text), uint8_t(classId));
    } else if (record->kind == kPlayerBoard && session) {
        session->m_client.RequestCurUserLeaderboardScore(boardId, uint8_t(classId));
    }
    // Moving from -2 to -1 and clearing the refresh mark makes the next calls return early, so one
    // request is sent instead of one per call.
    record->rank = -1;
    record->needRefresh = 0;
    return -1;
}
