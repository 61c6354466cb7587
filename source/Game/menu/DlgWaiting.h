#pragma once
// The waiting room: the players of a game room on eight seats, getting ready until the room's
// start count-down runs to the match (state 0, the room page); the team states (1 team,
// 2 matching, 3 match result) of the matched modes keep their seats and count-down.
#include "Game/menu/AquariumTips.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/PlayerSeat.h"

#include <string>
#include <vector>

struct TeamInfo;
class DlgScrollUsersBoard;
class DlgSelectSpecialItem;
class Game;

class DlgWaiting : public DlgBase {
public:
    enum WaitingState { STATE_ROOM, STATE_TEAM, STATE_MATCHING, STATE_MATCH_RESULT };
    // Ready requests of the room page.
    enum ReadyRequest { READY_NONE, READY_WARN_IDLE, READY_GET_READY, READY_SENT };
    static constexpr int kSeats = 8;
    // The room timer's hint cycle ends here; from here on it counts the start count-down.
    static constexpr int kStartCountDownBase = 5000;
    static constexpr int kIdleBeforeWarning = 30000;
    static constexpr int kWarningBeforeLeave = 10000;
    // The match result's count-down runs hidden.
    static constexpr int kMatchResultCountDown = 2000;

    DlgWaiting(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int dt) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool HandleClick(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    bool OnClickCommonClose() override;
    bool OnClickCommonBack() override;
    bool BackToLastDlg() override;

    void EnterState(int state);
    // Lays the room out again on the next frame.
    void RefreshWaitingRoom() { m_refreshRequested = true; }
    bool IsRefreshRequested() const { return m_refreshRequested; }
    void RefreshUserWaitState(bool inGame);
    // The server's room-ready message: the start count-down (room page) or the enter-game
    // count-down (team states).
    void SetReadyTime(int ms, bool start);
    void SetEnterGameCountDown(int ms, bool start);
    static void FailChangedUserPos();
    // A free seat's "move here": asks the server for that seat unless a move is under way.
    void SwitchSeatForCustom(PlayerSeat* seat);
    bool CanAcceptInvite() const;
    // The modes whose players form teams: their team chat and their custom rooms' two sides.
    static bool IsTeamMode(int mode);
    // In a contest: its time has not begun or is over; the guild has too few members seated.
    bool IsContestPlayTimeEnd() const;
    bool IsGuildContestReachedNumber() const;
    static DlgSelectSpecialItem* Picker();
    void BeKickedOutFromTeam() { OnClickCommonClose(); }
    // A room message: the speaker's seat shows it in its bubble.
    void DisplayChatPop(const _UserId& user, std::string& text);
    void ExitDlgWaiting();

    // The room may start: the game is under way, or enough users and half of them ready.
    bool IsRoomReady() const { return m_roomReady; }
    bool IsBackEnabled() const { return m_backEnabled; }
    int GetLastShownSecond() const { return m_lastShownSecond; }
    // The room's start count-down, in milliseconds; below 0 while none runs.
    int GetStartLength() const { return m_startLength; }
    PlayerSeat* GetSeat(int i) const { return i >= 0 && i < int(m_seats.size()) ? m_seats[size_t(i)] : nullptr; }
    const std::string& GetHint() const { return m_hintText; }
    int GetSeatTeamCount() const { return int(m_seatTeams.size()); }
    int GetMatchTimer() const { return m_matchTimer; }
    bool CanChangeMode() const { return m_canChangeMode; }
    bool CanOpenRoom() const { return m_canOpenRoom; }
    DlgScrollUsersBoard* GetUsersBoard() const { return m_pUsersBoard; }
    bool IsInvited() const { return m_invited; }

    int m_state = STATE_ROOM;
    // Re-entered after a match of a team mode: leaving goes back to the home room.
    bool m_bAfterMatch = false;
    int m_readyStatus = READY_NONE;
    int m_readyRequest = READY_NONE;
    bool m_requestChanged = false;

private:
    using SeatTeam = std::vector<PlayerSeat*>;

    // ---- room page ----
    void ShowRoomPage(bool show);
    void UpdateRoomPage(int dt);
    void UpdateMyReadyStatus();
    void UpdateRoomReadyState();
    void UpdateIdleCheck(int dt);
    // True when the warning ran out and the player left the room.
    bool UpdateReadyWarningTime(int dt);
    void UpdateTimer(int dt);
    void UpdateBackButton();
    void UpdateWaitingRoom();
    void InitUserNumAndTeamModeForCoustom();
    void InitSeatsState(bool firstHalfOwn, int state);
    void DisplayWaitingPage();
    void ResetRoomTimers();
    void SetHint(const std::string& text);
    void ShowUsersBoard(bool show);
    // The room's users as the session lists them.
    std::vector<class GameRoomUser*> RoomUsers() const;

    // ---- open-room controls and the room invitation ----
    void InitOpenRoom();
    void ResetOpenRoom();
    void DisplayOpenRoom();
    void UpdateOpenRoom(int dt);
    void UpdateOpenRoomTip(int dt, const Game& game);
    // True when `ch` is one of the controls (handled or not).
    bool OnOpenRoomClicked(const fplayer::character* ch);

    // ---- team states ----
    void UpdateCountDown(int dt);
    // The start button follows the contest checks; a refused start says why.
    void UpdateContestStart();
    // The player's own fish for the fish view, made from its unit in the world.
    void CreateViewFishForCurUser();
    // The pressed or released look of the room's buttons; true for one of them.
    bool PressFeedback(const fplayer::character* ch, bool pressed);
    void ShowContestRefusal();
    // The contest panel of the room's contest: its name and the captions with its prices.
    void FillContestPanel();
    void EnterStateTeam();
    void EnterStateMatching();
    void EnterStateMatchResult();
    // Sets the seats first..last to a state; with a seat team, they form one (or one each).
    enum SeatGrouping { GROUP_NONE, GROUP_ONE, GROUP_EACH };
    void LaySeats(int first, int last, int state, SeatGrouping grouping, int enemy = -1);
    void ShowTeams();
    void ShowSeatTeam(const SeatTeam& seats, const TeamInfo& team, bool enemy);
    void UpdateTeamStates(int dt);
    void UpdateMatchTime(int dt);
    void UpdateTeamHint();
    bool StartMatching();
    void LeaveEnteredMode();
    static void SetTeamChatChannel(int channel, bool valid);
    void OpenModeChoice();

    std::vector<PlayerSeat*> m_seats;
    DlgScrollUsersBoard* m_pUsersBoard = nullptr;
    std::vector<SeatTeam> m_seatTeams;
    fplayer::character* m_pReady = nullptr;
    fplayer::character* m_pHint = nullptr;
    fplayer::character* m_pHintLine = nullptr;
    fplayer::character* m_pModeName = nullptr;
    fplayer::character* m_pRoomNumber = nullptr;
    fplayer::character* m_pRoomNumberText = nullptr;
    fplayer::character* m_pReminder = nullptr;
    fplayer::character* m_pBack = nullptr;
    fplayer::character* m_pSearch = nullptr;

    bool m_refreshRequested = false;
    bool m_showing = false;
    std::string m_hintText;
    bool m_firstShowDone = false;
    int m_warningTimer = 0;
    bool m_warningShown = false;
    int m_warningSecondsLeft = -1;
    int m_enterGameCountDown = 0;
    bool m_enterGameCountDownRunning = false;
    int m_roomTimer = 0;
    int m_startLength = -1;
    bool m_roomTimerRunning = false;
    int m_lastShownSecond = -1;
    bool m_countDownCancelled = false;
    bool m_lastSeconds = false;
    bool m_backEnabled = true;
    bool m_roomReady = false;
    int m_idleTimer = 0;
    int m_capacity = kSeats;
    bool m_customTeamMode = false;
    int m_matchTimer = 0;
    bool m_matchTimerUp = false;
    bool m_matchTimerDown = false;
    bool m_canChangeMode = false;
    fplayer::character* m_pOpenRoom = nullptr;
    fplayer::character* m_pInvite = nullptr;
    fplayer::character* m_pOpenRoomBar = nullptr;
    _tip_pop m_openRoomTip;
    bool m_canOpenRoom = false;
    bool m_openRoomReminded = false;
    int m_tipTimer = 0;
    bool m_invited = false;
};
