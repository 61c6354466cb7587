#pragma once
// The failures the player must acknowledge (no network, refused or timed-out login, lost
// connection, version mismatch, a room that cannot be joined): each entry point records a
// state, shows its text once in the overlay's message box and, when confirmed, leads back to
// the start, the login screen or the download page. Game thread only.
#include "base/thread/Singleton.h"
#include "Game/ui/MenuFlags.h"

#include <cstdint>

class DlgMsgBox;

// The default wait time-out (ms).
extern int g_iOverTime;
// The home screen's welcome is due; a lost connection drops it.
extern bool g_bShowWelcome;

class InterruptMgr : public Singleton<InterruptMgr> {
public:
    // The one wait of the lobby login (connection step, quick login); the login reply ends it.
    static constexpr int LOGIN_WAIT_ID = 0x4C4F47;
    // The box's answer that confirms a message.
    static constexpr int ANSWER_CONFIRM = 10;

    ~InterruptMgr() override = default;

    void LoginOverTime(void*);
    void ConnectHttpFailed() { Raise(2); }
    void ConnectGameLobbyFailed() { Raise(3); }
    void ConnectGameServerFailed() { Raise(4); }
    void NotHasNetwork() { Raise(5); }
    void ConnectLost();
    void UserNotExist() { Raise(11); }
    void InvideUidToken() { Raise(12); }
    void VersionLow() { Raise(13); }
    void NewVersion() { Raise(14); }
    void UserFull() { Raise(15); }
    void WrongPara() { Raise(16); }
    void LoginAtOtherPlace();
    void SeverMaintain() { Raise(20); }
    void SendMsgFailed() { Raise(21); }
    void RoomNotExist() { Raise(22); }
    void CanNotJoinRoom() { Raise(22); }
    void SearchUserRoomFailed() { Raise(24); }
    void RoomUserFull() { Raise(25); }
    void UserPowerNotEnough() { Raise(26); }
    void JoinRoomFailed() { Raise(27); }
    void TargetVersionNotMatch(bool newer) { Raise(newer ? 28 : 29); }
    void CanNotJoinGame(int reason);

    // Records a state without showing it (a re-raise after a match's loading shows it later).
    void SetState(int state) { m_state = state; }
    // Shows the message of the current state unless it is already up.
    void _InitText();
    // The message box's callback; answer points to its int32 answer code.
    void CallbackInterrupt(void* answer);
    // Starts a login wait under waitId that ends in LoginOverTime; withCover anchors the
    // indicator on the overlay's cover.
    void SetOverTimeUIWait(int waitId, bool withCover);

    // The string id of a state's text, 0 for a state without text.
    int TextOf(int state) const;

    int32_t m_lastState = -1;
    int32_t m_state = 0;
    int32_t m_joinGameReason = -1;

private:
    // A message counts as up while the box still holds it; another screen may have cleared it.
    bool IsUp(DlgMsgBox* box);

    // The player answered the shown message with another answer than the confirmation.
    bool m_bDeclined = false;

    void Raise(int state)
    {
        m_state = state;
        _InitText();
    }
};
