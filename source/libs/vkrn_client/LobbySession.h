#pragma once
#include "vkrn_client/LobbyMessages.h"
#include "vkrn_client/LobbyObserver.h"
#include "vkrn_client/Chat.h"
#include "vkrn_client/Friends.h"
#include "vkrn_client/GameNames.h"
#include "vkrn_client/GuildOperations.h"
#include "vkrn_client/Leaderboard.h"
#include "vkrn_client/GameModeMessages.h"
#include "vkrn_client/RoomMessages.h"
#include "vkrn_client/TeamMessages.h"

#include "vkrn_client/ClientSession.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace Json {
class Value;
}

namespace vkrn {

// The client's one connection to the lobby server. Its update runs the state
// machine (discovery, connect, login, keep-alive, room join and leave, logout
// to reconnect, lost connection); replies and pushes reach it through the
// class-wide handler table and are reported to its LobbyObserver (the client
// facade). Everything runs on the game thread, inside Update.
class LobbySession : public ClientSession {
public:
    // Values of GetLobbyState() (12 is never used).
    enum LobbyState {
        LS_IDLE = 0,
        LS_DISCOVERY = 1,
        LS_DISCOVERY_READ = 2,
        LS_CONNECT = 3,
        LS_CONNECTED = 4,
        LS_LOGIN_SENT = 5,
        LS_LOGGED_IN = 6,
        LS_JOIN_SENT = 7,
        LS_IN_ROOM = 8,
        LS_LEAVE_SENT = 9,
        LS_ROOM_LEFT = 10,
        LS_LOGOUT_RECONNECT = 11,
        LS_CONNECTION_LOST = 13,
    };
    // Results of OnLobbyStartRet besides 0.
    enum {
        START_NO_LOBBY_ADDRESS = 49, // discovery gave no answer in 5 attempts
        START_CONNECT_FAILED = 50,   // 3 connect attempts failed
        START_REFUSED = 65,          // discovery refused us or listed no lobby
    };
    static constexpr uint32_t kKeepAliveMs = 30000;
    static constexpr int kDiscoveryTries = 5;
    static constexpr int kConnectTries = 3;

    explicit LobbySession(LobbyObserver* observer);
    ~LobbySession() override;

    SessionHandlerMap& GetHandler() override { return _handlers; }
    // A room or location search reply that cannot be read fails the search it answers (the last
    // one of its kind sent), and one of a login or a join under way fails that login or join, so
    // that nothing waits for it.
    int HandlePacket(INetPacket& packet) override;
    // The result a search, a login or a join gets for an unreadable reply.
    static constexpr int kUnreadableReply = -1;
    // A handler asking for the kill leaves the lobby session as it is.
    int Kill() override { return 0; }
    int OnCreate() override { return 0; }
    int OnDestroy() override { return 0; }
    int OnUpdate() override;
    // The transport closed the connection of the active session.
    int OnDisable() override;
    int GetConnectionSndCompressType() override { return 1; }
    int GetConnectionRcvCompressType() override { return 1; }

    // Always 1.
    int Start(const char* deviceToken);
    void Stop();
    // 1 when connected, 0 when every try failed (3 s pause after each failure).
    int Connect2LobbyServer(const char* host, uint16_t port, int tries);
    // The discovery exchange: 1 when the service answered (the state then
    // tells 3 or 0), 0 when the attempt failed.
    int GetLobbyAddr();
    // One discovery reply taken in (what GetLobbyAddr does with the answer); `drive` lets it move
    // the session's state and start report, `url` only names the exchange in the log.
    int TakeDiscoveryReply(const Json::Value& reply, bool drive, const std::string& url);
    // The web-portal address, running discovery (twice at most) when unknown.
    const char* GetReefgemPlusUrl();

    // Login and registration.
    int Login(const char* account, const char* userId, const char* secret);
    int Register(const char* deviceSerial);

    // Rooms: JoinRoom needs state 6 or above, LeaveRoom 7 or 8; 0 when refused.
    int JoinRoom(uint32_t roomId, USER_ROLE role, bool flag, uint32_t joinKey);
    int LeaveRoom(uint32_t roomId);
    // Room searches: need state 6 or above (and a non-empty list); 0 when refused.
    int SearchRoom(const RoomSearchAttributes& attributes, unsigned start, unsigned count, const char* text,
                   unsigned tag);
    int SearchRoomByUser(const std::vector<_UserId>& ids, unsigned tag);
    int SearchRoomByUserName(const std::vector<std::string>& names, unsigned tag);

    // Friends and the black list: need state 6 or above; 0 when refused.
    int AddFriend(const _UserId& id, bool blackList);
    int AddFriendByName(const char* name, bool blackList);
    int DelFriend(const _UserId& id, bool blackList);
    int GetFriendList();
    // Leaderboard scores, in any state.
    int RequestUserLeaderboardScore(unsigned int leaderboardId, const std::vector<_UserId>& users,
                                    unsigned char scoreType);
    int RequestFriendLeaderboardScore(unsigned int leaderboardId);

    // Collects user-info bits; one request goes out on a later update once logged in.
    void RefreshUserInfo(uint32_t flags) { m_refresh_flags |= flags; }

    // Handlers of the table.
    int HandleKeepAliveRet(const CLKeepAliveReply& msg);
    int HandleRegisterRet(const CLRegisterReply& msg);
    int HandleLoginRet0(const CLLoginReply0& msg);
    int HandleLoginRet1(const CLLoginReply1& msg);
    int HandleLogoutRet(const CLLogoutReply& msg);
    int HandleKickout(const CmdLCPushKickoutRequest& msg);
    int HandleJoinRoomRet(const CLJoinRoomReply& msg);
    int HandleLeaveRoomRet(const CLLeaveRoomReply& msg);
    // Codes of features whose handlers are not installed: logged and dropped.
    int HandleUnhandled(const LobbyUnhandledMessage& msg);

    // Rooms.
    int HandleSearchRoomRet(const CLSearchRoomReply& msg);
    int HandleSearchRoomByUserRet(const CLGetLocationByUserReply& msg);
    int HandleInvite(const CLInviteResponse& msg);
    int HandleInviteRepaly(const CLInviteReplyResponse& msg);
    int HandleUpdateRoom(const LCUpdateRoom& msg);
    // Teams.
    int HandleTeamInviteResponse(const CTTeamInviteResponse& msg);
    int HandleTeamInviteRequest(const CTTeamInviteRequest& msg);
    int HandleTeamInviteReply(const CTTeamInviteReply& msg);
    int HandleTeamInviteReplyResponse(const CTTeamInviteReplyResponse& msg);
    int HandleTeamUpdate(const TCTeamUpdate& msg);
    int HandleLeaveTeamResponse(const CTLeaveTeamResponse& msg);
    int HandleUserJoinTeam(const TCUserJoinTeam& msg);
    int HandleUserLeaveTeam(const TCUserLeaveTeam& msg);
    int HandleKickoutTeamMemberRequest(const CTKickoutTeamMemberRequest& msg);
    int HandleChangeTeamLeaderResponse(const CTChangeTeamLeaderResponse& msg);
    int HandleTeamLeaderChanged(const TCTeamLeaderChanged& msg);
    int HandleTeamMemberStatusChanged(const TCTeamMemberStatusChanged& msg);
    int HandleReadyInTeamResponse(const CTReadyInTeamResponse& msg);
    int HandleQueryTeamInfoRequest(const TCQueryTeamInfoRequest& msg);
    // Game modes, matching, unfinished games and pushes.
    int HandleQueryGameModeUserCountResponse(const CTQueryGameModeUserCountResponse& msg);
    int HandleEnterGameModeResponse(const CTEnterGameModeResponse& msg);
    int HandleLeaveGameModeResponse(const CTLeaveGameModeResponse& msg);
    int HandleUpdateGameModeInfoRequest(const TCUpdateGameModeInfoRequest& msg);
    int HandleQuickPlayResponse(const CTQuickPlayResponse& msg);
    int HandleChangeGameModeResponse(const CTChangeGameModeResponse& msg);
    int HandleGameModeChanged(const TCGameModeChanged& msg);
    int HandleStartMatchingResponse(const CTStartMatchingResponse& msg);
    int HandleCancelMatchingResponse(const CTCancelMatchingResponse& msg);
    int HandleTeamStatusChanged(const TCTeamStatusChanged& msg);
    int HandleExistsUnfinishedGame(const TCExistsUnfinishedGame& msg);
    int HandleResumeUnfinishedGameResponse(const CTResumeUnfinishedGameResponse& msg);
    int HandleUpdateCharacterData(const CmdTCUpdateCharacterDataRequest& msg);
    int HandleUpdateUserGameAttrs(const LCUpdateUserGameAttrs& msg);
    int HandleNotification(const TCNotificationRequest& msg);

    // Friends.
    int HandleAddFriendRet(const CLAddFriendRespone& msg);
    int HandleDelFriendRet(const CLDelFriendRespone& msg);
    int HandleGetFriendListRet(const CLGetFriendListRespone& msg);
    int HandleUpdateFriend(const CLUpdateFriendRequest& msg);
    int HandleAddFollower(const CLAddFollowerRequest& msg);
    int HandleRecommendedFriends(const TCGetRecommendedFriendRes& msg);
    int HandleUpdateFriendGuild(const TCUpdateFriendGuild& msg);
    // Guilds.
    int HandleGuildList(const TCGuildGetListRes& msg);
    int HandleGuildDetail(const TCGetGuildInfoRet& msg);
    int HandleGuildApplicationCount(const TCGuildGetApplicationCountRes& msg);
    int HandleGuildApplicationsList(const TCGuildGetApplicationsRes& msg);
    int HandleGuildInfo(const TCUserGuildInfo& msg);
    int HandleGuildNotify(const TCGuildNotify& msg);
    int HandleGuildInvitation(const TCGuildInvitation& msg);
    int HandleGuildAddMember(const TCGuildAddMember& msg);
    int HandleGuildUpdateMember(const TCGuildUpdateMember& msg);
    // Chat, game names, push messages and flowers.
    int HandleChat(const CLChatRespone& msg);
    int HandleGetGameNameListRet(const CLGetGameNameRespone& msg);
    int HandlePushMessage(const LCPushMessageRequest& msg);
    int HandleSendFlowerMessage(const CmdLCSendFlowerMessage& msg);
    // Leaderboards.
    int HandleLeaderboardListRet(const TCGetLeaderboardListResponse& msg);
    int HandleLeaderboardRankRet(const TCGetLeaderboardRankResponse& msg);
    int HandleGetUserLeaderboardScoreRet(const LCGetUserLeaderboardScoreResponse& msg);
    int HandleUserLeaderboardRank(const LCUserLeaderboardRankChangedRequest& msg);

    // Fills the handler table and the operation-code names once per process.
    static void RegisterHandlers();
    // Deletes every handler and empties the table.
    static void UnregisterHandlers();
    // The 70 reply and push codes of the table, in installation order.
    static const uint16_t* HandlerOpcodes(size_t& count);

    static void SetServerConfig(unsigned ggi, const char* version, const char* language, const char* lobbyUrl,
                                const char* lobbyUrl2, const char* lobbyAddr, unsigned short lobbyPort,
                                const char* dbIdentity);

    int GetLobbyState() const { return m_state; }
    const _UserId& GetUserId() const { return m_user_id; }
    const std::string& GetLoginSecret() const { return m_login_secret; }
    const std::string& GetDeviceToken() const { return m_device_token; }
    LobbyObserver* GetObserver() const { return m_observer; }
    void SetObserver(LobbyObserver* observer) { m_observer = observer; }
    uint32_t GetRefreshFlags() const { return m_refresh_flags; }
    uint32_t GetNextKeepAliveTime() const { return m_next_keepalive_time; }
    int GetDiscoveryTries() const { return m_discovery_tries; }
    bool IsRestartPlanned() const { return m_restart; }
    const CLJoinRoomRequest& GetPendingJoin() const { return m_pending_join; }
    const std::string& GetPortraitUrl() const { return m_portrait_url; }
    const std::string& GetNewVersion() const { return m_new_version; }

    // Class-wide configuration (SetServerConfig, discovery).
    static uint32_t m_ggi;
    static std::string m_version;
    static std::string m_language;
    static std::string m_lobby_url;
    static std::string m_lobby_url_2;
    static std::string m_lobby_addr;
    static uint16_t m_lobby_port;
    static std::string m_db_identity;

    static SessionHandlerMap _handlers;

protected:
    void ReportStart(int result);
    // After a logout reply or a close while a reconnect is planned.
    void BeginPlannedReconnect();

    std::atomic<int> m_state{LS_IDLE};
    uint32_t m_next_keepalive_time = 0;
    _UserId m_user_id;
    std::string m_login_secret;
    std::string m_device_token;
    LobbyObserver* m_observer = nullptr;
    uint32_t m_lastSearchTag = 0;
    uint32_t m_lastLocationTag = 0;
    uint32_t m_refresh_flags = 0;
    std::string m_reefgemplus_url;
    std::string m_portrait_url;
    std::string m_new_version;
    std::atomic<bool> m_restart{false};
    int32_t m_discovery_tries = 0;
    CLJoinRoomRequest m_pending_join;
    // Room of the last join sent; a join moved to another lobby repeats it.
    uint32_t m_last_join_room = 0;
};

} // namespace vkrn
