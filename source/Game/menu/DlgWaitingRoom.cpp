// The waiting room's room page: the room's users on their seats, the ready request with its idle
// warning, and the room's start count-down.
#include "Game/menu/DlgWaiting.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/GameModes.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgSelectSpecialItem.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"

#include <algorithm>

namespace {

// ShowRoomPage lays out one row of seats, fills it from the session's users and resets the timers;
// UpdateRoomPage then drives everything per frame. A small state machine in m_readyRequest,
// m_readyStatus and m_requestChanged carries the ready request and the idle warning from one step
// to the next. m_roomTimer has two uses: below kStartCountDownBase it paces the hints, from there
// on it is the start count-down set by SetReadyTime. Seat changes are only requested here, and the
// row is rebuilt from the users on a refresh.
constexpr int kTextIdleWarning = 371;
constexpr int kTextStartCountDown = 185;
constexpr int kTextUsersMissing = 186;
constexpr int kTextWaiting = 324;
constexpr int kTextGetReadyReminder = 333;
constexpr int kTextRoomNumber = 375;
constexpr int kSoundTick = 62;
constexpr int kSoundLastTick = 63;
// The hint cycle restarts here.
constexpr int kHintCycle = 4000;
// The reminder counts the seconds left of this much idling.
constexpr int kReminderSpan = 40000;

// The team modes: their custom rooms seat two sides.
constexpr int kTeamModes[] = {3,  6,  7,  10, 11, 12, 13, 14, 15, 16, 19, 20, 22,
                              23, 25, 26, 27, 28, 29, 30, 32, 33, 39, 40, 41};

void PlayUiSound(int index)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(index), nullptr, 0);
}

Game* RoomGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

const GameRoomUser* RoomCurUser()
{
    Game* game = RoomGame();
    return game ? game->GetCurUser() : nullptr;
}

// The same object or the same user id counts as a match. A null user, or no current user, never
// matches.
bool IsCurUser(const GameRoomUser* user)
{
    const GameRoomUser* cur = RoomCurUser();
    return cur && user && (cur == user || cur->m_userId == user->m_userId);
}

// The game's in-game flag: the room's game is under way.
bool RoomGameUnderWay()
{
    Game* game = RoomGame();
    return game && game->m_allReady;
}

// Gives 0 without a game, so tests for enough users then pass.
int RoomUsersMin()
{
    Game* game = RoomGame();
    return game ? int(game->GetGameModeUserNumMin()) : 0;
}

} // namespace

bool DlgWaiting::IsTeamMode(int mode)
{
    return std::find(std::begin(kTeamModes), std::end(kTeamModes), mode) != std::end(kTeamModes);
}

// Copies pointers, not users: they belong to the session's room and should be used at once rather
// than kept. Null entries are dropped, so callers need no test.
std::vector<GameRoomUser*> DlgWaiting::RoomUsers() const
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return {};
    std::vector<GameRoomUser*> users;
    for (GameRoomUser* user : session->m_gameRoom.m_users)
        if (user)
            users.push_back(user);
    return users;
}

void DlgWaiting::ResetRoomTimers()
{
    m_warningTimer = 0;
    m_warningShown = false;
    // The value -1 stands for no second shown yet. Starting at 0 would hide the change when the
    // first second to show is 0.
    m_warningSecondsLeft = -1;
    m_roomTimer = 0;
    m_startLength = -1;
    m_lastShownSecond = -1;
    m_countDownCancelled = false;
    m_idleTimer = 0;
    m_roomTimerRunning = true;
    ResetOpenRoom();
}

// ---- showing the page ----

void DlgWaiting::ShowRoomPage(bool show)
{
    ShowUsersBoard(false);
    SetText(FindUnder("text", m_pReady), MenuText(372));
    SetClipVisible(FindUnder("btngamemode"), false);
    if (!show) {
        if (DlgSelectSpecialItem* picker = Picker())
            picker->Show(false);
        SetClipVisible(FindUnder("btnchange"), false);
        return;
    }
    // The page starts without an open request. The old one moves to m_readyStatus, which the
    // READY_GET_READY step reads to decide whether to send.
    if (m_readyRequest != READY_NONE) {
        m_readyStatus = m_readyRequest;
        m_readyRequest = READY_NONE;
    }
    Game* game = RoomGame();
    if (game)
        game->LeaveTeam();
    SetClipVisible(m_pSearch, false);
    SetBtnBackAndCloseVisible();
    if (game)
        game->AutoEquipSpecialItem();
    SetClipVisible(FindUnder("bgwatch"), g_bObserverMode);
    // The row must be laid before the users are filled in: UpdateWaitingRoom does nothing while
    // m_seatTeams is empty.
    InitUserNumAndTeamModeForCoustom();
    UpdateWaitingRoom();
    SetClipVisible(FindUnder("btnaddplayer"), false);
    SetClipVisible(FindUnder("bgopen"), false);
    SetHint("");
    SetClipFrame(m_pBack, 0);
    m_backEnabled = true;
    // The slot is changed only if it holds this very dialog, so another dialog's state is left
    // alone.
    if (LGM* lgm = LGM::s_instance.get(); lgm && lgm->GetDlg(29) == this)
        lgm->SetCurDlg(29, false);
    if (WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get())
        view->ResetRotation();
    DisplayWaitingPage();
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->FishSwimBack();
    ResetRoomTimers();
    if (g_bObserverMode) {
        // No ready button to press: the observer is ready at once.
        m_readyRequest = READY_GET_READY;
        // Without this flag UpdateMyReadyStatus would return early, since the request is no longer
        // READY_NONE, and the ready message would not be sent.
        m_requestChanged = true;
        SetClipVisible(m_pReady, false);
    }
}

void DlgWaiting::DisplayWaitingPage()
{
    CGameSession* session = CGameSession::s_instance.get();
    Game* game = RoomGame();
    if (session && RoomCurUser())
        session->SendSelectAccountItems(RoomCurUser()->m_userId, unsigned(RoomCurUser()->m_selectedSpecialItem));
    _InitText();
    SetText(FindUnder("text", m_pReady), MenuText(372));
    if (game)
        SetText(m_pModeName, game->GetGameModeName(game->m_gameInfo, false));
    const bool matched = game && game->IsForMatching();
    SetClipVisible(m_pRoomNumber, !matched);
    // Shows the last four digits of the room id: 1234567 appears as 4567.
    if (!matched && session)
        SetText(m_pRoomNumberText, FillText(MenuText(kTextRoomNumber), {int(session->m_gameRoom.m_roomId % 10000)}).c_str());
    SetClipVisible(m_pReady, m_state == STATE_ROOM);
    SetClipVisible(m_pReminder, false);
    DisplayOpenRoom();
}

// Custom rooms: the room's capacity and one seat team over the seats it uses.
void DlgWaiting::InitUserNumAndTeamModeForCoustom()
{
    Game* game = RoomGame();
    const int mode = game ? game->GetGameModeID() : 0;
    m_customTeamMode = IsTeamMode(mode);
    m_capacity = kSeats;
    if (game) {
        const int maxUsers = game->GetGameModeUserNumMax();
        // Both the mode and its maximum users must match, as one mode may be listed with several
        // sizes. The first match ends the search; without one the capacity stays at kSeats.
        for (const _st_game_mode_data& record : game->m_vecGameModes)
            if (int(record.modeId) == mode && int(record.maxUsers) == maxUsers) {
                // The first byte the mode list sends is the room-size byte.
                if (record.flag53)
                    m_capacity = std::clamp(g_waitingroom_max_player_num, 1, kSeats);
                break;
            }
    }
    // Every seat is hidden first, because the loop below turns on only those the capacity uses.
    for (PlayerSeat* seat : m_seats) {
        seat->m_seatState = PlayerSeat::SEAT_HIDDEN;
        seat->UpdateSeatState();
    }
    // Two players sit on seats 1 and 2, four on seats 0 to 3. Any other capacity, 6 for example,
    // keeps the whole row.
    int first = 0, last = kSeats - 1;
    if (m_capacity == 2)
        first = 1, last = 2;
    else if (m_capacity == 4)
        first = 0, last = 3;
    // The room page works with exactly one team and reads it through front(). A user's seat number
    // is the position in this row, not in m_seats: with a capacity of 2, number 0 is m_seats[1].
    m_seatTeams.clear();
    SeatTeam team;
    for (int i = first; i <= last && i < int(m_seats.size()); ++i) {
        PlayerSeat* seat = m_seats[size_t(i)];
        seat->m_seatState = PlayerSeat::SEAT_INVITE;
        seat->UpdateSeatState();
        seat->ShowEnemy(false);
        team.push_back(seat);
    }
    m_seatTeams.push_back(team);
}

void DlgWaiting::InitSeatsState(bool firstHalfOwn, int state)
{
    if (m_seatTeams.empty())
        return;
    SeatTeam& seats = m_seatTeams.front();
    for (size_t i = 0; i < seats.size(); ++i) {
        PlayerSeat* seat = seats[i];
        seat->Show(true);
        seat->m_seatState = state;
        seat->UpdateSeatState();
        // Outside team modes every seat starts as an enemy, and the player's own is corrected when
        // it is filled. In a team mode only a full row is split in halves; a shorter row is all
        // one side.
        bool enemy = true;
        if (m_customTeamMode)
            enemy = seats.size() == kSeats ? (i < kSeats / 2 ? !firstHalfOwn : firstHalfOwn) : false;
        seat->ShowEnemy(enemy);
    }
}

void DlgWaiting::UpdateWaitingRoom()
{
    if (m_seatTeams.empty() || m_seats.empty())
        return;
    m_roomTimerRunning = true;
    m_countDownCancelled = false;
    const std::vector<GameRoomUser*> users = RoomUsers();
    // Losing users below the minimum drops a running count-down: the timer returns to the hint
    // range and the length to none.
    if (int(users.size()) < RoomUsersMin()) {
        m_roomTimer = 0;
        m_startLength = -1;
    }
    if (users.empty()) {
        InitSeatsState(true, PlayerSeat::SEAT_INVITE);
        return;
    }
    const SeatTeam& seats = m_seatTeams.front();
    const int half = int(seats.size()) / 2;
    const GameRoomUser* cur = RoomCurUser();
    int sideSeat = cur ? int(cur->m_accountValue3) : 0;
    // Free seats turn into invite seats once the player has asked to be ready, and for observers.
    // UpdateMyReadyStatus keeps the same rule between refreshes.
    int freeState = PlayerSeat::SEAT_FREE;
    if (g_bObserverMode || m_readyRequest >= READY_GET_READY)
        freeState = PlayerSeat::SEAT_INVITE;
    // An observer has no seat of his own, so the first user's side is taken as the own side.
    if (g_bObserverMode)
        sideSeat = int(users.front()->m_accountValue3);
    // In a full row of 8 seats half is 4. A player on seat 5 gets firstHalfOwn false; a user on
    // seat 2 is then an enemy and one on seat 6 is not.
    const bool firstHalfOwn = sideSeat < half;
    InitSeatsState(firstHalfOwn, freeState);
    for (GameRoomUser* user : users) {
        const int seat = int(user->m_accountValue3);
        if (seat >= int(seats.size())) {
            LOG_W("room user %s has seat %d of %zu: not shown", user->m_userId.c_str(), seat, seats.size());
            continue;
        }
        bool enemy = !IsCurUser(user);
        if (m_customTeamMode)
            enemy = seats.size() == kSeats ? firstHalfOwn != (seat < half) : false;
        seats[size_t(seat)]->FillWithRoomUserInfo(*user, enemy);
    }
    // Must follow the filling above, because the marks are found by the user id each seat now
    // holds.
    RefreshUserWaitState(RoomGameUnderWay());
}

void DlgWaiting::RefreshUserWaitState(bool inGame)
{
    if (m_seats.empty())
        return;
    for (PlayerSeat* seat : m_seats)
        seat->ShowPlayerState(0);
    // A user's mark goes to the seat that shows the user: in the team states the seats follow the
    // teams, not the room's seat numbers.
    const std::vector<GameRoomUser*> users = RoomUsers();
    for (PlayerSeat* seat : m_seats) {
        if (seat->m_seatState != PlayerSeat::SEAT_OCCUPIED || seat->m_userId.empty())
            continue;
        const auto user = std::find_if(users.begin(), users.end(),
                                       [seat](const GameRoomUser* u) { return u->m_userId == seat->m_userId; });
        if (user == users.end())
            continue;
        // During a game the others get mark 1 whatever their ready flag; the player's own seat
        // keeps showing that flag, 2 for ready and 0 for not.
        if (inGame && !IsCurUser(*user))
            seat->ShowPlayerState(1);
        else
            seat->ShowPlayerState((*user)->m_ready ? 2 : 0);
    }
}

// ---- per frame ----

void DlgWaiting::UpdateRoomPage(int dt)
{
    // The order matters. The request left by the last frame is handled first, the idle check needs
    // the fresh m_roomReady, and the warning time runs only once UpdateMyReadyStatus has raised
    // the warning.
    UpdateMyReadyStatus();
    UpdateRoomReadyState();
    UpdateIdleCheck(dt);
    if (UpdateReadyWarningTime(dt))
        return; // the warning ran out: the player left the room
    UpdateTimer(dt);
    // Several refresh requests within one frame cost a single rebuild. The flag is cleared first,
    // so a request made during the rebuild is kept for the next frame.
    if (m_refreshRequested) {
        m_refreshRequested = false;
        UpdateWaitingRoom();
    }
    UpdateOpenRoom(dt);
    // Comes after UpdateTimer, which works out m_lastSeconds anew each frame.
    UpdateBackButton();
}

// A game under way counts as ready at once. Otherwise the room needs the mode's minimum of users
// and at least half of them ready, rounded up: 3 of 5, or 2 of 4.
void DlgWaiting::UpdateRoomReadyState()
{
    if (RoomGameUnderWay()) {
        m_roomReady = true;
        return;
    }
    const std::vector<GameRoomUser*> users = RoomUsers();
    const int ready = int(std::count_if(users.begin(), users.end(), [](const GameRoomUser* u) { return u->m_ready; }));
    m_roomReady = int(users.size()) >= RoomUsersMin() && ready >= (int(users.size()) + 1) / 2;
}

void DlgWaiting::UpdateIdleCheck(int dt)
{
    const GameRoomUser* cur = RoomCurUser();
    // A player who is ready, or who has no visible ready button, is not checked. The idle timer
    // then keeps its value instead of going back to 0.
    if ((cur && cur->m_ready) || !(m_pReady && m_pReady->m_visible))
        return;
    if (m_roomReady) {
        m_idleTimer += dt;
        if (m_idleTimer > kIdleBeforeWarning) {
            // A warning is raised only when no request is open, so it cannot replace a ready
            // request that is waiting to be sent.
            if (m_readyRequest == READY_NONE) {
                m_readyStatus = READY_NONE;
                m_readyRequest = READY_WARN_IDLE;
                m_requestChanged = true;
            }
            return;
        }
    } else {
        m_idleTimer = 0;
    }
    // Below the idle limit an open request is withdrawn and remembered as the status. The flag
    // makes UpdateMyReadyStatus run again next frame, where READY_NONE also ends a warning.
    if (m_readyRequest != READY_NONE) {
        m_readyStatus = m_readyRequest;
        m_readyRequest = READY_NONE;
        m_requestChanged = true;
    }
}

void DlgWaiting::UpdateMyReadyStatus()
{
    if (m_readyRequest >= READY_GET_READY && !m_seatTeams.empty())
        for (PlayerSeat* seat : m_seatTeams.front())
            if (seat->m_seatState != PlayerSeat::SEAT_OCCUPIED) {
                seat->m_seatState = PlayerSeat::SEAT_INVITE;
                seat->UpdateSeatState();
            }
    // An open request is handled once per change. READY_NONE passes on every frame and reaches the
    // default case, which keeps the warning off.
    if (!m_requestChanged && m_readyRequest != READY_NONE)
        return;
    m_requestChanged = false;
    switch (m_readyRequest) {
    case READY_WARN_IDLE:
        // A repeated warning request does not restart the time already running.
        if (!m_warningShown) {
            m_warningShown = true;
            m_warningTimer = 0;
            m_warningSecondsLeft = -1;
            if (DlgTopTipMsg* tip = sessionui::TopTip())
                tip->SetTopTipMsg(FillText(MenuText(kTextIdleWarning), {10}).c_str(), 1);
        }
        break;
    case READY_GET_READY:
        // Only a player who had no request, or was just being warned, sends the ready message.
        // With any other status the request is dropped, so it is not sent twice in a row.
        if (m_readyStatus == READY_NONE || m_readyStatus == READY_WARN_IDLE) {
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendCheckReady(true);
            m_readyRequest = READY_SENT;
        } else {
            m_readyRequest = READY_NONE;
        }
        m_readyStatus = READY_GET_READY;
        // Makes the next frame handle READY_SENT or READY_NONE as well, and the default case then
        // takes the warning down.
        m_requestChanged = true;
        break;
    default: // none, or sent: no warning any more
        m_warningShown = false;
        break;
    }
}

// Returns true only when the time ran out and ExitDlgWaiting was called; the caller must then stop
// its update for this frame. Otherwise it renews the text and sound when the whole second changes.
bool DlgWaiting::UpdateReadyWarningTime(int dt)
{
    if (!m_warningShown) {
        m_warningTimer = 0;
        return false;
    }
    m_warningTimer += dt;
    if (m_warningTimer > kWarningBeforeLeave) {
        m_warningShown = false;
        ExitDlgWaiting();
        return true;
    }
    // Whole seconds, rounded down: with 9500 left the text says 9.
    const int left = (kWarningBeforeLeave - m_warningTimer) / 1000;
    if (left == m_warningSecondsLeft)
        return false;
    m_warningSecondsLeft = left;
    PlayUiSound(m_lastShownSecond == 0 ? kSoundLastTick : kSoundTick);
    if (DlgMsgBox* box = sessionui::OverlayMsgBox())
        box->SetCurMsgText(FillText(MenuText(kTextIdleWarning), {left}).c_str(), 0);
    return false;
}

void DlgWaiting::UpdateTimer(int dt)
{
    m_lastSeconds = false;
    if (!m_roomTimerRunning) {
        m_roomTimer = 0;
        return;
    }
    // The hint range. At 4000 the timer starts over, and that frame leaves the hint as it was.
    if (m_roomTimer < kStartCountDownBase) {
        m_roomTimer += dt;
        m_countDownCancelled = false;
        if (m_roomTimer >= kHintCycle) {
            m_roomTimer = 0;
            return;
        }
        const int missing = RoomUsersMin() - int(RoomUsers().size());
        std::string hint = !RoomGameUnderWay() && missing > 0 ? FillText(MenuText(kTextUsersMissing), {missing})
                                                              : std::string(MenuText(kTextWaiting));
        const GameRoomUser* cur = RoomCurUser();
        // The ready reminder replaces the waiting hint for a player who could still press the
        // button. It shows the seconds left of the idle span, counted up to the next whole one:
        // after 12500 idle, 27500 / 1000 + 1 gives 28.
        if (m_roomReady && (!cur || (!cur->m_ready && m_pReady && m_pReady->m_visible))) {
            hint = FillText(MenuText(kTextGetReadyReminder), {(kReminderSpan - m_idleTimer) / 1000 + 1});
            SetClipVisible(m_pReminder, true);
        } else if (!m_roomReady) {
            SetClipVisible(m_pReminder, false);
        }
        SetHint(hint);
        return;
    }
    // The count-down range, from kStartCountDownBase to this end. A cancelled count-down or a
    // negative length leaves the timer and the hint untouched.
    const int end = kStartCountDownBase + m_startLength;
    if (m_countDownCancelled || m_startLength < 0 || m_roomTimer > end)
        return;
    m_lastSeconds = true;
    const int remaining = end - m_roomTimer;
    // Every started second counts as a whole one: 2500 left shows 3, 999 shows 1, and only 0 shows
    // 0.
    const int seconds = remaining >= 1 ? remaining / 1000 + 1 : 0;
    if (seconds != m_lastShownSecond) {
        m_lastShownSecond = seconds;
        PlayUiSound(seconds == 0 ? kSoundLastTick : kSoundTick);
        SetHint(FillText(MenuText(kTextStartCountDown), {seconds}));
    }
    // Stopping exactly at the end lets the next frame show 0. The timer then rests there, so
    // m_lastSeconds stays true and the back button stays disabled.
    m_roomTimer = std::min(m_roomTimer + dt, end);
}

void DlgWaiting::UpdateBackButton()
{
    // The player can leave until the count-down shows 2: at 3 the button still works, at 2, 1 and
    // 0 it does not. The frame is set only on a change, so the pressed look is not overwritten
    // each frame.
    const bool enabled = !(m_lastSeconds && m_lastShownSecond <= 2);
    if (enabled == m_backEnabled)
        return;
    m_backEnabled = enabled;
    SetClipFrame(m_pBack, enabled ? 0 : 2);
}

// Outside the room state the call goes to the other count-down. Here it places m_roomTimer at the
// start of the count-down range, or back at 0 when start is false, which returns UpdateTimer to
// its hints.
void DlgWaiting::SetReadyTime(int ms, bool start)
{
    if (m_state != STATE_ROOM) {
        SetEnterGameCountDown(ms, start);
        return;
    }
    m_lastShownSecond = -1;
    m_roomTimer = kStartCountDownBase;
    // The count-down ends 500 before the given time: 5500 gives a length of 5000. A time below 500
    // gives a negative length, which UpdateTimer treats as no count-down.
    m_startLength = ms - 500;
    m_countDownCancelled = !start;
    if (!start)
        m_roomTimer = 0;
}

// Sends the seat's position in the row and moves nothing on screen. The changing mark on the game
// blocks further requests while it is set, and a seat outside the row is ignored.
void DlgWaiting::SwitchSeatForCustom(PlayerSeat* seat)
{
    Game* game = RoomGame();
    CGameSession* session = CGameSession::s_instance.get();
    if (!game || !session || game->IsChangingSeat() || m_seatTeams.empty())
        return;
    const SeatTeam& seats = m_seatTeams.front();
    const auto it = std::find(seats.begin(), seats.end(), seat);
    if (it == seats.end())
        return;
    session->SendChangeRoomSeat(int(it - seats.begin()));
    game->SetChangingSeat(true);
}
