// The lobby login, the room searches and joins, and the waiting-room packets.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/ChatTypes.h"
#include "Game/ui/ILobbyScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Takes the player from login into an aquarium room and on into game rooms, and handles the
// packets of the room being waited in. A good login searches for an aquarium room; the search
// answer stores the chosen room's id and sends the join, and the join answer compares its id with
// the stored ones to tell which room was entered. A wait started for a request must be ended by
// its answer, or at once when sending fails. These flags carry choices such as observing or
// following a friend from one answer to the next.
bool g_bObserverMode = false;
bool g_bPlayWithFriend = false;
bool g_bJoinRoomFromHall = false;
bool g_bJoinGameFromHallRoomList = false;
bool g_bJoinFullUserRoomFailed = false;
bool g_bSearchNewSameModeRoom = false;
bool g_bBeInvitedByInRoomPlayer = false;
bool g_bCanSendInviteGameMsg = false;
bool g_bShowHasChooseLoginMode = false;
int g_waitingroom_max_player_num = 8;
int s_cur_chatChannelConfig = 0;
// Every channel opens by default until the server says otherwise.
int s_chatChannelDefaultOpenConfig = int(0xFFFFFFFFu);
int g_lastSpecialItemProtoId = -1;

namespace {

void Interrupt(ui::Interruption kind)
{
    ui::Lobby().ShowInterruption(kind);
}

// The login wait is the interruption manager's own; the room waits are the session's.
int WaitKey(SessionWaitStep step)
{
    // StartWait and CancelWait both get their key here, so a wait is ended under the key it was
    // started with. The base keeps the room steps apart by their step number.
    return step == WAIT_LOGIN ? ui::kLoginWaitKey : kSessionWaitBase + step;
}

void StartWait(SessionWaitStep step, bool indicator)
{
    ui::Lobby().StartWait(WaitKey(step), indicator);
}

void CancelWait(SessionWaitStep step)
{
    sessionui::EndWait(WaitKey(step));
}

bool IntAttrIs(const RoomAttributes& attrs, unsigned key, int value)
{
    // A missing attribute counts as 0, so asking for 0 succeeds and asking for 2 fails. One that
    // is present with type 0 matches no value, not even 0.
    auto it = attrs.find(key);
    if (it == attrs.end())
        return value == 0;
    return it->second.m_type != 0 && it->second.m_int == value;
}

// The interruption of a failed lobby login, in the order the codes are tested.
std::optional<ui::Interruption> LoginFailureInterrupt(int result)
{
    // A code outside this list yields no value, and OnLoginRet then ends the login without showing
    // an interruption.
    switch (result) {
    case 2: return ui::Interruption::WrongPara;
    case 4: return ui::Interruption::VersionLow;
    case 49: return ui::Interruption::ConnectHttpFailed;
    case 50: return ui::Interruption::ConnectGameLobbyFailed;
    case 65: return ui::Interruption::SeverMaintain;
    case 8467: return ui::Interruption::UserNotExist;
    case 8468: case 8469: return ui::Interruption::InvideUidToken;
    case 8513: return ui::Interruption::UserFull;
    default: return std::nullopt;
    }
}

// Modes whose rooms any player may join whatever the room's difficulty.
bool ModeIgnoresDifficulty(int mode)
{
    static const int kModes[] = {11, 12, 13, 20, 25, 28, 33};
    return std::find(std::begin(kModes), std::end(kModes), mode) != std::end(kModes);
}

// The mode needs a passport the current user does not hold.
bool LacksPassport(int mode)
{
    Game* game = Game::getInstance();
    // Without a game or a current user nothing can be checked, and the passport is not reported as
    // lacking.
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    if (!user || !game->m_mapPassport[mode].needsPassport)
        return false;
    return user->m_specialItems.find(mode) == user->m_specialItems.end();
}

// Why following a user into this room is refused (the reasons in the order they are tested),
// or -1 when it is not.
int FollowRefusal(const RoomAttributes& attrs, bool observer)
{
    const int kind = RoomIntAttr(attrs, 1);
    const int mode = RoomIntAttr(attrs, 2);
    // An attribute 18 of 2 closes the room to observers, and this is tested before the mode so
    // that reason 7 wins over reason 1.
    if (IntAttrIs(attrs, 18, 2) && observer)
        return 7;
    if (mode == 9 || mode == 17 || mode == 18)
        return 1;
    // The refusals below concern taking part in the game, so an observer who got past the two
    // tests above is let through.
    if (observer)
        return -1;
    if (kind == 3 || kind == 4)
        return kind == 3 ? 5 : 6;
    if (LacksPassport(mode))
        return 3;
    if (mode == 24)
        return 4;
    auto difficulty = attrs.find(7);
    // Reason 2 needs all of these together: a mode outside the list, a user whose level is not
    // limited, and a difficulty that is present, not 0 and easy. The find result must be tested
    // against end() before it is read in the last condition.
    if (!ModeIgnoresDifficulty(mode) && !IsUserLevelLimited() && difficulty != attrs.end() &&
        !IntAttrIs(attrs, 7, 0) && IsEasyRoom(difficulty->second))
        return 2;
    // A nonzero attribute 6 keeps the player out unless someone in the room sent the invitation.
    // The reason here is 0, so callers must test for >= 0 and not for a nonzero value.
    if (!IntAttrIs(attrs, 6, 0) && !g_bBeInvitedByInRoomPlayer)
        return 0;
    return -1;
}

} // namespace

bool CGameSession::OnRegister()
{
    // Calls work in pairs: the first shows the choice of login mode, sets the flag and returns
    // false; the next finds the flag, clears it and returns true without showing the choice again.
    if (g_bShowHasChooseLoginMode) {
        g_bShowHasChooseLoginMode = false;
        return true;
    }
    g_bShowHasChooseLoginMode = true;
    ui::Lobby().ShowChooseLoginMode();
    return false;
}

void CGameSession::OnLoginRet(int result)
{
    // The wait ends before the result is looked at, so a failed login does not leave it running.
    CancelWait(WAIT_LOGIN);
    if (result != 0) {
        m_loginOk = false;
        if (std::optional<ui::Interruption> kind = LoginFailureInterrupt(result))
            Interrupt(*kind);
        return;
    }
    m_online = true;
    m_loginOk = true;
    Game* game = Game::getInstance();
    if (game) {
        // A current user left from an earlier login is kept and only gets the new id; a new one is
        // made just when there is none.
        if (!game->GetCurUser())
            game->SetCurUser(new GameRoomUser());
        game->GetCurUser()->m_userId = m_client.GetCurUser().m_userId;
    }
    SearchAndJoinAquariumRoom();
    if (game)
        game->InitIAPstore();
    ui::Lobby().MailListChanged();
    g_lastSpecialItemProtoId = -1;
    ui::Lobby().LobbyLoginSucceeded();
}

void CGameSession::SearchAndJoinAquariumRoom()
{
    m_aquariumRoom.Reset();
    // The game room's id is tested before Reset, because it tells whether there is a room to
    // leave.
    if (m_gameRoom.m_roomId)
        m_client.LeaveRoom();
    m_gameRoom.Reset();
    RoomSearchAttributes search;
    _RoomSearchAttribute kind;
    // The search names attribute 1 with the value 1. OnSearchRoomRet reads the same attribute from
    // the first room found, and 1 leads it to the aquarium join.
    kind.m_key = 1;
    kind.m_value.m_type = 1;
    kind.m_value.m_int = 1;
    kind.m_comparison = 1;
    search.m_attrs.push_back(kind);
    StartWait(WAIT_SEARCH, false);
    // Calls the base class directly, because the session's own SearchRoom would start the wait
    // again with the indicator on. The last argument is page 0, which makes OnSearchRoomRet treat
    // the answer as a search to join from.
    if (!ReefgemPlus::SearchRoom(search, 9, 1, 0)) {
        CancelWait(WAIT_SEARCH);
        Interrupt(ui::Interruption::SendMsgFailed);
    }
}

void CGameSession::OnSearchRoomRet(int result, const std::vector<RoomProperty>& rooms, uint32_t page)
{
    // The page tells who asked: 0 is a search whose result is joined, 100 is the hall's room list.
    // Answers for other pages are dropped, and only page 0 has a wait to end.
    if (result != 0) {
        if (page == 0) {
            CancelWait(WAIT_SEARCH);
            Interrupt(ui::Interruption::JoinRoomFailed);
        } else if (page == 100) {
            ui::Lobby().HallRoomSearchFailed();
        }
        return;
    }
    if (page != 0) {
        if (page == 100)
            ui::Lobby().HallRoomsFound(rooms);
        return;
    }
    CancelWait(WAIT_SEARCH);
    if (rooms.empty()) {
        Interrupt(ui::Interruption::JoinRoomFailed);
        return;
    }
    int sent = 1;
    // The first room's attribute 1 decides for the whole answer. A value other than 1 or 2 joins
    // nothing; the search wait has already ended by then.
    switch (RoomIntAttr(rooms[0].m_attrs, 1)) {
    case 1:
        ui::Lobby().ClearViewFish();
        m_gameRoom.Reset();
        // The id is stored before the join is sent, because OnJoinRoomRet recognises the aquarium
        // room by it.
        m_aquariumRoom.m_roomId = rooms[0].m_roomId;
        StartWait(WAIT_JOIN, false);
        sent = m_client.JoinRoom(rooms[0].m_roomId, USER_ROLE(0), false);
        break;
    case 2: {
        // Spreads players over the rooms found instead of sending them to the first. An index at
        // or past the end falls back to room 0: with 4 rooms, a pick of 4 gives room 0.
        const size_t pick = static_cast<size_t>(System::Rand(0u, static_cast<unsigned>(rooms.size())));
        const RoomProperty& room = rooms[pick < rooms.size() ? pick : 0];
        ui::Lobby().ClearViewFish();
        StartWait(WAIT_JOIN, true);
        sent = JoinGamePlayRoom(room.m_roomId, g_bObserverMode, false);
        break;
    }
    default:
        return;
    }
    // A 0 from the join means it was not sent, so no answer will come to end the wait and it is
    // ended here.
    if (!sent) {
        CancelWait(WAIT_JOIN);
        Interrupt(ui::Interruption::SendMsgFailed);
    }
}

int CGameSession::SearchRoom(const RoomSearchAttributes& attrs, unsigned a, unsigned b, unsigned page)
{
    // The wait is started for page 0 alone, matching OnSearchRoomRet, which ends it for page 0
    // alone. A wait started for the hall's page 100 would stay open.
    if (page == 0)
        StartWait(WAIT_SEARCH, true);
    if (int sent = ReefgemPlus::SearchRoom(attrs, a, b, page))
        return sent;
    if (page == 0)
        CancelWait(WAIT_SEARCH);
    Interrupt(ui::Interruption::SendMsgFailed);
    return 0;
}

int CGameSession::SearchRoomByUserName(const char* name, unsigned page)
{
    if (page == 0)
        StartWait(WAIT_SEARCH_BY_NAME, true);
    if (int sent = ReefgemPlus::SearchRoomByUserName(name, page))
        return sent;
    if (page == 0)
        CancelWait(WAIT_SEARCH_BY_NAME);
    Interrupt(ui::Interruption::SendMsgFailed);
    return 0;
}

int CGameSession::SearchRoomByFriends(unsigned page)
{
    if (int sent = ReefgemPlus::SearchRoomByFriends(page))
        return sent;
    Interrupt(ui::Interruption::SendMsgFailed);
    return 0;
}

void CGameSession::OnSearchRoomByUserRet(int, const std::vector<UserLocation>& locations, uint32_t page)
{
    if (page != 0) {
        if (page == 100 && !locations.empty())
            ui::Lobby().HallFriendRoomsFound(locations);
        return;
    }
    CancelWait(WAIT_SEARCH_BY_NAME);
    // The destructor clears the invitation flag on every way out from here on. FollowRefusal still
    // needs the flag below, so it cannot simply be cleared at the top.
    struct ResetInvite {
        ~ResetInvite() { g_bBeInvitedByInRoomPlayer = false; }
    } resetInvite;
    // A user who sits in a room of kind 1 is treated like one who was not found, since there is no
    // game to follow them into.
    if (locations.empty() || IntAttrIs(locations[0].m_room.m_attrs, 1, 1)) {
        Interrupt(ui::Interruption::SearchUserRoomFailed);
        if (g_bPlayWithFriend)
            ui::Lobby().ShowAquarium();
        return;
    }
    const RoomProperty& room = locations[0].m_room;
    const RoomAttributes& attrs = room.m_attrs;
    const int kind = RoomIntAttr(attrs, 1);
    const bool observer = g_bObserverMode;
    const int reason = FollowRefusal(attrs, observer);
    if (reason >= 0) {
        ui::Lobby().ShowCanNotJoinGame(reason);
        return;
    }
    // An observer does not play, so power and challenges left are not checked.
    if (!observer && !PlayerMayEnter(RoomIntAttr(attrs, 2), attrs))
        return;
    // A num1 of 0 or less turns this test off. With num1 = 4, a num2 of 4 is refused here and a
    // num2 of 3 goes on to the join.
    if (g_bPlayWithFriend && room.m_num1 > 0 && room.m_num2 >= room.m_num1) {
        Interrupt(ui::Interruption::RoomUserFull);
        return;
    }
    ui::Lobby().ClearViewFish();
    m_aquariumRoom.Reset();
    m_gameRoom.m_roomId = room.m_roomId;
    // Kinds 3 and 4 get this far for observers alone, as FollowRefusal turns players away from
    // them. Another kind leaves the match state as it was.
    if (Game* game = Game::getInstance()) {
        if (kind == 2)
            game->SetMatchState(false);
        else if (kind == 3 || kind == 4)
            game->SetMatchState(true);
    }
    StartWait(WAIT_JOIN, true);
    if (!m_client.JoinRoom(room.m_roomId, USER_ROLE(observer ? 1 : 0), false)) {
        CancelWait(WAIT_JOIN);
        Interrupt(ui::Interruption::SendMsgFailed);
        if (g_bPlayWithFriend)
            ui::Lobby().ShowAquarium();
    } else if (g_bPlayWithFriend) {
        ui::Lobby().ShowRoomSearch();
    }
}

// The player's power and the mode's challenges left must cover the room's level.
bool CGameSession::PlayerMayEnter(int mode, const RoomAttributes& attrs)
{
    Game* game = Game::getInstance();
    // Without a game there is nothing to check against, and the player is let in.
    if (!game)
        return true;
    GameLevelRecord* level = game->GetGameLevelByAttr(attrs);
    if (!game->CheckHasEnoughPower(mode, false, level)) {
        Interrupt(ui::Interruption::UserPowerNotEnough);
        return false;
    }
    if (!game->CheckHasChalngTimes(mode, level)) {
        m_aquariumRoom.Reset();
        game->TipChalngTimesNotEnough(mode, nullptr);
        if (g_bPlayWithFriend)
            ui::Lobby().ShowAquarium();
        return false;
    }
    return true;
}

int CGameSession::JoinGamePlayRoom(unsigned roomId, bool asObserver, bool flag)
{
    ui::Lobby().ClearViewFish();
    m_aquariumRoom.Reset();
    // Must be set before the join so that OnJoinRoomRet knows the answer belongs to the game room.
    // The wait is left to the caller, as is handling a return of 0, which means the join was not
    // sent.
    m_gameRoom.m_roomId = roomId;
    return m_client.JoinRoom(roomId, USER_ROLE(asObserver ? 1 : 0), flag);
}

void CGameSession::OnJoinRoomRet(int result, uint32_t roomId, USER_ROLE)
{
    CancelWait(WAIT_JOIN);
    if (roomId != m_aquariumRoom.m_roomId)
        sessionui::ResetInviteBox();
    if (result == 0) {
        ui::Lobby().RoomJoined();
        // The stored ids decide which room was entered. An id that matches neither is logged, but
        // the new version check below still runs.
        if (roomId == m_aquariumRoom.m_roomId) {
            if (Game* game = Game::getInstance())
                game->ResetInGameData();
        } else if (roomId == m_gameRoom.m_roomId) {
            ui::Lobby().RoomChatOpened();
            g_bInAquariumRoom = false;
            SendSelectCharacter(m_characterGuid);
        } else {
            LOG_E("CGameSession::OnJoinRoomRet, error room id[%d], aquarium room id[%d], gameplay room id[%d]",
                  (int)roomId, (int)m_aquariumRoom.m_roomId, (int)m_gameRoom.m_roomId);
        }
        Game* game = Game::getInstance();
        const char* version = m_client.GetNewVersion();
        // The flag is cleared before the notice, so later joins do not show it again until
        // something sets the flag anew.
        if (game && game->m_newVersionCheck && version && *version) {
            game->m_newVersionCheck = false;
            Interrupt(ui::Interruption::NewVersion);
        }
        return;
    }
    if (result == 4) {
        m_loginOk = false;
        Interrupt(ui::Interruption::VersionLow);
    } else if (result == 8498 || result == 8513) {
        Interrupt(ui::Interruption::RoomUserFull);
    } else if (result == 51) {
        Interrupt(ui::Interruption::ConnectGameServerFailed);
    } else {
        // Reached for results other than 4, 51, 8498 and 8513; those four leave the stored game
        // room as it is.
        m_gameRoom.Reset();
        switch (result) {
        case 10: case 12548: Interrupt(ui::Interruption::RoomNotExist); break;
        case 14: Interrupt(ui::Interruption::CanNotJoinRoom); break;
        case 15: ui::Lobby().ShowTargetVersionMismatch(true); break;
        case 16: ui::Lobby().ShowTargetVersionMismatch(false); break;
        case 11:
            // A retry returns before the reset at the end, so g_bObserverMode survives and the
            // next search still joins in the same role.
            if (RetryFullRoom())
                return;
            g_bPlayWithFriend = g_bJoinRoomFromHall = false;
            if (g_bJoinGameFromHallRoomList) {
                g_bJoinGameFromHallRoomList = false;
                g_bJoinFullUserRoomFailed = true;
            }
            Interrupt(ui::Interruption::RoomUserFull);
            break;
        default: Interrupt(ui::Interruption::ConnectGameServerFailed); break;
        }
    }
    g_bObserverMode = false;
}

// A full room: a single-player level starts again, a search from the mode screen looks for
// another room, and one picked from the hall's list searches a room of the same mode. False
// when none applies and the room full message is due.
bool CGameSession::RetryFullRoom()
{
    Game* game = Game::getInstance();
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    // A running level comes first, whatever the flags say, and is started again in place of a
    // search.
    if (GameLevelRecord* level = levels ? levels->GetCurGameLevel() : nullptr) {
        game->StartGameLevel(level);
        return true;
    }
    if (!g_bPlayWithFriend && !g_bJoinRoomFromHall) {
        ui::Lobby().SearchRoomFromModeScreen();
        return true;
    }
    // What remains is a player following a friend or coming from the hall. Only one who picked the
    // room from the hall's list, and is not following a friend, gets another search.
    if (!g_bJoinGameFromHallRoomList || g_bPlayWithFriend || !game)
        return false;
    const int mode = ui::Lobby().HallRoomListMode();
    game->SetGameModeID(mode);
    // From the hall, where it has one.
    if (!ui::Lobby().SearchRoomFromHall(mode))
        game->SearchOrCreateGameRoom(nullptr, false, mode, 0, nullptr, 1);
    g_bSearchNewSameModeRoom = true;
    ui::Lobby().ShowRoomSearch();
    return true;
}

void CGameSession::OnUserJoinRoom(const vkrn::User& user, USER_ROLE role)
{
    // A game room id of 0 means the player is in the aquarium, so the newcomer belongs there. In a
    // game room, role 0 joins the member list, while role 1 is just announced, and to observers
    // alone.
    if (!m_gameRoom.m_roomId) {
        m_aquariumRoom.AddUser(user);
    } else if (role == 0) {
        m_gameRoom.AddUser(user);
        RefreshRoom();
    } else if (role == 1 && m_client.GetCurUser().IsObserver()) {
        ShowChatLine(200, user.m_userId, user.GetName(), MenuText(1009));
    }
}

void CGameSession::OnUserLeaveRoom(const vkrn::User& user, USER_ROLE role)
{
    if (!m_gameRoom.m_roomId) {
        m_aquariumRoom.RemoveUser(user);
        return;
    }
    if (role == 1) {
        if (m_client.GetCurUser().IsObserver())
            ShowChatLine(200, user.m_userId, user.GetName(), MenuText(1010));
        return;
    }
    Game* game = Game::getInstance();
    // During matching a user who leaves stays in the member list, and the room is not refreshed.
    if (game && game->IsForMatching())
        return;
    // The fish goes first, because its guid is read from the member entry that RemoveUser takes
    // out. The fish of someone in the current team stays in view.
    if (const GameRoomUser* member = m_gameRoom.GetGameRoomUser(user.m_userId))
        if (!ui::Lobby().IsInCurTeam(user.m_userId))
            ui::Lobby().RemoveViewFish(member->m_guid);
    m_gameRoom.RemoveUser(user);
    RefreshRoom();
}

void CGameSession::OnAddGood(const _UserId& giver, const _UserId& receiver)
{
    ui::Lobby().UserLiked(receiver);
    // A like for the current user from someone in the room is told in the chat.
    Game* game = Game::getInstance();
    if (!game || !game->GetCurUser() || receiver != game->GetCurUser()->m_userId || !m_client.GetRoomUser(giver))
        return;
    const vkrn::User* user = m_client.GetUser(giver, true);
    // The giver is passed as the receiver and the current user becomes the sender, so the line
    // reads as one from the user to the giver. A giver without a known name gets an empty one.
    ShowChatLine(200, giver, StripMarkupBytes(user && user->GetName() ? user->GetName() : "").c_str(),
                 MenuText(813), true);
}

void CGameSession::OnLogoutRet(int)
{
    m_online = false;
}

void CGameSession::OnKickout(int)
{
    if (Game* game = Game::getInstance())
        game->CatchLoadingInterrupt(18);
    // The client is stopped here, which OnConnectionLost does not do, as there the connection is
    // already gone.
    m_client.Stop();
    m_online = false;
    ui::Lobby().CloseWebView();
    Interrupt(ui::Interruption::LoginAtOtherPlace);
}

void CGameSession::OnConnectionLost(int)
{
    m_online = false;
    Game* game = Game::getInstance();
    if (game)
        game->CatchLoadingInterrupt(6);
    LOG_N("!!!CGameSession::OnConnectionLost");
    ui::Lobby().CloseWebView();
    Interrupt(ui::Interruption::ConnectLost);
    if (game)
        game->m_accountDataUserId.Clear();
}

void CGameSession::RefreshRoom()
{
    ui::Lobby().WaitingRoomChanged();
}

void CGameSession::ShowChatLine(int type, const _UserId& receiver, const char* receiverName, const std::string& text,
                                bool fromSelf)
{
    MsgInfo msg;
    msg.type = type;
    msg.channel = 8;
    // Without fromSelf the sender fields keep their defaults, and the line carries just the
    // receiver.
    if (fromSelf) {
        msg.sender = m_client.GetCurUser().m_userId;
        const char* name = m_client.GetCurUserName();
        msg.senderName = name ? name : "";
    }
    msg.receiver = receiver;
    msg.receiverName = receiverName ? receiverName : "";
    msg.text = text;
    ui::Common().ChatLine(msg);
}

// ---- waiting-room packets ----

void CGameSession::HandleGameRoomMember(INetPacket& p)
{
    int32_t present = 0;
    p >> present;
    if (!present)
        return;
    _UserId id;
    uint64_t guid = 0;
    p >> id >> guid;
    GameRoomUser* member = m_gameRoom.GetGameRoomUser(id);
    // The list must already hold the member. For an unknown id the rest of the packet is left
    // unread and no fish is made.
    if (!member)
        return;
    // A member who chose another fish: the last one leaves the view instead of staying loaded.
    if (member->m_guid && member->m_guid != guid)
        ui::Lobby().RemoveViewFish(member->m_guid);
    auto player = std::make_unique<Player>(0x480A);
    player->m_guid = guid;
    player->LoadFromCharacterListPacket(p);
    player->SetPlayGround(nullptr);
    player->Init();
    member->m_guid = guid;
    // Both attributes are cut to one byte: a value of 256 would be stored as 0. They are read here
    // because the view may take the player below.
    member->m_attr5 = static_cast<uint8_t>(player->GetUInt32Value(5));
    member->m_attr4 = static_cast<uint8_t>(player->GetUInt32Value(4));
    member->m_level = static_cast<int32_t>(player->GetUInt32Value(3));
    // The view owns the fish it takes.
    if (ui::Lobby().AddViewFish(player.get(), true))
        player.release();
}

void CGameSession::HandleMapList(INetPacket& p)
{
    uint32_t count = 0;
    p >> count;
    // A count beyond the bytes left or a sane cap is cut to what is there.
    const uint32_t available = std::min<uint32_t>(p.Remaining() / 4, 4096);
    if (count > available) {
        LOG_E("map list: %u maps announced, %u read", count, available);
        count = available;
    }
    std::vector<int> ids;
    ids.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        p >> id;
        ids.push_back(static_cast<int>(id));
    }
    if (Game* game = Game::getInstance())
        game->GetMapInfo(ids);
}

void CGameSession::HandleRoomPlayerReady(INetPacket& p)
{
    uint8_t allReady = 0;
    int32_t count = 0;
    p >> allReady >> count;
    if (Game* game = Game::getInstance())
        game->m_allReady = allReady != 0;
    // Each entry is at least a two-byte id count and the ready byte.
    const int32_t cap = static_cast<int32_t>(std::min<uint32_t>(p.Remaining() / 3, 64));
    if (count > cap)
        count = cap;
    for (int32_t i = 0; i < count; ++i) {
        _UserId id;
        uint8_t ready = 0;
        // The id and ready byte are read even for a user who is not in the room, or the next entry
        // would start at the wrong byte.
        p >> id >> ready;
        if (GameRoomUser* member = m_gameRoom.GetGameRoomUser(id))
            member->m_ready = ready;
    }
    ui::Lobby().ReadyStatesChanged(allReady != 0);
}

void CGameSession::HandleRoomReady(INetPacket& p)
{
    uint8_t flag = 1;
    uint32_t time = 0;
    p >> flag;
    // The time follows just when the flag is nonzero; otherwise it stays 0 and the screens get 0
    // with a false flag.
    if (flag)
        p >> time;
    // The waiting room counts this down in signed milliseconds.
    if (time > kMaxRoomReadyMs) {
        LOG_E("room ready: a count-down of %u ms, cut to %u", time, kMaxRoomReadyMs);
        time = kMaxRoomReadyMs;
    }
    ui::Lobby().ReadyTimeChanged(static_cast<int>(time), flag != 0);
}

void CGameSession::HandleRoomInfo(INetPacket& p)
{
    int32_t mode = 0, minPlayers = 0, maxPlayers = 8, mask = 0;
    uint8_t invite = 0;
    p >> mode >> minPlayers >> invite;
    // The last three fields are optional and each needs four bytes. With 5 bytes left, the maximum
    // is read and the other two are not: mask stays 0 and the default channel setting keeps its
    // previous value.
    if (p.Remaining() > 3)
        p >> maxPlayers;
    if (p.Remaining() > 3)
        p >> mask;
    if (p.Remaining() > 3)
        p >> s_chatChannelDefaultOpenConfig;
    // The game keeps both counts in a byte.
    if (maxPlayers < 1 || maxPlayers > 255) {
        LOG_E("room information: %d players at most, 8 kept", maxPlayers);
        maxPlayers = 8;
    }
    if (minPlayers < 0 || minPlayers > 255) {
        LOG_E("room information: %d players at least, 0 kept", minPlayers);
        minPlayers = 0;
    }
    g_bCanSendInviteGameMsg = invite != 0;
    if (Game* game = Game::getInstance()) {
        game->SetGameModeID(mode);
        game->SetGameModeUserNumMax(maxPlayers);
        game->SetGameModeUserNumMin(minPlayers);
    }
    if (PlayGround* ground = MatchPlayGround())
        ground->m_maxPlayers = maxPlayers;
    g_waitingroom_max_player_num = maxPlayers;
    ApplyChatChannelMask(uint32_t(mask), mode);
    s_cur_chatChannelConfig = mask;
}

void CGameSession::SendChangeRoomSeat(int seat)
{
    // Seats count from 0 here and from 1 in the packet, so seat 0 is sent as 1.
    Send(108, uint32_t(seat + 1));
}

void CGameSession::HandleChangeRoomSeat(INetPacket& p)
{
    uint8_t result = 0;
    p >> result;
    // Cleared for a refused change as well, so that a failure does not leave the seat change
    // pending.
    if (Game* game = Game::getInstance())
        game->m_changingSeat = false;
    ui::Lobby().SeatChanged(result != 0);
}

void CGameSession::HandleGameMatchCanceled(INetPacket&)
{
    // Passes true for a player and false for an observer.
    ui::Lobby().MatchCanceled(!g_bObserverMode);
}

void CGameSession::SendCheckReady(bool ready)
{
    Send(2410, uint8_t(ready ? 1 : 0));
}

void CGameSession::SendReadyInPlayGround()
{
    Send(2413);
}

void CGameSession::SendPauseGame(int pause)
{
    Send(2419, int32_t(pause));
    // A paused match costs no energy: the hero's sprint ends with the pause.
    if (pause != 0 && m_hero)
        m_hero->EndSpeedUp();
}

void CGameSession::SendSyncAccountSpecialConfig(bool full)
{
    Send(136, uint8_t(full ? 1 : 0));
}

void CGameSession::SendFinishGame(int result)
{
    Send(2436, int32_t(result));
}

void CGameSession::SendGameRoomInvite()
{
    Send(2414, uint8_t(1));
}

void CGameSession::HandleGameRoomInvite(INetPacket& p)
{
    uint8_t result = 0;
    p >> result;
    if (!ui::Lobby().HasLobbyScreens() || !ui::Lobby().HasOverlay())
        return;
    Game* game = Game::getInstance();
    const GameRoomUser* cur = game ? game->GetCurUser() : nullptr;
    // Text 656 is for a nonzero result and 657 for zero. Without a current user in the game the
    // receiver id is empty, while the name still comes from the client.
    ShowChatLine(101, cur ? cur->m_userId : _UserId(), m_client.GetCurUserName(),
                 MenuText(result ? 656 : 657), true);
}
