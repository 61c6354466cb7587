#pragma once
// What the session tells the login, character, hall and room-search screens.
// Each call is named for what changed or what to show; the default bodies show nothing.
#include <cstdint>
#include <vector>

class Player;
struct _UserId;
struct RoomProperty;
struct UserLocation;

namespace ui {

// The interruption screens the lobby road shows, one for each of the interruption manager's
// entry points of that name.
enum class Interruption : int {
    WrongPara,
    VersionLow,
    ConnectHttpFailed,
    ConnectGameLobbyFailed,
    SeverMaintain,
    UserNotExist,
    InvideUidToken,
    UserFull,
    SendMsgFailed,
    JoinRoomFailed,
    SearchUserRoomFailed,
    RoomUserFull,
    UserPowerNotEnough,
    NewVersion,
    ConnectGameServerFailed,
    RoomNotExist,
    CanNotJoinRoom,
    LoginAtOtherPlace,
    ConnectLost,
};

// The key of the lobby login's wait, which the interruption manager opens.
constexpr int kLoginWaitKey = 0x4C4F47;

} // namespace ui

class ILobbyScreens {
public:
    virtual ~ILobbyScreens() = default;

    // ---- the manager of the lobby's screens and the overlay ----
    // The lobby's screens exist; the overlay exists.
    virtual bool HasLobbyScreens() { return false; }
    virtual bool HasOverlay() { return false; }

    // ---- interruptions and waits ----
    virtual void ShowInterruption(ui::Interruption /*kind*/) {}
    // The room runs another version than the client, newer or older.
    virtual void ShowTargetVersionMismatch(bool /*newer*/) {}
    // Following a user into a room is refused for that reason.
    virtual void ShowCanNotJoinGame(int /*reason*/) {}
    // Opens the wait of that key, making the interruption manager when there is none.
    virtual void StartWait(int /*key*/, bool /*indicator*/) {}
    // Opens the wait of that key on the interruption manager there is; false without one.
    virtual bool StartWaitIfManaged(int /*key*/, bool /*indicator*/) { return false; }
    // Every open wait ends.
    virtual void EndAllWaits() {}

    // ---- the lobby login ----
    // The login screen offers the choice of login mode.
    virtual void ShowChooseLoginMode() {}
    // The mail list is asked for again (the login succeeded).
    virtual void MailListChanged() {}
    // The lobby login succeeded: the portal's data is asked for and the channel told.
    virtual void LobbyLoginSucceeded() {}
    // The web view closes (the connection is gone).
    virtual void CloseWebView() {}

    // ---- the game-server login and its queue ----
    virtual void LoginQueueOver() {}
    // The place in the login queue and the seconds left, while the queue is not over.
    virtual void LoginQueueChanged(unsigned /*position*/, unsigned /*seconds*/) {}

    // ---- the characters and the aquarium ----
    // The account's characters arrived (the wait of that key ends, the server region closes).
    virtual void CharactersArrived(int /*waitKey*/) {}
    // The aquarium is up: no focus mask over it, its tip and buttons show.
    virtual void AquariumShown() {}
    // The aquarium screen shows, when it is hidden.
    virtual void ShowAquarium() {}
    // The player link screen follows into another user's aquarium.
    virtual void VisitOtherAquarium() {}
    // Characters were deleted: that many entries, that many gone.
    virtual void CharactersDeleted(int /*entries*/, int /*deleted*/) {}
    // The character of that id changed its appearance.
    virtual void CharacterAppearanceChanged(uint64_t /*guid*/) {}
    // The marriage requests heard so far are dropped (the account's data is asked for again).
    virtual void ClearMarriageRequests() {}

    // ---- the waiting room's fish view ----
    // The view's fish of that id; null without one.
    virtual Player* ViewFish(uint64_t /*guid*/) { return nullptr; }
    virtual void ClearViewFish() {}
    virtual void RemoveViewFish(uint64_t /*guid*/) {}
    // The view takes the fish (true) or leaves it to the caller (false).
    virtual bool AddViewFish(Player* /*fish*/, bool /*load*/) { return false; }
    // The user is in the current match team.
    virtual bool IsInCurTeam(const _UserId& /*user*/) { return false; }

    // ---- the waiting room ----
    virtual void WaitingRoomChanged() {}
    virtual void ReadyStatesChanged(bool /*allReady*/) {}
    // The ready count-down in milliseconds, running or stopped.
    virtual void ReadyTimeChanged(int /*ms*/, bool /*running*/) {}
    // The seat change was taken or refused.
    virtual void SeatChanged(bool /*taken*/) {}
    // The match was cancelled: the teams go, the room shows again (as a player or an observer).
    virtual void MatchCanceled(bool /*asPlayer*/) {}
    // The room's chat channels open (the gameplay room was joined).
    virtual void RoomChatOpened() {}
    // A join was answered with success.
    virtual void RoomJoined() {}
    // The current user liked that user in the ranking.
    virtual void UserLiked(const _UserId& /*receiver*/) {}

    // ---- the hall and the room searches ----
    virtual void HallRoomsFound(const std::vector<RoomProperty>& /*rooms*/) {}
    virtual void HallFriendRoomsFound(const std::vector<UserLocation>& /*locations*/) {}
    // The hall's room search got no reply it can use.
    virtual void HallRoomSearchFailed() {}
    // The mode screen searches a room again.
    virtual void SearchRoomFromModeScreen() {}
    // The room-search screen shows.
    virtual void ShowRoomSearch() {}
    // The mode of the room last picked from the hall's list.
    virtual int HallRoomListMode() { return 0; }
    // The game searches a room of that mode from the hall; false when the call was not made
    // (no screens), and the caller searches without the hall.
    virtual bool SearchRoomFromHall(int /*mode*/) { return false; }

    // ---- the map ----
    // A map loads: the main menu is over, the login model goes.
    virtual void MapLoadStarted() {}
    // The hero entered the map: the touch stick resets and hides.
    virtual void MapEntered() {}
    // The hero left the map: the screens a teleport closes close.
    virtual void MapLeft() {}
};
