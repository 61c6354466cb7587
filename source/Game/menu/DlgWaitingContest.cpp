// The waiting room in a contest: whether the contest still runs and has enough of the guild's
// members seated, the start button that follows both, and the notice a refused start shows.
#include "Game/menu/DlgWaiting.h"

#include "Game/menu/ScreenBoxes.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/PlayerSeat.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"

#include <cstdio>
#include <ctime>
#include <iterator>

namespace {

// Contest starts are checked against the room's match record: the window between its two times,
// and the number of own-side players on occupied seats. UpdateContestStart turns both answers into
// the look of the ready button, ShowContestRefusal names the check that failed, and
// FillContestPanel writes the contest's title, rewards and fee. Outside a contest both checks give
// the answer that permits a start, so a caller needs no contest test of its own.
constexpr int kTextContestTimeOver = 2197;
constexpr int kTextGuildCountNotMet = 2199;
constexpr int kTextContestWinnerReward = 1349;
constexpr int kTextContestLoserReward = 1350;
constexpr int kTextContestFee = 1149;

Game* ContestGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

// The contest the room's attribute 13 names; null outside contests or for an unknown one.
const GameMatch* RoomContest(Game& game)
{
    // The attribute counts only when its type tag is 1. A missing attribute or one of another type
    // gives id 0, which is still passed to the lookup.
    const auto it = game.m_gameInfo.m_attrs.find(13);
    const int id = it != game.m_gameInfo.m_attrs.end() && it->second.m_type == 1 ? it->second.m_int : 0;
    return Game::GameMatchCost(id);
}

} // namespace

// True on both sides of the window, before it opens as well as after it closes. With time1 = 100
// and time2 = 200, the times 99 and 200 give true, while 100 and 199 give false.
bool DlgWaiting::IsContestPlayTimeEnd() const
{
    Game* game = ContestGame();
    const GameMatch* contest = game && game->IsInContest() ? RoomContest(*game) : nullptr;
    if (!contest)
        return false;
    const int64_t now = int64_t(std::time(nullptr));
    return now < contest->time1 || now >= contest->time2;
}

// Limits only family contests. It counts occupied seats not marked as enemy over all seat teams
// and compares them with half the mode's minimum: a minimum of 8 needs 4 own players.
bool DlgWaiting::IsGuildContestReachedNumber() const
{
    Game* game = ContestGame();
    if (!game || !game->IsInContest() || !game->IsFamilyContest())
        return true;
    int seated = 0;
    for (const SeatTeam& team : m_seatTeams)
        for (const PlayerSeat* seat : team)
            if (seat->m_seatState == PlayerSeat::SEAT_OCCUPIED && !seat->m_enemy)
                ++seated;
    return seated >= game->GetGameModeUserNumMin() / 2;
}

void DlgWaiting::UpdateContestStart()
{
    Game* game = ContestGame();
    if (!game || !game->IsInContest())
        return;
    const bool allowed = IsGuildContestReachedNumber() && !IsContestPlayTimeEnd();
    SetClipFrame(FindUnder("btn", m_pReady), allowed ? 0 : 1);
    SetClipVisible(FindUnder("animetlight", m_pReady), allowed);
}

// The time is tested first, so a closed contest with too few players shows only the time notice.
// When both checks pass, nothing is shown.
void DlgWaiting::ShowContestRefusal()
{
    Game* game = ContestGame();
    if (!game || !game->IsInContest())
        return;
    if (IsContestPlayTimeEnd())
        sessionui::ShowNotice(
            FillText(MenuText(kTextContestTimeOver), {game->GetGameModeName(game->m_gameInfo, false)}));
    else if (!IsGuildContestReachedNumber())
        sessionui::ShowNotice(MenuText(kTextGuildCountNotMet));
}

void DlgWaiting::FillContestPanel()
{
    Game* game = ContestGame();
    const GameMatch* contest = game && game->IsInContest() ? RoomContest(*game) : nullptr;
    fplayer::character* panel = FindUnder("bgmodeinfo");
    if (!contest || !panel)
        return;
    const int language = CStringManager::m_nLanguage;
    // A language outside the slots leaves the title as it was; the prices below are still written.
    if (language >= 0 && language < String_Match::kLanguageSlots)
        SetText(FindUnder("txttitle", panel), contest->first.texts[language].c_str());
    std::string reward, loserReward, cost;
    DlgContestList::ShowRewardPrice(contest->round, reward, contest->Kind());
    DlgContestList::ShowLoserRewardPrice(contest->round, loserReward, contest->Kind());
    DlgContestList::ShowCostPrice(contest->round, cost);
    const std::string texts[] = {MenuText(kTextContestWinnerReward), reward,
                                 MenuText(kTextContestLoserReward), loserReward,
                                 MenuText(kTextContestFee), cost};
    // The array order is the clip order: labels go to the odd numbers and their values to the even
    // ones, so txtmoney03 is the loser label and txtmoney04 its reward.
    for (int i = 0; i < int(std::size(texts)); ++i) {
        SetText(FindUnder(NumberedName("txtmoney%02d", i + 1).c_str(), panel), texts[size_t(i)].c_str());
    }
}
