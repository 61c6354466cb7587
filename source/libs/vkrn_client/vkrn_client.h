#pragma once
#include "base/http/HttpClient.h"
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"
#include "base/thread/Mutex.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/GameServerObserver.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/KQVPlusObserver.h"
#include "vkrn_client/LobbyObserver.h"
#include "vkrn_client/Team.h"
#include "vkrn_client/User.h"
#include "vkrn_client/UserCache.h"
#include "vkrn_client/Chat.h"
#include "vkrn_client/Friends.h"
#include "vkrn_client/GameNames.h"
#include "vkrn_client/GuildOperations.h"
#include "vkrn_client/Leaderboard.h"

#include <algorithm>
#include <map>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Direct game-server mode data, written by Start when the lobby is not used.
extern _UserId _user_id;
extern std::string _token;
extern std::string _server_address;
extern uint16_t _server_port;
// The game id as decimal text and the client version; the application's own.
extern kqv::string_t<32> g_ggi;
extern kqv::string_t<32> g_version;

namespace vkrn {

class LobbySession;
class GameServerSession;
class PortraitPipe;
struct RegionConfigure;

// The game's one entry point to the platform. Lives on the game thread: the
// game creates it, registers its observer, starts it and pumps Update once
// per frame; every event reaches the observers from inside Update.
class vkrn_client : public LobbyObserver, public GameServerObserver {
public:
    enum ClientState {
        CLIENT_STOPPED = 0,
        CLIENT_STARTED = 1,
        CLIENT_LOBBY = 2,
        CLIENT_JOINING_ROOM = 3,
        CLIENT_IN_ROOM = 4,
        CLIENT_LEAVING_ROOM = 5,
    };
    static constexpr uint32_t kMatchingKeepAliveMs = 1000;
    // Refused registrations in a row before the game hears the refusal.
    static constexpr int kMaxRegisterRefusals = 5;

    explicit vkrn_client(bool multiThreaded);
    ~vkrn_client() override;
    vkrn_client(const vkrn_client&) = delete;
    vkrn_client& operator=(const vkrn_client&) = delete;

    // 1 when started; 0 when the one-time network start failed (a later Start tries again).
    int Start(const char* deviceToken, const char* name, const _UserId& userId, const char* password,
              const char* serverAddress, uint16_t serverPort, bool useLobby, bool passwordHashed);
    void Stop();
    // The per-frame pump.
    virtual void Update();

    void AddObserver(KQVPlusObserver* observer);
    void RemoveObserver(KQVPlusObserver* observer);
    const std::vector<KQVPlusObserver*>& GetObservers() const { return m_observers; }

    const char* GetCurUserName() const { return m_cur_user.GetName(); }
    const char* GetCurAccountName() const;

    // Login and registration.
    int Login();
    void Register();

    // Users.
    CurrentUser& GetCurUser() { return m_cur_user; }
    const CurrentUser& GetCurUser() const { return m_cur_user; }
    UserCacheManager& GetUserCache() { return m_user_cache; }
    // The user (stale or not); asks the lobby for a missing or stale one when `request` is set.
    User* GetUser(const _UserId& id, bool request);
    // A member of the current game-server room, or null.
    const User* GetRoomUser(const _UserId& id) const;
    bool IsUserInfoRequested(const _UserId& id) const { return m_user_info_requests.count(id) != 0; }

    // Guilds (read side).
    CachedGuild* GetGuild(unsigned id);
    GUILD* GetCurUserGuild();
    const char* GetCurUserGuildName() const { return m_cur_user.GetGuildName(); }
    User* GetCurGuildMember(const _UserId& id);
    void ClearGuild();
    std::set<_UserId>& GuildMembers() { return guild_members; }
    // Asks the lobby for a guild's record (the guild cache calls it).
    void SendUpdateGuildInfoReqest(unsigned guildId);

    // Configuration and discovery results.
    static void SetServerConfig(unsigned ggi, const char* version, const char* language, const char* lobbyUrl,
                                const char* lobbyUrl2, const char* lobbyAddr, unsigned short lobbyPort,
                                const char* dbIdentity);
    const char* GetReefgemPlusUrl();
    const char* GetNewVersion() const;
    static const char* GetDbIdentity();
    static bool GetRegionConfig(const char* url1, const char* url2, int ggi, const char* version, const char* language,
                                std::vector<RegionConfigure>& regions);
    // Queues a portrait download (once while it waits); Update starts it and
    // later delivers OnUserPortraitLoaded.
    bool RequestUserPortraitData(const char* key);

    // Login records in the keychain.
    static void SaveLoginData(const char* identity, const char* account, const char* secret, const char* comment);
    static bool LoadLoginData(const char* identity, std::string& userId, std::string& secret, std::string& name);
    static void DelLoginInfo(const char* identity);
    void SaveLoginInfoForReefgemPlusLogin(const char* name, const _UserId& userId, const char* secret);

    // Rooms.
    int SearchRoom(const RoomSearchAttributes& attributes, unsigned start, unsigned count, unsigned tag);
    int SearchRoomByUserName(const std::vector<std::string>& names, unsigned tag);
    int SearchRoomByFriends(unsigned tag);
    int JoinRoom(unsigned roomId, USER_ROLE role, bool flag);
    int LeaveRoom();
    int SetRoomPublic(bool isPublic);
    void SendInvite(const _UserId& invitee, const char* message);
    void SendInviteReply(const _UserId& inviter, bool accept);
    const RoomProperty& GetCurRoom() const { return m_cur_room; }
    // Tests stand the client in a room without a lobby or game server.
    void SetCurRoomForTesting(const RoomProperty& room) { m_cur_room = room; }
    // The users of the current room with role 0, 1 or 2.
    const std::set<_UserId>& GetRoomUsers(unsigned role) const { return m_room_users[role < 3 ? role : 0]; }
    const std::map<uint32_t, uint32_t>& GetInviteJoinKeys() const { return m_invite_join_keys; }

    // The game-server session.
    int SendPlayPacket(const INetPacket& packet);
    void AddGoodToUser(const _UserId& receiver);

    // Teams.
    int SendTeamInvite(const _UserId& invitee, const GameInfo& game, const ObjAttrs& attrs);
    int SendTeamInviteReply(const _UserId& inviter, bool accept, TEAM_INVITE_REPLY_REASON reason, const ObjAttrs& attrs);
    int LeaveTeam();
    int KickoutTeamMember(const _UserId& member);
    const Team& GetTeam() const { return m_team; }
    int GetTeamState() const { return m_team_state; }
    int GetMatchingState() const { return m_matching_state; }
    const GameInfo& GetCurGame() const { return m_cur_game; }
    const ObjAttrs& GetMatchingAttrs() const { return m_matching_attrs; }

    // Game modes, matching and unfinished games.
    int EnterGameMode(const GameInfo& game, const ObjAttrs& attrs);
    int LeaveGameMode(const GameInfo& game);
    int QueryGameModeUserCount();
    int ChangeGameMode(const GameInfo& game);
    int StartMatching(const GameInfo& game, const ObjAttrs& attrs);
    int QueryUnfinishedGame();
    int ResumeUnfinishedGame(const GameInfo& game, const std::vector<TeamInfo>& teams, unsigned roomId);
    uint32_t GetLastMatchingKeepAlive() const { return m_last_matching_keepalive; }

    int GetClientState() const { return m_client_state; }
    LobbySession* GetLobbySession() const { return m_lobby; }
    GameServerSession* GetGameServerSession() const { return m_game_server; }
    bool IsUseLobby() const { return m_use_lobby; }

    // LobbyObserver.
    void OnLobbyStartRet(int result) override;
    void OnLobbyConnectionLost() override;
    void OnLobbyChangedNotify() override;
    void OnSetUserId(const _UserId& id) override;
    void OnLobbyLoginRet(int result, const char* account, const _UserId& id, const char* nickname,
                         const char* portrait, const char* deviceSerial, uint32_t value) override;
    void OnLobbyRegisterRet(int result, const _UserId& id, const char* secret, const char* deviceSerial) override;
    void OnLobbyLogoutRet(int result) override;
    void OnLobbyKickout(int code) override;
    void OnLobbyRefreshUserInfoRet(int result, uint32_t mask, const _UserId& id, uint32_t a1, uint32_t a2,
                                   uint32_t a3, uint32_t a4, const char* name, const char* portraitUrl,
                                   uint8_t gender, uint8_t stateFlags, uint32_t flowers) override;
    void OnLobbyConfigUpdate(const char* text) override;
    void OnLobbyGetUserInfoRet(const UserInfo_V2& info) override;
    void OnLobbyGetGuildInfoRet(const GUILD& guild) override;
    void OnLobbyUpdateUserInfo(const UserInfo_V2& info, uint32_t mask) override;
    // Rooms.
    void OnLobbySearchRoomRet(int result, const std::vector<RoomProperty>& rooms, uint32_t tag) override;
    void OnLobbySearchRoomByUserRet(int result, const std::vector<UserLocation>& locations, uint32_t tag) override;
    void OnLobbyJoinRoomRet(int result, const _UserId& user, const RoomProperty& room, const char* gameServerDomain,
                            uint16_t gameServerPort, const char* gameServerKey) override;
    void OnLobbyLeaveRoomRet(int result) override;
    void OnLobbyInvite(int result, const _UserId& inviter, const char* inviterName, uint32_t gameId,
                       const _UserId& invitee, const char* inviteeName, const RoomProperty& room, const char* message,
                       INVITE_TYPE type, uint32_t joinKey) override;
    void OnLobbyInviteReply(int result, const _UserId& invitee, const char* inviteeName, const _UserId& inviter,
                            const char* inviterName, uint32_t gameId, bool accept) override;
    void OnLobbyRoomUpdated(uint32_t roomId, uint32_t flags) override;
    // Teams.
    void OnLobbyTeamInviteRet(int result, const _UserId& invitee) override;
    void OnLobbyTeamInviteReply(const TeamMemberInfo& replier, bool accept, TEAM_INVITE_REPLY_REASON reason,
                                bool needAck) override;
    void OnLobbyTeamInvite(const _UserId& inviter, const char* name, const GameInfo& game) override;
    void OnLobbyTeamInviteReplyRet(int result, const _UserId& inviter, bool accept, const GameInfo& game) override;
    void OnLobbyLeaveTeamRet(int result) override;
    void OnLobbyTeamUpdate(const TeamInfo& team) override;
    void OnLobbyUserJoinTeam(const TeamMemberInfo& member) override;
    void OnLobbyUserLeaveTeam(const _UserId& user, MEMBER_LEAVE_REASON reason) override;
    void OnLobbyKickoutTeamMember(const _UserId& leader, const _UserId& member) override;
    void OnLobbyChangeTeamLeaderRet(int result) override;
    void OnLobbyTeamLeaderChanged(const _UserId& leader) override;
    void OnLobbyTeamMemberStatusChanged(const _UserId& user, TEAM_MEMBER_STATUS status) override;
    void OnLobbyReadyInTeamRet(int result) override;
    void OnLobbyQueryTeamInfoRequest() override;
    // Game modes, matching, unfinished games and pushes.
    void OnLobbyQueryGameModeUserCountRet(int result, const std::vector<GameModeUserCount>& counts) override;
    void OnLobbyEnterGameModeRet(int result, const GameInfo& game, const ObjAttrs& attrs) override;
    void OnLobbyLeaveGameModeRet(int result) override;
    void OnLobbyUpdateGameModeInfo(const GameInfo& game, const std::vector<GameUserInfo>& users, uint32_t first,
                                   uint32_t second) override;
    void OnLobbyQuickPlayRet(int result) override;
    void OnLobbyChangeGameModeRet(int result) override;
    void OnLobbyGameModeChanged(const GameInfo& game) override;
    void OnLobbyStartMatchingRet(int result) override;
    void OnLobbyCancelMatchingRet(int result) override;
    void OnLobbyTeamMatching(uint32_t value) override;
    void OnLobbyTeamMatchResult(int result, const std::vector<TeamInfo>& teams) override;
    void OnLobbyTeamCreateRoomResult(int result, const RoomProperty& room) override;
    void OnLobbyUpdateCharacterData(const _UserId& user, const ObjAttrs& attrs, IStreamBuffer& data) override;
    void OnLobbyExistsUnfinishedGame(int result, const GameInfo& game, const std::vector<TeamInfo>& teams,
                                     const RoomProperty& room) override;
    void OnLobbyResumeUnfinishedGameResponse(int result) override;
    void OnLobbyUpdateUserGameAttrs(const _UserId& user, const ObjAttrArray& attrs) override;
    void OnLobbyNotification(const _UserId& user, uint32_t first, uint32_t type, const ObjAttrs& attrs) override;

    // GameServerObserver.
    void OnUpdateUserInfo(const _UserId& id, uint32_t a1, uint32_t a2, uint32_t a3, const char* text) override;
    void OnGSConnectionLost() override;
    void OnGSJoinRoomRet(int result, uint32_t roomId, uint32_t amount1, uint32_t amount2, uint32_t amount3,
                         USER_ROLE role) override;
    int OnProcessPlayPacket(INetPacket& packet) override;
    void OnGSUserJoinRoom(uint32_t roomId, const RoomUserInfo& user) override;
    void OnGSUserLeaveRoom(uint32_t roomId, const _UserId& user, USER_ROLE role) override;
    void OnAddGood(const _UserId& giver, const _UserId& receiver) override;

    // Friends and the black list (online friends first in GetFriendByIndex).
    int AddFriend(const _UserId& id, bool blackList);
    int AddFriendByName(const char* name, bool blackList);
    int DelFriend(const _UserId& id, bool blackList);
    int RequestRecommendedFriends(uint32_t count);
    const User* GetFriend(const _UserId& id) const;
    uint32_t GetFriendCount() const { return static_cast<uint32_t>(m_friends.size()); }
    uint32_t GetOnlineFriendCount() const;
    const User* GetFriendByIndex(uint32_t index) const;
    const User* GetBlackList(const _UserId& id) const;
    bool IsInBlackList(const _UserId& id) const { return m_black_list.count(id) != 0; }
    uint32_t GetBlackListCount() const { return static_cast<uint32_t>(m_black_list.size()); }
    const User* GetBlackListByIndex(uint32_t index) const;
    const std::set<_UserId>& GetFriendSet() const { return m_friends; }
    // The mutual friends among the room's users, and the report of them to the
    // game server (none for a room whose flag word has bit 3 set).
    std::vector<GCFriend> BuildFriendReport(const std::set<_UserId>& roomUsers) const;
    int SendFriendReport(const std::set<_UserId>& roomUsers, uint32_t roomFlags);

    // Guild operations (all but CreateGuild go to the lobby).
    int GetGuildList(unsigned first, unsigned count, const char* name);
    int GetGuildDetail(unsigned guildId);
    int GetGuildApplicationCount();
    int GetGuildApplications();
    int CreateGuild(const GUILD& guild);
    int ChangeGuildMaster(const _UserId& id);
    int GuildInvite(const _UserId& id);
    int ApproveGuildApplication(const _UserId& id, bool approve);
    int KickGuildMember(const _UserId& id, const char* message);
    int LeaveGuild(const char* message);
    int UpgradeGuildTitle(const _UserId& id, unsigned steps);
    int DegradeGuildTitle(const _UserId& id, unsigned steps);
    int ModifyGuildStr(unsigned index, const char* text);
    int ModifyGuildLogo(const char* logo);
    int AcceptGuildInvatation(unsigned guildId, const _UserId& inviter, bool accept);
    int ApplyJoinGuild(unsigned guildId, int value, const char* message);
    // After a game-server join: the guild report the guild service asked for, once.
    int SendGuildReportIfPending();
    bool IsGuildReportPending() const { return guild_report_pending; }

    // Chat.
    int Chat(const _UserId& to, const char* text);
    int ChatInChannel(MESSAGE_CHANNEL channel, const char* text);
    int ChatInGuild(const char* text);

    // Leaderboards.
    int RequestLeaderboarList();
    int RequestLeaderboardRank(unsigned int leaderboardId, unsigned char scoreType, unsigned int firstRank,
                               unsigned int count);
    int RequestUserLeaderboardScore(unsigned int leaderboardId, const _UserId& user, unsigned char scoreType);
    int RequestCurUserLeaderboardScore(unsigned int leaderboardId, unsigned char scoreType);
    int RequestFriendLeaderboardScore(unsigned int leaderboardId);

    // The operator's game names (fetched once after login).
    int RequestGameNames();
    const char* GetGameName(unsigned int gameId) const;
    const char* GetGameIcon(unsigned int gameId) const;

    // LobbyObserver: friends, guilds, chat, leaderboards, game names, flowers, mail.
    void OnLobbyAddFriendRet(int result, const FriendInfo_V3& f, bool blackList) override;
    void OnLobbyDelFriendRet(int result, const _UserId& id, bool blackList) override;
    void OnLobbyGetFriendListRet(int result, const std::vector<FriendInfo_V3>& friends,
                                 const std::vector<IgnoreInfo>& blackList) override;
    void OnLobbyUpdateFriend(const FriendInfo_V3& f, uint32_t mask) override;
    void OnLobbyAddFollower(const FriendInfo_V3& f, bool flag) override;
    void OnLobbyRecommendedFriends(const std::vector<UserInfo_V2>& users) override;
    void OnLobbyUpdateFriendGuild(const std::vector<FriendGuildInfo>& list) override;
    void OnLobbyGuildListRet(int result, uint32_t first, uint32_t total, const char* nameFilter,
                             const std::vector<GUILD_BRIEF_INFO>& guilds) override;
    void OnLobbyGuildInfoRet(int result, const GUILD& guild, const std::map<_UserId, GuildMemberInfo>& members) override;
    void OnLobbyGuildApplicationCountRet(int result, uint32_t count) override;
    void OnLobbyGuildApplicationsListRet(int result, const std::vector<GUILD_APPLICATION_INFO>& list) override;
    void OnLobbyGuildInfo(const GUILD& guild, const std::map<_UserId, GuildMemberInfo>& members) override;
    void OnLobbyGuildNotify(int result, const _UserId& acting, GUILD_OPERATE_TYPE kind, const _UserId& target, int p1,
                            int p2, const char* text) override;
    void OnLobbyGuildInvitation(const std::vector<GuildInvitation>& invitations) override;
    void OnLobbyGuildAddMember(const GuildMemberInfo& info) override;
    void OnLobbyGuildUpdateMember(const GUILD_MEMBER& member) override;
    void OnLobbyChatMsg(int result, MESSAGE_TYPE type, uint32_t channel, uint32_t gameId, const _UserId& sender,
                        const char* senderName, const _UserId& receiver, const char* receiverName,
                        const char* text) override;
    void OnLobbyLeaderboardListRet(int result, const std::string& text, const std::vector<LEADERBOARD_CLASS>& classes,
                                   const std::vector<LEADERBOARD_VIEW>& views) override;
    void OnLobbyLeaderboardRankRet(int result, uint32_t leaderboardId, uint32_t scoreType, uint32_t firstRank,
                                   uint32_t count, const std::vector<USER_RANK_SCORE_INFO>& entries) override;
    void OnLobbyUserLeaderboardScoreRet(int result, uint32_t leaderboardId, uint32_t scoreType,
                                        const std::vector<USER_RANK_SCORE_INFO>& entries, const std::string& text,
                                        bool friends) override;
    void OnLobbyUserLeaderboardRankChanged(uint32_t leaderboardId, int previousRank, int newRank, bool team,
                                           const std::string& name) override;
    void OnLobbyGetGameNameListRet(int result, const std::vector<GameProductInfo>& products) override;
    void OnLobbySendFlowerMessage(const _UserId& user1, const char* name1, const _UserId& user2, const char* name2,
                                  uint32_t count, uint32_t flowerTotal, uint32_t effectFlag, const char* effect) override;
    void OnLobbySendFlowerRet(int result) override;
    void OnLobbyNewMailNotify(const _UserId& sender, uint32_t count) override;
    // GameServerObserver: chat and guild creation.
    void OnGSChatMsg(int result, MESSAGE_TYPE type, uint32_t channel, const _UserId& sender, const char* senderName,
                     const _UserId& receiver, const char* receiverName, const char* text) override;
    void OnGSCreateGuildRet(int result) override;

    // Process-wide state.
    static Mutex s_init_lock;
    static bool s_init;
    static HttpClient s_http_client;
    static uint32_t s_ggi;
    static std::string s_version;
    static std::string s_language;
    static int GetInstanceCount() { return s_instance_count; }

protected:
    // Calls f on every observer in registration order while the client runs.
    template <class F>
    void FanOut(F&& f)
    {
        if (m_client_state == CLIENT_STOPPED)
            return;
        // A callback may add or remove observers: walk a snapshot and skip
        // the ones removed meanwhile.
        std::vector<KQVPlusObserver*> observers = m_observers;
        for (KQVPlusObserver* o : observers)
            if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
                f(*o);
    }
    void StopSessions();

    int m_client_state = CLIENT_STOPPED;
    bool m_multi_threaded;
    bool m_use_lobby = true;
    std::string m_server_address;
    LobbySession* m_lobby = nullptr;
    GameServerSession* m_game_server = nullptr;
    std::vector<KQVPlusObserver*> m_observers;
    CurrentUser m_cur_user;
    UserCacheManager m_user_cache;
    std::set<_UserId> m_user_info_requests;
    uint32_t m_cur_user_refresh_mask = 0;
    std::set<_UserId> guild_members;
    bool guild_report_pending = false;
    uint32_t m_last_update_time;
    int m_register_refusals = 0;
    // Portrait downloads; shared with the requests in flight, so a completion
    // after the client is gone finds live queues.
    std::shared_ptr<PortraitPipe> m_portraits;
    int32_t m_matching_state = 0;
    uint32_t m_last_matching_keepalive = 0;
    bool m_matching_keepalive_sent = false;

    // Rooms: the current room (id 0: none), its users by role, invitation join keys.
    RoomProperty m_cur_room;
    std::set<_UserId> m_room_users[3];
    std::map<uint32_t, uint32_t> m_invite_join_keys;
    // Teams: the team, where the user stands in forming one, the current
    // game and the attributes sent again in an acknowledgement.
    Team m_team;
    int32_t m_team_state = 0;
    GameInfo m_cur_game;
    ObjAttrs m_matching_attrs;
    // The matching keep-alive, once per second while matching (Update).
    void SendMatchingKeepAlive(uint32_t now);
    // The current user as a team-member record with the caller's attributes.
    TeamMemberInfo CurUserMember(const ObjAttrs& attrs);
    // A copy of the game with this client's game id.
    static GameInfo Stamped(const GameInfo& game);
    void ClearTeam();
    // Sends the friends present in the room to its game server (after its login).
    void ReportRoomFriends();
    // Tells the lobby, after a game-server login, that the guild was created there.
    void SendRoomGuildReport();

    // Friends, the black list and the game-name table.
    std::set<_UserId> m_friends;
    std::set<_UserId> m_black_list;
    std::map<unsigned int, GameProductInfo> m_game_names;
    int SendGuildOperation(uint32_t kind, const _UserId& target, uint32_t p1, uint32_t p2, const char* text);
    // The current user, or a cached member of the current guild; else null.
    User* ResolveGuildUser(const _UserId& id);
    void RemoveGuildMember(const _UserId& id);

    static int s_instance_count;
};

} // namespace vkrn
