// The waiting room's team states: our team on its seats while it forms (1), the matching panel
// with its running time (2) and the teams matchmaking found (3).
#include "Game/menu/DlgWaiting.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"

#include <algorithm>
#include "Game/menu/DlgChatControl.h"

namespace {

// Each state lays the seats for the kind of mode, two teams, each player alone or one team, and
// records them as seat teams in m_seatTeams. ShowTeams then pairs those groups by index with the
// teams in DataFromServer, so the order in which the seats are laid decides where a team appears.
// UpdateTeamStates runs per frame: it keeps the mode button and the matching time current and
// redraws teams or mode name when their change flags are up. StartMatching sends the request for
// the chosen game.
constexpr int kTextMatchingWithValue = 1229;
constexpr int kTextMatching = 1230;
constexpr int kTextUsersMin = 1589;
constexpr int kTextGuildUsersMin = 2198;
// The team types of a mode's description.
constexpr int kTeamTypeEachAlone = 1;
constexpr int kTeamTypeTwoTeams = 2;

Game* TeamGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

int TeamType()
{
    Game* game = TeamGame();
    return game ? game->m_gameInfo.m_kind : 0;
}

int MaxUsers()
{
    Game* game = TeamGame();
    return game ? game->GetGameModeUserNumMax() : 0;
}

// Gives an empty id without a session; ShowSeatTeam tests for that before it takes the player for
// a leader.
_UserId CurPlatformUser()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

// The seats of the one-team layouts: by the mode's maximum users.
std::pair<int, int> OneTeamSeats(int maxUsers)
{
    // Two players get the middle seats 1 and 2. A count not listed here falls back to seat 0
    // alone.
    switch (maxUsers) {
    case 2: return {1, 2};
    case 4: return {0, 3};
    case 8: return {0, 7};
    default: return {0, 0};
    }
}

} // namespace

void DlgWaiting::SetTeamChatChannel(int channel, bool valid)
{
    CGM* cgm = CGM::s_instance.get();
    // Without the menu, or when that slot holds no chat control, the call does nothing.
    if (auto* chat = cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr)
        chat->SetChannelValid(channel, valid);
}

// Sets the seats from first to last, both included, and adds them to m_seatTeams: as one team, as
// one team per seat, or not at all. A negative enemy value leaves the enemy marks as they are. A
// last below first touches no seat, though GROUP_ONE still adds an empty team.
void DlgWaiting::LaySeats(int first, int last, int state, SeatGrouping grouping, int enemy)
{
    SeatTeam team;
    for (int i = first; i <= last; ++i) {
        PlayerSeat* seat = GetSeat(i);
        if (!seat)
            continue;
        seat->m_seatState = state;
        seat->UpdateSeatState();
        if (enemy >= 0)
            seat->ShowEnemy(enemy != 0);
        if (grouping == GROUP_EACH)
            m_seatTeams.push_back({seat});
        else if (grouping == GROUP_ONE)
            team.push_back(seat);
    }
    if (grouping == GROUP_ONE)
        m_seatTeams.push_back(team);
}

void DlgWaiting::EnterStateTeam()
{
    for (const char* name : {"btnchange", "bgroomnumber", "bgpop"})
        SetClipVisible(FindUnder(name), false);
    SetClipVisible(m_pSearch, false);
    LaySeats(0, kSeats - 1, PlayerSeat::SEAT_HIDDEN, GROUP_NONE);
    // LaySeats only appends, so the groups of the state before must go first. Otherwise they would
    // keep the front places and ShowTeams would fill them with the new teams.
    m_seatTeams.clear();
    const int type = TeamType(), maxUsers = MaxUsers();
    if (type == kTeamTypeTwoTeams) {
        LaySeats(0, 3, PlayerSeat::SEAT_EMPTY, GROUP_ONE);
        // The other side is registered although it is hidden, so the second index in m_seatTeams
        // already stands for seats 4 to 7.
        LaySeats(4, 7, PlayerSeat::SEAT_HIDDEN, GROUP_ONE);
    } else if (type == kTeamTypeEachAlone) {
        // At most four single seats: a maximum of 8 uses seats 0 to 3, 2 uses seats 0 and 1, and 0
        // uses none.
        LaySeats(0, std::min(maxUsers, 4) - 1, PlayerSeat::SEAT_EMPTY, GROUP_EACH, 1);
    } else {
        const auto [first, last] = OneTeamSeats(maxUsers);
        LaySeats(first, last, PlayerSeat::SEAT_EMPTY, GROUP_ONE, 0);
        if (maxUsers == 8)
            ShowUsersBoard(false);
    }
}

void DlgWaiting::EnterStateMatching()
{
    SetClipVisible(m_pSearch, true);
    LaySeats(0, kSeats - 1, PlayerSeat::SEAT_HIDDEN, GROUP_NONE);
    m_seatTeams.clear();
    const int type = TeamType(), maxUsers = MaxUsers();
    if (type == kTeamTypeTwoTeams) {
        // Unlike the forming state, only the own side gets a group here, so a second team would
        // have no seats to appear on.
        LaySeats(0, 3, PlayerSeat::SEAT_INVITE, GROUP_ONE, 0);
    } else if (type == kTeamTypeEachAlone) {
        LaySeats(0, std::min(maxUsers, 4) - 1, PlayerSeat::SEAT_INVITE, GROUP_EACH, 1);
    } else {
        const auto [first, last] = OneTeamSeats(maxUsers);
        LaySeats(first, last, PlayerSeat::SEAT_EMPTY, GROUP_ONE, 0);
    }
}

void DlgWaiting::EnterStateMatchResult()
{
    for (const char* name : {"btnchange", "bgroomnumber"})
        SetClipVisible(FindUnder(name), false);
    SetClipVisible(m_pSearch, false);
    const int type = TeamType(), maxUsers = MaxUsers();
    if (type == kTeamTypeTwoTeams) {
        LaySeats(0, 3, PlayerSeat::SEAT_INVITE, GROUP_ONE, 0);
        LaySeats(4, 7, PlayerSeat::SEAT_HIDDEN, GROUP_ONE, 1);
    } else if (type == kTeamTypeEachAlone) {
        // The found players may use up to kSeats single seats here, where the two states before
        // stop at four.
        LaySeats(0, std::min(maxUsers, int(kSeats)) - 1, PlayerSeat::SEAT_INVITE, GROUP_EACH, 1);
    } else if (maxUsers == 4) {
        LaySeats(0, 3, PlayerSeat::SEAT_INVITE, GROUP_ONE);
        LaySeats(4, 7, PlayerSeat::SEAT_HIDDEN, GROUP_NONE);
    } else if (maxUsers == 2) {
        LaySeats(1, 2, PlayerSeat::SEAT_INVITE, GROUP_ONE);
    }
}

void DlgWaiting::ShowTeams()
{
    for (PlayerSeat* seat : m_seats)
        seat->ShowPlayerState(0);
    DataFromServer* model = DataFromServer::s_instance.get();
    const std::vector<TeamInfo> none;
    // The empty list stands in when there is no model, so the loop below treats every seat group
    // as having no team.
    const std::vector<TeamInfo>& teams = model ? model->m_teamsToShow : none;
    for (size_t i = 0; i < m_seatTeams.size(); ++i) {
        if (i < teams.size()) {
            // The model cannot be null here, because without it the list is empty and this branch
            // is not reached.
            ShowSeatTeam(m_seatTeams[i], teams[i], model->IsEnemyTeam(teams[i]));
            continue;
        }
        // Seats of a group without a team change by the state they had: invite seats become empty
        // in a mode where each plays alone and hidden in others, while empty or free seats become
        // invite seats. Occupied and hidden seats stay as they are.
        for (PlayerSeat* seat : m_seatTeams[i]) {
            if (seat->m_seatState == PlayerSeat::SEAT_INVITE)
                seat->m_seatState = TeamType() == kTeamTypeEachAlone ? PlayerSeat::SEAT_EMPTY : PlayerSeat::SEAT_HIDDEN;
            else if (seat->m_seatState == PlayerSeat::SEAT_EMPTY || seat->m_seatState == PlayerSeat::SEAT_FREE)
                seat->m_seatState = PlayerSeat::SEAT_INVITE;
            else
                continue;
            seat->UpdateSeatState();
        }
    }
}

// Fills the seats in member order. With four seats and two members, seats 0 and 1 show the
// players, and 2 and 3 are empty while the team forms or invite seats in the later states. Members
// beyond the number of seats are not shown.
void DlgWaiting::ShowSeatTeam(const SeatTeam& seats, const TeamInfo& team, bool enemy)
{
    const _UserId me = CurPlatformUser();
    const bool iLead = !me.empty() && team.m_leader == me;
    for (size_t k = 0; k < seats.size(); ++k) {
        PlayerSeat* seat = seats[k];
        if (k >= team.m_members.size()) {
            seat->m_seatState = m_state == STATE_TEAM ? PlayerSeat::SEAT_EMPTY : PlayerSeat::SEAT_INVITE;
            seat->UpdateSeatState();
            seat->ShowLeader(false);
        } else {
            const TeamMemberInfo& member = team.m_members[k];
            const bool leader = member.m_userId == team.m_leader;
            seat->FillWithTeamUserInfo(member, false);
            // Where each plays alone, every player would be the leader of a team of one, so the
            // mark is left off.
            seat->ShowLeader(TeamType() != kTeamTypeEachAlone && leader);
            seat->ShowMyself(member.m_userId == me);
            // Only the leader sees the kick button, not on his own seat, and only while the team
            // is still forming.
            seat->ShowKick(iLead && !leader && m_state == STATE_TEAM);
        }
        seat->ShowEnemy(enemy);
    }
}

void DlgWaiting::UpdateTeamStates(int dt)
{
    DataFromServer* model = DataFromServer::s_instance.get();
    // Worked out every frame, so the mode button follows at once when the lead passes to another
    // player or the state changes.
    m_canChangeMode = m_state == STATE_TEAM && model && model->IsCurUserTeamLeader();
    SetClipFrame(FindUnder("btngamemode"), m_canChangeMode ? 0 : 2);
    UpdateMatchTime(dt);
    UpdateCountDown(dt);
    // The flag is taken down before drawing, so a change reported during ShowTeams is not lost but
    // drawn on the next frame.
    if (model && model->m_teamsToShowChanged) {
        model->m_teamsToShowChanged = false;
        ShowTeams();
    }
    if (Game* game = TeamGame(); game && game->m_bGameInfoChanged) {
        game->m_bGameInfoChanged = false;
        SetText(m_pModeName, game->GetGameModeName(game->m_gameInfo, false));
    }
}

void DlgWaiting::UpdateMatchTime(int dt)
{
    // The two flags act on the same timer, one counting up and one down. The title is written only
    // while it counts up, in whole seconds: 61500 shows 61.
    if (m_matchTimerUp) {
        m_matchTimer += dt;
        Game* game = TeamGame();
        const uint32_t value = game ? game->m_matchingValue : 0;
        const std::string title = value ? FillText(MenuText(kTextMatchingWithValue), {m_matchTimer / 1000, int(value)})
                                        : FillText(MenuText(kTextMatching), {m_matchTimer / 1000});
        SetText(FindUnder("txttitle", m_pSearch), title.c_str());
    }
    if (m_matchTimerDown)
        m_matchTimer -= dt;
}

// A minimum below 2 clears the hint. A guild contest names half the minimum, as each guild fills
// one side: 8 asks for 4, and a minimum of 2 or 3 shows nothing. Other modes name the full
// minimum.
void DlgWaiting::UpdateTeamHint()
{
    Game* game = TeamGame();
    const int min = game ? game->GetGameModeUserNumMin() : 0;
    std::string hint;
    // A missing game gives a minimum of 0, so game is not null inside this block.
    if (min >= 2) {
        if (game->IsInContest() && game->IsFamilyContest())
            hint = min >= 4 ? FillText(MenuText(kTextGuildUsersMin), {min / 2}) : std::string();
        else
            hint = FillText(MenuText(kTextUsersMin), {min});
    }
    SetHint(hint);
}

// Every path returns true, so the result does not tell whether matching began. A failed contest
// enrolment check returns before the ready and mode buttons are changed, and the player can try
// again.
bool DlgWaiting::StartMatching()
{
    SetClipVisible(FindUnder("bgmodeinfo"), false);
    Game* game = TeamGame();
    CGameSession* session = CGameSession::s_instance.get();
    if (!game || !session)
        return true;
    if (game->IsInContest() && !game->ContestEnrollResult(nullptr, true, this))
        return true;
    // The ready button and the mode choice are taken away before the request goes out, so neither
    // can be used while it is under way.
    SetClipVisible(m_pReady, false);
    m_canChangeMode = false;
    SetClipFrame(FindUnder("btngamemode"), 2);
    ObjAttrs attrs;
    attrs[DataFromServer::kFishAttr] = ObjAttrValue::Make(ObjAttrValue::T_UINT64, uint64_t(session->m_characterGuid));
    session->m_client.StartMatching(game->m_gameInfo, attrs);
    return true;
}

void DlgWaiting::OpenModeChoice()
{
    LGM* lgm = LGM::s_instance.get();
    auto* modes = lgm ? dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE)) : nullptr;
    if (!modes)
        return;
    // The button is hidden only after the mode dialog was found; without that dialog it stays
    // usable. The dialog gets its way back and its origin before it is shown.
    SetClipVisible(FindUnder("btngamemode"), false);
    modes->SetLastDlg(this);
    modes->m_fromWaitingRoom = true;
    modes->Show(true);
}
