// The lobby's leaderboard answers: the list of boards the game keeps, and the own user's scores,
// which the own profile shows.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgMyInformation.h"
#include "Game/strings/StringManager.h"
#include "vkrn_client/Leaderboard.h"

#include <algorithm>

namespace {

// A board ranks users when a player view (kind 1) lists it with that score type; else it ranks guilds.
bool RanksUsers(const Game& game, uint32_t board, uint32_t scoreType)
{
    for (const LEADERBOARD_VIEW& view : game.m_vecLeaderboardViews) {
        if (view.number2 != 1)
            continue;
        for (const SUB_LEADERBOARD& sub : view.subs)
            if (uint32_t(sub.leaderboard_id) == board && uint32_t(sub.score_type) == scoreType)
                return true;
    }
    return false;
}

} // namespace

void CGameSession::OnLeaderboardListRet(int result, const std::string& text,
                                        const std::vector<LEADERBOARD_CLASS>& classes,
                                        const std::vector<LEADERBOARD_VIEW>& views)
{
    Game* game = Game::getInstance();
    if (result != 0 || !game)
        return;
    game->m_leaderboardTitle = text;
    game->m_vecLeaderboardClasses = classes;
    game->m_vecLeaderboardViews = views;
    game->m_leaderboardLanguage = CStringManager::m_nLanguage;
    std::sort(game->m_vecLeaderboardViews.begin(), game->m_vecLeaderboardViews.end(),
              [](const LEADERBOARD_VIEW& a, const LEADERBOARD_VIEW& b) { return a.number3 < b.number3; });
}

void CGameSession::OnUserLeaderboardScoreRet(int result, uint32_t board, uint32_t scoreType,
                                             const std::vector<USER_RANK_SCORE_INFO>& records, const char*,
                                             bool friendsOnly)
{
    Game* game = Game::getInstance();
    if (game && result != 0) {
        game->PushBackMyRankAndScore(board, scoreType, 0, 0, true, 0, nullptr);
        return;
    }
    if (!game || !LGM::s_instance || friendsOnly)
        return;
    const bool users = RanksUsers(*game, board, scoreType);
    const vkrn::CurrentUser& me = m_client.GetCurUser();
    const uint32_t guild = me.m_userId.empty() ? 0 : me.GetGuildId();
    auto* profile = sessionui::LobbyDlg<DlgMyInformation>(LGM::DLG_MY_INFORMATION);
    for (const USER_RANK_SCORE_INFO& record : records) {
        for (const auto& [id, basic] : record.members) {
            const bool mine = id == me.m_userId;
            if (mine && profile)
                profile->RefreshMyInfoVal(board, uint32_t(record.score));
            if (users ? mine : unsigned(id) == guild) {
                game->PushBackMyRankAndScore(board, scoreType, uint32_t(record.rank), uint32_t(record.score), true, 0,
                                             &record);
                return;
            }
        }
    }
}
