/*
 * Runs a client's session with the lobby server as a state machine in m_state. OnUpdate does the
 * discovery, connecting, keep-alive and connection-loss steps; requests such as Login and JoinRoom
 * send a command and move the state; the handlers, picked by opcode from a table, move it again
 * when replies come and call the observer. The normal order is Start, OnLobbyStartRet with 0, then
 * Login or Register, then rooms. RegisterHandlers has to run before packets can reach a handler.
 * Several checks compare states with < and >=, so the order of the LS_ values matters.
 */
#include "vkrn_client/LobbySession.h"

#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"

#include "base/md5/MD5.h"
#include "base/network/Connection.h"
#include "base/network/select/ConnectionManager.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "base/thread/Singleton.h"

#include <ctime>

namespace vkrn {

// The configuration is static, so all sessions share it. A redirect in HandleJoinRoomRet
// overwrites m_lobby_addr and m_lobby_port for each of them, and a later Start without a discovery
// URL connects to that address.
uint32_t LobbySession::m_ggi = 0;
std::string LobbySession::m_version;
std::string LobbySession::m_language;
std::string LobbySession::m_lobby_url;
std::string LobbySession::m_lobby_url_2;
std::string LobbySession::m_lobby_addr;
uint16_t LobbySession::m_lobby_port = 0;
std::string LobbySession::m_db_identity;
SessionHandlerMap LobbySession::_handlers;

namespace {

using Installer = void (*)(uint16_t);

// M is deduced from the handler's parameter, so a table row names only the method and the message
// type to decode cannot drift from it.
template <class M>
void Install(uint16_t op, int (LobbySession::*handler)(const M&))
{
    NetPacketProcessor::RegisterHandler<LobbySession, M>(op, handler);
}

void InstallUnhandled(uint16_t op) { Install(op, &LobbySession::HandleUnhandled); }

// One row ties a code to its log name and to a function that registers its handler. The handlers
// have different parameter types, so a row holds a plain function pointer; the lambdas in the
// table capture nothing and convert to it.
struct HandlerEntry {
    uint16_t opcode;
    const char* name;
    Installer install;
};

// Every reply and push of the lobby, in installation order. A feature puts
// its own installer in place of InstallUnhandled.
const HandlerEntry kHandlerTable[] = {
    {0x2116, "LC_KICKOUT_USER", [](uint16_t op) { Install(op, &LobbySession::HandleKickout); }},
    {0x2103, "LC_KEEPALIVE_RET", [](uint16_t op) { Install(op, &LobbySession::HandleKeepAliveRet); }},
    {0x2112, "LC_LOGIN_RET_0", [](uint16_t op) { Install(op, &LobbySession::HandleLoginRet0); }},
    {0x2113, "LC_LOGIN_RET_1", [](uint16_t op) { Install(op, &LobbySession::HandleLoginRet1); }},
    {0x2135, "LC_SEARCH_ROOM_RET", [](uint16_t op) { Install(op, &LobbySession::HandleSearchRoomRet); }},
    {0x2132, "LC_JOIN_ROOM_RET", [](uint16_t op) { Install(op, &LobbySession::HandleJoinRoomRet); }},
    {0x2134, "LC_LEAVE_ROOM_RET", [](uint16_t op) { Install(op, &LobbySession::HandleLeaveRoomRet); }},
    {0x2114, "LC_LOGOUT_RET", [](uint16_t op) { Install(op, &LobbySession::HandleLogoutRet); }},
    {0x2111, "LC_REGISTER_RET", [](uint16_t op) { Install(op, &LobbySession::HandleRegisterRet); }},
    {0x2136, "LC_SEARCH_ROOM_BY_FRIEND_RET", [](uint16_t op) { Install(op, &LobbySession::HandleSearchRoomByUserRet); }},
    {0x2115, "LC_REFRESH_USER_INFO_RET", InstallUnhandled},
    {0x2182, "LC_SEND_FLOWER", [](uint16_t op) { Install(op, &LobbySession::HandleSendFlowerMessage); }},
    {0x2121, "LC_CHAT", [](uint16_t op) { Install(op, &LobbySession::HandleChat); }},
    {0x2122, "LC_INVITE", [](uint16_t op) { Install(op, &LobbySession::HandleInvite); }},
    {0x2123, "LC_INVITE_REPALY", [](uint16_t op) { Install(op, &LobbySession::HandleInviteRepaly); }},
    {0x2137, "LC_UPDATE_ROOM", [](uint16_t op) { Install(op, &LobbySession::HandleUpdateRoom); }},
    {0x2151, "LC_ADD_FRIEND_RET", [](uint16_t op) { Install(op, &LobbySession::HandleAddFriendRet); }},
    {0x2152, "LC_DEL_FRIEND_RET", [](uint16_t op) { Install(op, &LobbySession::HandleDelFriendRet); }},
    {0x2153, "LC_GET_FRIEND_LIST_RET", [](uint16_t op) { Install(op, &LobbySession::HandleGetFriendListRet); }},
    {0x2154, "LC_UPDATE_FRIEND", [](uint16_t op) { Install(op, &LobbySession::HandleUpdateFriend); }},
    {0x2155, "LC_ADD_FOLLOWER", [](uint16_t op) { Install(op, &LobbySession::HandleAddFollower); }},
    {0x2162, "LC_GET_GAME_NAME_LIST_RET", [](uint16_t op) { Install(op, &LobbySession::HandleGetGameNameListRet); }},
    {0x2145, "LC_PUSH_MESSAGE", [](uint16_t op) { Install(op, &LobbySession::HandlePushMessage); }},
    {0x2181, "LC_GET_USER_INFO_RET", InstallUnhandled},
    {0x2184, "LC_GET_GUILD_INFO_RET", InstallUnhandled},
    {0x2171, "LC_GET_LB_SCORE_RET", [](uint16_t op) { Install(op, &LobbySession::HandleGetUserLeaderboardScoreRet); }},
    {0x2172, "LC_USER_LB_RANK", [](uint16_t op) { Install(op, &LobbySession::HandleUserLeaderboardRank); }},
    {0x4151, "TC_GET_LEADERBOARD_LIST_RET", [](uint16_t op) { Install(op, &LobbySession::HandleLeaderboardListRet); }},
    {0x4152, "TC_GET_LEADERBOARD_RANK_RET", [](uint16_t op) { Install(op, &LobbySession::HandleLeaderboardRankRet); }},
    {0x4111, "TC_GET_RECOMMENDED_FRIEND_RET", [](uint16_t op) { Install(op, &LobbySession::HandleRecommendedFriends); }},
    {0x4105, "TC_GUILD_GET_LIST_RET", [](uint16_t op) { Install(op, &LobbySession::HandleGuildList); }},
    {0x4109, "TC_GUILD_GET_INFO_RET", [](uint16_t op) { Install(op, &LobbySession::HandleGuildDetail); }},
    {0x4106, "TC_GUILD_GET_APPLICATIONS_RET", [](uint16_t op) { Install(op, &LobbySession::HandleGuildApplicationsList); }},
    {0x4108, "TC_GUILD_GET_APPLICATION_COUNT_RET", [](uint16_t op) { Install(op, &LobbySession::HandleGuildApplicationCount); }},
    {0x4101, "TC_USER_GUILD_INFO", [](uint16_t op) { Install(op, &LobbySession::HandleGuildInfo); }},
    {0x4102, "TC_GUILD_NOTIFY", [](uint16_t op) { Install(op, &LobbySession::HandleGuildNotify); }},
    {0x4103, "TC_GUILD_INVITATION", [](uint16_t op) { Install(op, &LobbySession::HandleGuildInvitation); }},
    {0x4104, "TC_GUILD_ADD_MEMBER", [](uint16_t op) { Install(op, &LobbySession::HandleGuildAddMember); }},
    {0x4107, "TC_GUILD_UPDATE_MEMBER", [](uint16_t op) { Install(op, &LobbySession::HandleGuildUpdateMember); }},
    {0x4121, "TC_UPDATE_USER_INFO", InstallUnhandled},
    {0x4122, "TC_UPDATE_FIREND_GUILD", [](uint16_t op) { Install(op, &LobbySession::HandleUpdateFriendGuild); }},
    {0x4133, "TC_QUERY_GAME_MODE_USER_COUNT_RET", [](uint16_t op) { Install(op, &LobbySession::HandleQueryGameModeUserCountResponse); }},
    {0x4130, "TC_ENTER_GAME_MODE_RET", [](uint16_t op) { Install(op, &LobbySession::HandleEnterGameModeResponse); }},
    {0x4131, "TC_LEAVE_GAME_MODE_RET", [](uint16_t op) { Install(op, &LobbySession::HandleLeaveGameModeResponse); }},
    {0x4132, "TC_UPDATE_GAME_MODE_INFO", [](uint16_t op) { Install(op, &LobbySession::HandleUpdateGameModeInfoRequest); }},
    {0x2190, "TC_QUICK_PLAY_RET", [](uint16_t op) { Install(op, &LobbySession::HandleQuickPlayResponse); }},
    {0x2191, "TC_TEAM_INVITE_RET", [](uint16_t op) { Install(op, &LobbySession::HandleTeamInviteResponse); }},
    {0x1431, "CT_TEAM_INVITE", [](uint16_t op) { Install(op, &LobbySession::HandleTeamInviteRequest); }},
    {0x1432, "CT_TEAM_INVITE_REPLY", [](uint16_t op) { Install(op, &LobbySession::HandleTeamInviteReply); }},
    {0x2192, "TC_TEAM_INVITE_REPLY_RET", [](uint16_t op) { Install(op, &LobbySession::HandleTeamInviteReplyResponse); }},
    {0x2198, "TC_TEAM_UPDATE", [](uint16_t op) { Install(op, &LobbySession::HandleTeamUpdate); }},
    {0x2194, "TC_LEAVE_TEAM_RET", [](uint16_t op) { Install(op, &LobbySession::HandleLeaveTeamResponse); }},
    {0x2195, "TC_USER_JOIN_TEAM", [](uint16_t op) { Install(op, &LobbySession::HandleUserJoinTeam); }},
    {0x2196, "TC_USER_LEAVE_TEAM", [](uint16_t op) { Install(op, &LobbySession::HandleUserLeaveTeam); }},
    {0x1436, "CT_KICKOUT_TEAM_MEMBER", [](uint16_t op) { Install(op, &LobbySession::HandleKickoutTeamMemberRequest); }},
    {0x2199, "TC_CHANGE_TEAM_LEADER_RET", [](uint16_t op) { Install(op, &LobbySession::HandleChangeTeamLeaderResponse); }},
    {0x219A, "TC_TEAM_LEADER_CHANGED", [](uint16_t op) { Install(op, &LobbySession::HandleTeamLeaderChanged); }},
    {0x219B, "TC_CHANGE_GAME_MODE_RET", [](uint16_t op) { Install(op, &LobbySession::HandleChangeGameModeResponse); }},
    {0x219C, "TC_GAME_MODE_CHANGED", [](uint16_t op) { Install(op, &LobbySession::HandleGameModeChanged); }},
    {0x219D, "TC_READY_IN_TEAM_RET", [](uint16_t op) { Install(op, &LobbySession::HandleReadyInTeamResponse); }},
    {0x21A4, "TC_START_MATCHING_RET", [](uint16_t op) { Install(op, &LobbySession::HandleStartMatchingResponse); }},
    {0x21A5, "TC_CANCEL_MATCHING_RET", [](uint16_t op) { Install(op, &LobbySession::HandleCancelMatchingResponse); }},
    {0x219E, "TC_TEAM_MEMBER_STATUS_CHANGED", [](uint16_t op) { Install(op, &LobbySession::HandleTeamMemberStatusChanged); }},
    {0x219F, "TC_TEAM_STATUS_CHANGED", [](uint16_t op) { Install(op, &LobbySession::HandleTeamStatusChanged); }},
    {0x21A0, "TC_UPDATE_CHARACTER_DATA", [](uint16_t op) { Install(op, &LobbySession::HandleUpdateCharacterData); }},
    {0x21A1, "TC_EXISTS_UNFINISHED_GAME", [](uint16_t op) { Install(op, &LobbySession::HandleExistsUnfinishedGame); }},
    {0x21A2, "TC_RESUME_UNFINISHED_GAME_RET", [](uint16_t op) { Install(op, &LobbySession::HandleResumeUnfinishedGameResponse); }},
    {0x2183, "LC_UPDATE_USER_GAME_ATTRS", [](uint16_t op) { Install(op, &LobbySession::HandleUpdateUserGameAttrs); }},
    {0x21A3, "TC_QUERY_TEAM_INFO", [](uint16_t op) { Install(op, &LobbySession::HandleQueryTeamInfoRequest); }},
    {0x4153, "TC_NOTIFICATION", [](uint16_t op) { Install(op, &LobbySession::HandleNotification); }},
};
constexpr size_t kHandlerCount = sizeof(kHandlerTable) / sizeof(kHandlerTable[0]);
static_assert(kHandlerCount == 70, "the lobby answers with 70 codes");

// Requests that only get a name.
const struct {
    uint16_t opcode;
    const char* name;
} kRequestNames[] = {
    {0x1212, "CL_LOGIN_0"},
    {0x1214, "CL_LOGOUT"},
    {0x1203, "CL_KEEPALIVE"},
    {0x1232, "CL_JOIN_ROOM"},
    {0x1234, "CL_LEAVE_ROOM"},
    {0x1236, "CL_SEARCH_ROOM_BY_FRIEND"},
    {0x1235, "CL_SEARCH_ROOM"},
    {0x1211, "CL_REGISTER"},
    {0x1213, "CL_LOGIN_1"},
    {0x1231, "CL_CREATE_ROOM"},
    {0x1237, "CL_SEARCH_ROOM_BY_FRIEND_NAME"},
    {0x1215, "CL_REFRESH_USER_INFO"},
    {0x1221, "CL_CHAT"},
    {0x1238, "CL_UPDATE_ROOM"},
    {0x1241, "CL_ADD_FRIEND"},
    {0x1242, "CL_DEL_FRIEND"},
    {0x1243, "CL_GET_FRIEND_LIST"},
    {0x1261, "CL_GET_USER_LB_SCORE"},
    {0x1262, "CL_GET_FRIEND_LB_SCORE"},
};
static_assert(sizeof(kRequestNames) / sizeof(kRequestNames[0]) == 19);

uint16_t g_handlerOpcodes[kHandlerCount];

// Local time in seconds: UTC seconds shifted by the zone's standard offset in whole minutes
// (summer time left out, as the lobby expects).
int64_t DeviceTimeSeconds()
{
    time_t now = time(nullptr);
    // tzset must run first since it sets timezone, which counts seconds west of UTC. In a UTC+8
    // zone that is -28800: divided by 60 it gives -480 minutes, times 60 again -28800, and
    // subtracting it adds 8 hours to now.
    tzset();
    return static_cast<int64_t>(now) - static_cast<int64_t>(timezone / 60) * 60;
}

} // namespace

LobbySession::LobbySession(LobbyObserver* observer) : m_observer(observer)
{
    // Room id 0 marks that no join is waiting; HandleLoginRet1 tests just this field.
    m_pending_join.m_roomId = 0;
}

LobbySession::~LobbySession()
{
    LOG_N("LobbySession::~LobbySession(): this[%p]\n", static_cast<void*>(this));
    Stop();
}

void LobbySession::ReportStart(int result)
{
    if (m_observer)
        m_observer->OnLobbyStartRet(result);
}

// Returns 1 without connecting; the work is done by later OnUpdate calls and the outcome comes
// through OnLobbyStartRet. A join still waiting from a lobby change is dropped.
int LobbySession::Start(const char* deviceToken)
{
    m_device_token = deviceToken ? deviceToken : "";
    m_pending_join.m_roomId = 0;
    m_discovery_tries = 0;
    int st = m_state;
    if (st >= LS_LOGGED_IN && IsActive()) {
        // A logged-in session must leave first. m_restart makes the logout reply, or the loss of
        // the connection if that comes sooner, continue with BeginPlannedReconnect instead of
        // ending the session.
        m_restart = true;
        if (st <= LS_ROOM_LEFT) {
            CLLogoutRequest logout;
            logout.m_value = 0;
            SendCmd(logout);
        }
        m_state = LS_LOGOUT_RECONNECT;
    } else {
        m_state = m_lobby_url.empty() ? LS_CONNECT : LS_DISCOVERY;
    }
    return 1;
}

void LobbySession::Stop()
{
    int st = m_state;
    if (st >= LS_LOGGED_IN && st <= LS_ROOM_LEFT) {
        CLLogoutRequest logout;
        logout.m_value = 0;
        SendCmd(logout);
    }
    // Marks the coming close as intended, so OnDisable does not turn it into LS_CONNECTION_LOST
    // and the observer gets no loss report.
    m_state = LS_LOGOUT_RECONNECT;
    CloseConnection();
    ClearRecvPacket();
    // Set last, so that it overrides a reconnect state OnDisable may have chosen during the close.
    m_state = LS_IDLE;
}

// Blocks the calling thread while it tries, with a pause after a failed attempt. The old
// connection is stopped first, which leaves the state LS_IDLE; the caller sets the state that
// follows from the result of 1 or 0.
int LobbySession::Connect2LobbyServer(const char* host, uint16_t port, int tries)
{
    Stop();
    // Own copies: the configuration may be changed by what the callbacks do.
    std::string h = host ? host : "";
    return ConnectWithRetries(h, port, tries, CONNECTION_COMPRESS_RLE, CONNECTION_COMPRESS_RLE, [&] {
        LOG_E("Connect to LOBBY SERVER [%s:%d] failed.\n", h.c_str(), static_cast<int>(port));
        Sleep(3000);
    }) ? 1 : 0;
}

int LobbySession::OnUpdate()
{
    uint32_t now = Now();
    int st = m_state;
    // Wrap-safe: a time stamp more than half the clock range old counts as due.
    if (st >= LS_CONNECTED && static_cast<int32_t>(now - m_next_keepalive_time) > 0) {
        // Counted from now and not from the old due time, so after a long pause one keep-alive
        // goes out and not a series. With the due time at 0xFFFFFFF0 and now at 5, the unsigned
        // difference is 21, so the check also holds across the wrap of the clock.
        m_next_keepalive_time = now + kKeepAliveMs;
        CLKeepAliveRequest ka;
        ka.m_time = static_cast<int32_t>(now);
        SendCmd(ka);
    }
    if (st >= LS_LOGGED_IN && m_refresh_flags != 0) {
        CLRefreshUserInfoRequest req;
        req.m_mask = m_refresh_flags;
        SendCmd(req);
        m_refresh_flags = 0;
    }
    switch (st) {
    case LS_DISCOVERY:
        // Start sets the count to 0, and a failed try sleeps before the limit is tested, the last
        // one included. A true result changes nothing here, so m_state is as GetLobbyAddr left it.
        ++m_discovery_tries;
        if (!GetLobbyAddr()) {
            Sleep(1000);
            if (m_discovery_tries >= kDiscoveryTries) {
                m_state = LS_IDLE;
                ReportStart(START_NO_LOBBY_ADDRESS);
            }
        }
        break;
    case LS_CONNECT: {
        std::string host = m_lobby_addr;
        if (Connect2LobbyServer(host.c_str(), m_lobby_port, kConnectTries)) {
            m_state = LS_CONNECTED;
            // The first keep-alive goes out on the next update.
            m_next_keepalive_time = Now() - 1;
            // The state is set before this call, so a Login or Register made from the callback
            // finds a connected session and its own state change is not overwritten.
            ReportStart(0);
        } else {
            m_state = LS_IDLE;
            ReportStart(START_CONNECT_FAILED);
        }
        break;
    }
    // LS_ROOM_LEFT lasts until the next update, which makes the session ready in LS_LOGGED_IN
    // again.
    case LS_ROOM_LEFT:
        m_state = LS_LOGGED_IN;
        break;
    case LS_CONNECTION_LOST:
        // Idle before the report, so a Start made from the callback holds.
        m_state = LS_IDLE;
        if (m_observer)
            m_observer->OnLobbyConnectionLost();
        break;
    default:
        break;
    }
    return net::Session::OnUpdate();
}

// Reached from the logout reply or the closed connection, whichever comes first; clearing
// m_restart keeps the second from starting it again. An address set by a redirect leads straight
// to connecting, an empty one back to discovery.
void LobbySession::BeginPlannedReconnect()
{
    m_state = m_lobby_addr.empty() ? LS_DISCOVERY : LS_CONNECT;
    m_restart = false;
}

int LobbySession::OnDisable()
{
    int st = m_state;
    LOG_W("LobbySession::OnDisable(), m_state = [%d]\n", st);
    // LS_LOGOUT_RECONNECT means this side asked for the close. With m_restart the session goes on
    // to reconnect; without it Stop sets the final state. From other states the close counts as a
    // loss, which the next OnUpdate reports.
    if (st == LS_LOGOUT_RECONNECT) {
        if (m_restart)
            BeginPlannedReconnect();
    } else {
        m_state = LS_CONNECTION_LOST;
    }
    // Packets of the closed connection must not be mixed with those of the next one.
    ClearRecvPacket();
    ClearSendPacket();
    return 0;
}

// Sends only the names; the secret is kept for HandleLoginRet0, which needs it to answer the
// challenge. Null arguments become empty texts. Call it after OnLobbyStartRet has reported 0.
int LobbySession::Login(const char* account, const char* userId, const char* secret)
{
    m_login_secret = secret ? secret : "";
    CLLoginRequest0 req;
    req.m_account = account ? account : "";
    req.m_userId = userId ? userId : "";
    req.m_ggi = m_ggi;
    req.m_version = m_version;
    req.m_clientType = 5;
    SendCmd(req);
    m_state = LS_LOGIN_SENT;
    return 1;
}

// Needs a connection but no login. The state stays as it is until the reply, where success counts
// as a login of the new user.
int LobbySession::Register(const char* deviceSerial)
{
    int st = m_state;
    if (st < LS_CONNECTED) {
        LOG_W("LobbySession::Register(), error state[%d]\n", st);
        return 0;
    }
    CLRegisterRequest req;
    req.m_deviceSN = deviceSerial ? deviceSerial : "";
    req.m_language = m_language;
    req.m_ggi = m_ggi;
    req.m_deviceTime = DeviceTimeSeconds();
    req.m_clientType = 5;
    req.m_saleChannel = _app_sale_channel;
    GetMacAddress(req.m_macAddress);
    SendCmd(req);
    return 1;
}

int LobbySession::JoinRoom(uint32_t roomId, USER_ROLE role, bool flag, uint32_t joinKey)
{
    if (m_state < LS_LOGGED_IN)
        return 0;
    CLJoinRoomRequest req;
    req.m_roomId = roomId;
    req.m_role = static_cast<uint8_t>(role);
    req.m_flag = flag ? 1 : 0;
    req.m_joinKey = joinKey;
    SendCmd(req);
    m_state = LS_JOIN_SENT;
    // Keeps role, flag and key for a redirect to another lobby. The id is set to 0 since nothing
    // waits for a login yet, and the room number goes to m_last_join_room.
    m_pending_join = req;
    m_pending_join.m_roomId = 0;
    m_last_join_room = roomId;
    return 1;
}

int LobbySession::LeaveRoom(uint32_t roomId)
{
    int st = m_state;
    // A leave is also allowed while the join reply is still due; the state then becomes
    // LS_LEAVE_SENT, and HandleJoinRoomRet drops the late join reply.
    if (st != LS_JOIN_SENT && st != LS_IN_ROOM)
        return 0;
    CLLeaveRoomRequest req;
    req.m_roomId = roomId;
    SendCmd(req);
    m_state = LS_LEAVE_SENT;
    return 1;
}

int LobbySession::HandleKeepAliveRet(const CLKeepAliveReply&) { return 0; }

int LobbySession::HandleRegisterRet(const CLRegisterReply& msg)
{
    if (msg.m_errCode == 0) {
        // Success gives both the identity and the secret for later logins, and the session is
        // logged in without the two login steps.
        m_user_id = msg.m_userId;
        m_login_secret = msg.m_secret;
        m_state = LS_LOGGED_IN;
    } else {
        LOG_W("LobbySession::HandleRegisterRet(), ret.m_errCode = [0x%.4X]\n", static_cast<unsigned>(msg.m_errCode));
    }
    if (m_observer)
        m_observer->OnLobbyRegisterRet(msg.m_errCode, m_user_id, m_login_secret.c_str(), msg.m_deviceSN.c_str());
    return 0;
}

int LobbySession::HandleLoginRet0(const CLLoginReply0& msg)
{
    if (msg.m_errCode != 0) {
        LOG_W("LobbySession::HandleLoginRet0(), ret.m_errCode = [0x%.4X]\n", static_cast<unsigned>(msg.m_errCode));
        if (m_observer)
            m_observer->OnLobbyLoginRet(msg.m_errCode, "", _UserId(), "", "", "", 0);
        return 0;
    }
    if (!msg.m_userId.empty()) {
        m_user_id = msg.m_userId;
        if (m_observer)
            m_observer->OnSetUserId(m_user_id);
    }
    MD5 md5;
    // The two feeds hash secret and challenge as one text, in this order: "abc" and "123" give the
    // digest of "abc123". Swapping them would change the proof.
    md5.feed(m_login_secret.data(), static_cast<int>(m_login_secret.size()));
    md5.feed(msg.m_challenge.data(), static_cast<int>(msg.m_challenge.size()));
    CLLoginRequest1 req;
    req.m_proof = md5.hex();
    req.m_deviceToken = m_device_token;
    req.m_language = m_language;
    GetDeviceSN(req.m_deviceSN);
    const char* machine = GetMachineName();
    req.m_machineName = machine ? machine : "";
    GetMacAddress(req.m_macAddress);
    req.m_saleChannel = _app_sale_channel;
    GetIdfa(req.m_idfa);
    GetOpenUDID(req.m_openUdid);
    req.m_one = 1;
    SendCmd(req);
    return 0;
}

int LobbySession::HandleLoginRet1(const CLLoginReply1& msg)
{
    if (msg.m_errCode != 0) {
        LOG_W("LobbySession::HandleLoginRet1(), ret.m_errCode = [0x%.4X]\n", static_cast<unsigned>(msg.m_errCode));
        m_state = LS_IDLE;
        // The join that waited for this login must not go out unauthenticated; the game hears of the failure.
        m_pending_join.m_roomId = 0;
    } else {
        m_user_id = msg.m_userId;
        m_state = LS_LOGGED_IN;
        m_next_keepalive_time = Now();
    }
    if (m_observer)
        m_observer->OnLobbyChangedNotify();
    // A join is waiting after a move to another lobby. It goes out now that the login holds; the
    // login result is not reported, and the observer hears OnLobbyJoinRoomRet when the join is
    // answered.
    if (m_pending_join.m_roomId != 0) {
        m_state = LS_JOIN_SENT;
        SendCmd(m_pending_join);
        // Cleared only after sending, as the same object is what was sent.
        m_pending_join.m_roomId = 0;
        return 0;
    }
    // Nickname goes before portrait here, while the message holds them the other way round; both
    // are plain text pointers, so a swap would compile.
    if (m_observer)
        m_observer->OnLobbyLoginRet(msg.m_errCode, msg.m_account.c_str(), msg.m_userId, msg.m_nickname.c_str(),
                                    msg.m_portrait.c_str(), msg.m_deviceSN.c_str(), msg.m_value);
    return 0;
}

int LobbySession::HandleLogoutRet(const CLLogoutReply& msg)
{
    LOG_W("LobbySession::HandleLogoutRet(), ret.m_errCode = [0x%.4X]\n", static_cast<unsigned>(msg.m_errCode));
    // Overridden at once by BeginPlannedReconnect when a restart is pending; in that case the
    // observer is not told.
    m_state = LS_IDLE;
    if (m_restart) {
        BeginPlannedReconnect();
        return 0;
    }
    if (m_observer)
        m_observer->OnLobbyLogoutRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleKickout(const CmdLCPushKickoutRequest& msg)
{
    LOG_W("LobbySession::HandleKickout(), ret.m_kickip = [%s]\n", msg.m_kickip.c_str());
    m_state = LS_IDLE;
    if (m_observer)
        m_observer->OnLobbyKickout(msg.m_errCode);
    return 0;
}

int LobbySession::HandleJoinRoomRet(const CLJoinRoomReply& msg)
{
    int st = m_state;
    // A reply that comes after the session has moved on, for example after LeaveRoom, must not put
    // it back into a room.
    if (st != LS_JOIN_SENT) {
        LOG_W("LobbySession::HandleJoinRoomRet(), error state: m_state[%d]\n", st);
        return 0;
    }
    if (msg.m_errCode == CLJoinRoomReply::ROOM_ON_OTHER_LOBBY) {
        const std::string& host = msg.m_room.m_lobbyAddr;
        uint16_t port = msg.m_room.m_lobbyPort;
        // The stored request has role, flag and key but id 0. The room's own id is used when
        // given, else the last one asked for: with id 0 in the reply and a join of room 77, the
        // retry asks for 77.
        CLJoinRoomRequest again = m_pending_join;
        again.m_roomId = msg.m_room.m_roomId != 0 ? msg.m_room.m_roomId : m_last_join_room;
        // When the named lobby is the one already connected, asking again is enough, and the state
        // stays LS_JOIN_SENT.
        if (m_connection && m_connection->IsConnectedTo(host.c_str(), port)) {
            SendCmd(again);
            return 0;
        }
        // The new address is stored for the reconnect and the join for HandleLoginRet1, then a
        // logout with value 1 ends this session. The reconnect starts on the logout reply or the
        // closed connection, and the join goes out after the next successful login.
        m_lobby_addr = host;
        m_lobby_port = port;
        m_pending_join = again;
        m_restart = true;
        CLLogoutRequest logout;
        logout.m_value = 1;
        SendCmd(logout);
        m_state = LS_LOGOUT_RECONNECT;
        return 0;
    }
    if (msg.m_errCode != 0)
        LOG_W("LobbySession::HandleJoinRoomRet(), ret.m_errCode = [0x%.4X], ret.m_gameServerDomain = [%s], "
              "ret.m_gameServerPort = [%u]\n",
              static_cast<unsigned>(msg.m_errCode), msg.m_gameServerDomain.c_str(),
              static_cast<unsigned>(msg.m_gameServerPort));
    m_state = msg.m_errCode == 0 ? LS_IN_ROOM : LS_LOGGED_IN;
    if (m_observer)
        m_observer->OnLobbyJoinRoomRet(msg.m_errCode, m_user_id, msg.m_room, msg.m_gameServerDomain.c_str(),
                                       msg.m_gameServerPort, msg.m_gameServerKey.c_str());
    return 0;
}

int LobbySession::HandleLeaveRoomRet(const CLLeaveRoomReply& msg)
{
    int st = m_state;
    // A leave reply in another state does not change the state, but the observer is told either
    // way.
    if (st == LS_LEAVE_SENT)
        m_state = msg.m_errCode == 0 ? LS_ROOM_LEFT : LS_LOGGED_IN;
    else
        LOG_W("LobbySession::HandleLeaveRoomRet(), error state: m_state[%d]\n", st);
    if (m_observer)
        m_observer->OnLobbyLeaveRoomRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleUnhandled(const LobbyUnhandledMessage& msg)
{
    LOG_W("LobbySession: no handler for opcode [0x%.4X], dropped\n", static_cast<unsigned>(msg.m_opcode));
    return 0;
}

// For searches, logins and joins, turns a reply that could not be read into a failure of the
// request behind it; otherwise the game would wait for an answer that never comes. The state
// checks on login and join keep an unexpected reply from failing a step that is not running. The
// base result is returned in each case.
int LobbySession::HandlePacket(INetPacket& packet)
{
    const int r = NetPacketProcessor::HandlePacket(packet);
    if (r != HANDLE_ERROR)
        return r;
    const unsigned op = packet.GetOpcode();
    if (op == OP_LC_SEARCH_ROOM_RET && m_observer) {
        LOG_E("room search reply unreadable: search %u failed", unsigned(m_lastSearchTag));
        m_observer->OnLobbySearchRoomRet(kUnreadableReply, {}, m_lastSearchTag);
    } else if (op == OP_LC_SEARCH_ROOM_BY_FRIEND_RET && m_observer) {
        LOG_E("location search reply unreadable: search %u failed", unsigned(m_lastLocationTag));
        m_observer->OnLobbySearchRoomByUserRet(kUnreadableReply, {}, m_lastLocationTag);
    } else if ((op == OP_LC_LOGIN_RET_0 || op == OP_LC_LOGIN_RET_1) && m_state == LS_LOGIN_SENT) {
        // Taken like a refused second step.
        LOG_E("login reply 0x%.4X unreadable: the login failed", op);
        CLLoginReply1 failed;
        failed.m_errCode = kUnreadableReply;
        HandleLoginRet1(failed);
    } else if (op == OP_LC_JOIN_ROOM_RET && m_state == LS_JOIN_SENT) {
        LOG_E("room join reply unreadable: join of room %u failed", unsigned(m_last_join_room));
        CLJoinRoomReply failed;
        failed.m_errCode = kUnreadableReply;
        // The room id is filled in so that the observer can tell which join failed.
        failed.m_room.m_roomId = m_last_join_room;
        HandleJoinRoomRet(failed);
    }
    return r;
}

void LobbySession::RegisterHandlers()
{
    // The map is shared by all sessions; once filled, further calls do nothing until
    // UnregisterHandlers empties it.
    if (!_handlers.empty())
        return;
    net::OpCode* names = Singleton<net::OpCode>::instance();
    for (size_t i = 0; i < kHandlerCount; ++i) {
        const HandlerEntry& e = kHandlerTable[i];
        e.install(e.opcode);
        names->AddOpcode(e.opcode, e.name);
    }
    for (const auto& r : kRequestNames)
        names->AddOpcode(r.opcode, r.name);
}

void LobbySession::UnregisterHandlers() { NetPacketProcessor::ClearHandlers(_handlers); }

// Lists the handled codes in table order. The buffer is shared and rewritten with the same values
// on each call, and the caller must not free it.
const uint16_t* LobbySession::HandlerOpcodes(size_t& count)
{
    for (size_t i = 0; i < kHandlerCount; ++i)
        g_handlerOpcodes[i] = kHandlerTable[i].opcode;
    count = kHandlerCount;
    return g_handlerOpcodes;
}

} // namespace vkrn
