// The lobby's leaderboard answers and notices: the list of boards the game keeps, leaderboard pages
// for the rank manager, the own user's scores, which the own profile shows, and rank changes; and
// the flowers another player sent.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "vkrn_client/Leaderboard.h"

#include <algorithm>
#include <string>

namespace {

// A board ranks users when a player view (kind 1) lists it with that score type; else it ranks guilds.
bool RanksUsers(const Game& game, uint32_t board, uint32_t scoreType)
{
    // Board and score type must match in the same entry. A board listed only under another score
    // type, or in no player view, counts as a guild board, and so does every board while the list
    // of views is empty.
    for (const LEADERBOARD_VIEW& view : game.m_vecLeaderboardViews) {
        if (view.number2 != 1)
            continue;
        for (const SUB_LEADERBOARD& sub : view.subs)
            if (uint32_t(sub.leaderboard_id) == board && uint32_t(sub.score_type) == scoreType)
                return true;
    }
    return false;
}

constexpr size_t kRankTextBytes = 255;
constexpr size_t kFlowerTextBytes = 511;
constexpr int kFlowerLineType = 200;
constexpr int kFlowerLineChannel = 8;
constexpr const char* kFlowerDefaultEffect = "Effects/didiver/item/flower.beff";

// A link to a player's card in the chat markup; the id and name lose any markup of their own.
std::string FlowerPlayerLink(const _UserId& id, const char* name)
{
    // Bytes 0x12 and 0x13 open and close a tag. Stripping the id and the name first keeps such a
    // byte inside a name from ending the tag early; a null name becomes empty text.
    return "\x12player=" + StripMarkupBytes(id.c_str()) + "\x13" + StripMarkupBytes(name ? name : "") +
           "\x12/player\x13";
}

} // namespace

void CGameSession::OnLeaderboardListRet(int result, const std::string& text,
                                        const std::vector<LEADERBOARD_CLASS>& classes,
                                        const std::vector<LEADERBOARD_VIEW>& views)
{
    Game* game = Game::getInstance();
    // A failed answer leaves the title, boards and views of the last good answer in place.
    if (result != 0 || !game)
        return;
    game->m_leaderboardTitle = text;
    game->m_vecLeaderboardClasses = classes;
    game->m_vecLeaderboardViews = views;
    game->m_leaderboardLanguage = CStringManager::m_nLanguage;
    // Views go in rising number3, so 3, 1, 2 becomes 1, 2, 3. std::sort does not promise to keep
    // the order of views whose number3 is equal.
    std::sort(game->m_vecLeaderboardViews.begin(), game->m_vecLeaderboardViews.end(),
              [](const LEADERBOARD_VIEW& a, const LEADERBOARD_VIEW& b) { return a.number3 < b.number3; });
    // Runs after the copy and the sort, so that it and the screens told next find the new list in
    // its final order.
    game->InitRankDetail();
    ui::Progress().LeaderboardListChanged();
}

void CGameSession::OnLeaderboardRankRet(int result, uint32_t board, uint32_t period, uint32_t first, uint32_t count,
                                        const std::vector<USER_RANK_SCORE_INFO>& records)
{
    if (!ui::Progress().HasLobby())
        return;
    if (result != 0) {
        LOG_W("leaderboard %u: the page of %u ranks from %u failed (%d)", board, count, first, result);
        // The screens take the count before the first rank, the reverse of this method's
        // parameters. Both are uint32_t here, so a mix-up would compile without complaint.
        ui::Progress().RankPageFailed(board, period, count, first);
        return;
    }
    ui::Progress().RankPageReceived(board, period, count, first, records);
}

void CGameSession::OnRankChanged(uint32_t board, int a, int b, const char* name)
{
    // With a = 5 and b = 3, text 648 takes both numbers; with a = 0, text 649 takes b alone.
    const std::string text1 = a != 0 ? FillText(MenuText(648), {a, b}, kRankTextBytes)
                                     : FillText(MenuText(649), {b}, kRankTextBytes);
    // When b is 0 no notice is shown, but the game still gets the change below.
    if (b != 0) {
        const std::string who = StripMarkupBytes(name ? name : "");
        const std::string raw = MenuText(652);
        // Text 652 wraps the sentence built above together with the name. For language 0 its slots
        // are filled the other way round, sentence first.
        const std::string text2 = CStringManager::m_nLanguage != 0
                                      ? FillText(raw.c_str(), {who, text1}, kRankTextBytes)
                                      : FillText(raw.c_str(), {text1, who}, kRankTextBytes);
        ui::Progress().ShowRankChange(text2.c_str());
    }
    if (Game* game = Game::getInstance())
        game->PushBackMyRankAndScore(board, 0, uint32_t(b), 0, false, uint32_t(a), nullptr);
}

void CGameSession::OnSendFlowerMessage(const _UserId& sender, const char* senderName, const _UserId& receiver,
                                       const char* receiverName, uint32_t kind, uint32_t, uint32_t showEffect,
                                       const char* effect)
{
    if (!ui::Progress().HasOverlay())
        return;
    // The receiver's link fills the first slot and the sender's the second, the reverse of the
    // parameter order.
    const std::string text =
        FillText(MenuText(1031),
                 {FlowerPlayerLink(receiver, receiverName), FlowerPlayerLink(sender, senderName),
                  ui::Progress().FlowersText(int(kind))},
                 kFlowerTextBytes);
    sessionui::ChatLine(kFlowerLineType, kFlowerLineChannel, sender, StripMarkupBytes(senderName ? senderName : ""),
                        receiver, StripMarkupBytes(receiverName ? receiverName : ""), text);
    if (showEffect != 0)
        ui::Progress().ShowFlowerEffect(effect && *effect ? effect : kFlowerDefaultEffect);
}

void CGameSession::OnUserLeaderboardScoreRet(int result, uint32_t board, uint32_t scoreType,
                                             const std::vector<USER_RANK_SCORE_INFO>& records, const char*,
                                             bool friendsOnly)
{
    Game* game = Game::getInstance();
    if (result != 0) {
        if (game)
            game->PushBackMyRankAndScore(board, scoreType, 0, 0, true, 0, nullptr);
        return;
    }
    // Comes before the lobby test, so the trophy ranks are passed on even when there is no game or
    // lobby.
    ui::Progress().TrophyRankReceived(board, scoreType, records);
    if (!game || !ui::Progress().HasLobby())
        return;
    // A friends' page ends here and does not touch the game's record of the own rank.
    if (friendsOnly) {
        ui::Progress().FriendRanksReceived(board, records);
        return;
    }
    const bool users = RanksUsers(*game, board, scoreType);
    const vkrn::CurrentUser& me = m_client.GetCurUser();
    const uint32_t guild = me.m_userId.empty() ? 0 : me.GetGuildId();
    for (const USER_RANK_SCORE_INFO& record : records) {
        for (const auto& [id, basic] : record.members) {
            const bool mine = id == me.m_userId;
            if (mine)
                ui::Progress().MyRankScoreChanged(board, uint32_t(record.score));
            // On a player board the member id must be the user's own; on a guild board the id is
            // read as a number and compared with the guild's. The first match is stored and ends
            // both loops, and with no match nothing is stored.
            if (users ? mine : unsigned(id) == guild) {
                game->PushBackMyRankAndScore(board, scoreType, uint32_t(record.rank), uint32_t(record.score), true, 0,
                                             &record);
                return;
            }
        }
    }
}
