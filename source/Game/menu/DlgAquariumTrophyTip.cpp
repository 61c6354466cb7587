// The home screen's trophy tip: a bubble beside the tank's trophy podium that turns through
// the next contests' count-downs and the player's and guild's ranks.
#include "Game/menu/DlgAquarium.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/GameMatch.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "vkrn_client/GuildRecords.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr size_t kTrophyTipBytes = 127;
// The turn runs through kinds 0 to 3, so a further kind needs this raised as well.
constexpr int kTrophyTipKinds = 4;
// The leaderboard whose rank the tip shows.
constexpr uint32_t kTrophyTipBoard = 42;
constexpr float kTrophyTipHeight = 4.0f;
constexpr float kTrophyTipOffsetX = 10.0f;
constexpr float kTrophyTipOffsetY = 30.0f;

// A rank as the tip writes it: the number, or the texts of "no rank" (0) and "unranked".
std::string TrophyTipRank(int rank)
{
    if (rank > 0)
        return std::to_string(rank);
    return MenuText(rank == 0 ? 650 : 1779);
}

// Without a session or a guild the rank is 0, which TrophyTipRank writes as the "no rank" text.
int TrophyTipGuildRank()
{
    CGameSession* session = CGameSession::s_instance.get();
    const GUILD* guild = session ? session->m_client.GetCurUserGuild() : nullptr;
    return guild ? guild->rank : 0;
}

// A guild record with id 0 counts as no guild. TrophyTipGuildRank does not test the id; the turn
// skips the guild kind instead.
bool TrophyTipInGuild()
{
    CGameSession* session = CGameSession::s_instance.get();
    const GUILD* guild = session ? session->m_client.GetCurUserGuild() : nullptr;
    return guild && guild->id != 0;
}

} // namespace

// Zero means "not found yet", so the next advance searches the match list again. The pending flag
// makes the next visible update place the bubble anew.
void DlgAquarium::ResetTrophyTip()
{
    m_earliestNormalMatch = 0;
    m_earliestSpecialMatch = 0;
    m_trophyTipPending = true;
}

// Kind 0 goes to the normal start, kinds 1 and 2 share the special one, and other kinds are
// ignored. Starts of 5000 (kind 0), 7000 (kind 1) and 6000 (kind 2) give 5000 and 6000. Values
// already held take part in the comparison, so both should be 0 beforehand for a fresh search.
void DlgAquarium::FindEarliestMatches()
{
    for (const GameMatch& match : g_vecGameMatch) {
        // A start of 0 is the mark for "none" and would otherwise be taken as the earliest.
        if (match.time1 == 0)
            continue;
        const uint64_t start = uint64_t(match.time1);
        uint64_t& earliest = match.Kind() == 0 ? m_earliestNormalMatch : m_earliestSpecialMatch;
        if (match.Kind() >= 0 && match.Kind() <= 2 && (earliest == 0 || start < earliest))
            earliest = start;
    }
}

void DlgAquarium::UpdateTrophyTip(int ms)
{
    Aquarium* tank = Aquarium::s_instance.get();
    Game* game = Game::getInstance();
    const GameUnit* podium = tank ? tank->GetTrophyPodiumNpc3D() : nullptr;
    const Model* model = podium ? podium->GetModel() : nullptr;
    const bool shows = !g_vecGameMatch.empty() && !(game && game->m_bVisitingOtherAquarium) && model &&
                       model->IsVisible();
    SetClipVisible(m_pTrophyTip, shows);
    if (!shows) {
        // Leaves the bubble to be placed again when it returns, since the podium's screen position
        // may differ by then. The turn's timer stands still while it is hidden.
        m_trophyTipPending = true;
        return;
    }
    if (m_trophyTipPending) {
        m_trophyTipPending = false;
        PlaceTrophyTip(podium);
    }
    AdvanceTrophyTip(ms);
}

void DlgAquarium::PlaceTrophyTip(const GameUnit* podium)
{
    if (!m_pTrophyTip)
        return;
    float angle = 0;
    const eng::core::vector2d<float> at = podium->GetScreenPos(kTrophyTipHeight, angle);
    // Turns screen pixels into the movie's coordinates. With a screen x of 310, a scale of 2 and
    // an offset of 20, the result is (310 + 10) / 2 - 20 = 140. The fixed offset is added before
    // scaling, so it is in screen pixels.
    const int x = int((at.X + kTrophyTipOffsetX) / scaling_X_swf - res_2_fullscreenres_offset_X_swf);
    const int y = int((at.Y + kTrophyTipOffsetY) / scaling_Y_swf - res_2_fullscreenres_offset_Y_swf);
    SetClipMember(m_pTrophyTip, "_x", float(x));
    SetClipMember(m_pTrophyTip, "_y", float(y));
}

void DlgAquarium::AdvanceTrophyTip(int ms)
{
    // As long as neither start is known, the search runs on each visible update, so matches that
    // arrive later are picked up.
    if (m_earliestNormalMatch == 0 && m_earliestSpecialMatch == 0)
        FindEarliestMatches();
    m_trophyTipTimer += ms;
    if (m_trophyTipTimer < kTrophyTipTurnMs) {
        // The count-downs run; the ranks keep their text.
        if (m_trophyTipKind == TROPHY_TIP_NORMAL || m_trophyTipKind == TROPHY_TIP_SPECIAL)
            SetTrophyTip(m_trophyTipKind);
        return;
    }
    // Starts again from 0 and not from the remainder, so a long frame does not shorten the next
    // tip.
    m_trophyTipTimer = 0;
    const bool inGuild = TrophyTipInGuild();
    int kind = m_trophyTipKind;
    // The rank kind is always possible, so this ends within one turn.
    for (int step = 0; step < kTrophyTipKinds; ++step) {
        // Starts with the kind after the current one. Four steps come back to the current kind, so
        // the tip stays on it when nothing else is possible.
        kind = (kind + 1) % kTrophyTipKinds;
        const bool skipped = (kind == TROPHY_TIP_GUILD && !inGuild) ||
                             (kind == TROPHY_TIP_NORMAL && m_earliestNormalMatch == 0) ||
                             (kind == TROPHY_TIP_SPECIAL && m_earliestSpecialMatch == 0);
        if (!skipped)
            break;
    }
    m_trophyTipKind = kind;
    SetTrophyTip(kind);
}

void DlgAquarium::SetTrophyTip(int kind)
{
    std::string line;
    if (kind == TROPHY_TIP_NORMAL || kind == TROPHY_TIP_SPECIAL) {
        const uint64_t start = kind == TROPHY_TIP_NORMAL ? m_earliestNormalMatch : m_earliestSpecialMatch;
        const int64_t now = int64_t(std::time(nullptr));
        // From the start time on, a text without a count-down takes over, so the time left is
        // never zero or negative below.
        if (now < int64_t(start)) {
            const int64_t left = int64_t(start) - now;
            char time[48];
            // 7384 seconds left are written as 2:03:04. The hours are not wrapped into days, so
            // two days read 48:00:00.
            std::snprintf(time, sizeof time, "%lld:%02d:%02d", static_cast<long long>(left / 3600),
                          int(left / 60 % 60), int(left % 60));
            line = FillText(MenuText(kind == TROPHY_TIP_NORMAL ? 2183 : 2184), {time}, kTrophyTipBytes);
        } else {
            line = FillText(MenuText(kind == TROPHY_TIP_NORMAL ? 2185 : 2186), {}, kTrophyTipBytes);
        }
    } else if (kind == TROPHY_TIP_RANK) {
        Game* game = Game::getInstance();
        // Without a game the rank is -1, which is written as "unranked".
        const int rank = game ? game->GetMyRank(kTrophyTipBoard, 0) : -1;
        line = FillText(MenuText(2187), {TrophyTipRank(rank)}, kTrophyTipBytes);
    } else if (kind == TROPHY_TIP_GUILD) {
        line = FillText(MenuText(2188), {TrophyTipRank(TrophyTipGuildRank())}, kTrophyTipBytes);
    }
    if (m_pMenu && m_pTrophyTipText)
        m_pMenu->SetSWFText(m_pTrophyTipText, line.c_str(), eng::video::SColor(0));
}
