/*
 * Runs the game-server session as a state machine. Connect only records the target and sets a
 * state; OnUpdate then opens the connection, sends the login, keeps the connection alive and
 * reports its loss. HandlePacket routes incoming packets to the handlers below or to the observer,
 * and the login handler moves the session into the room. Moving to another server from inside a
 * room first logs out, and m_reconnect remembers that a new connection must follow. The state and
 * that flag are atomic because OnDisable changes them from the worker thread.
 */
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/Chat.h"
#include "vkrn_client/GuildOperations.h"

#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/vkrn_client.h"

#include "base/network/Connection.h"
#include "base/network/select/ConnectionManager.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "base/thread/Singleton.h"

#include <algorithm>

namespace vkrn {

// One map for the whole class, so handlers are registered once and serve every session.
SessionHandlerMap GameServerSession::_handlers;

namespace {

using Installer = void (*)(uint16_t);

// M is deduced from the handler's parameter, so a table row names the handler alone and the
// message type follows from it.
template <class M>
void Install(uint16_t op, int (GameServerSession::*handler)(const M&))
{
    NetPacketProcessor::RegisterHandler<GameServerSession, M>(op, handler);
}

// Handlers take different message types and cannot share one pointer type. Each row therefore
// stores a lambda without captures, which converts to the plain Installer pointer.
struct ServerHandlerEntry {
    uint16_t opcode;
    const char* name;
    Installer install;
};

// The game server's replies and pushes, in installation order.
const ServerHandlerEntry kServerHandlerTable[] = {
    {OP_GC_LOGIN_RET, "GC_LOGIN_RET", [](uint16_t op) { Install(op, &GameServerSession::HandleLoginRet); }},
    {OP_GC_KEEPALIVE_RET, "GC_KEEPALIVE_RET", [](uint16_t op) { Install(op, &GameServerSession::HandleKeepAliveRet); }},
    {OP_GC_LOGOUT_RET, "GC_LOGOUT_RET", [](uint16_t op) { Install(op, &GameServerSession::HandleLogoutRet); }},
    {OP_GC_USER_JOIN_ROOM, "GC_USER_JOIN_ROOM", [](uint16_t op) { Install(op, &GameServerSession::HandleUserJoinRoom); }},
    {OP_GC_USER_LEAVE_ROOM, "GC_USER_LEAVE_ROOM", [](uint16_t op) { Install(op, &GameServerSession::HandleUserLeaveRoom); }},
    {OP_GC_UPDATE_USER_INFO, "GC_UPDATE_USER_INFO", [](uint16_t op) { Install(op, &GameServerSession::HandleUserInfoUpdate); }},
    {OP_GC_ADD_GOOD_RET, "GC_ADD_GOOD_RET", [](uint16_t op) { Install(op, &GameServerSession::HandleAddGoodRespon); }},
    {OP_GC_CHAT, "GC_CHAT", [](uint16_t op) { Install(op, &GameServerSession::HandleChat); }},
    {OP_GC_CREATE_GUILD_RET, "GC_CREATE_GUILD_RET", [](uint16_t op) { Install(op, &GameServerSession::HandleCreateGuildRespon); }},
};

// Opcodes this side sends. They get a name but no handler.
const struct {
    uint16_t opcode;
    const char* name;
} kServerRequestNames[] = {
    {OP_CG_LOGIN, "CG_LOGIN"},
    {OP_CG_LOGOUT, "CG_LOGOUT"},
    {OP_CG_KEEPALIVE, "CG_KEEPALIVE"},
    {OP_CG_ADD_GOOD, "CG_ADD_GOOD"},
};

} // namespace

GameServerSession::GameServerSession(GameServerObserver* observer) : m_observer(observer) {}

GameServerSession::~GameServerSession()
{
    LOG_N("GameServerSession::~GameServerSession(): this[%p]\n", static_cast<void*>(this));
    Stop();
}

// The connection is closed first, so the old one can no longer feed the queues once they are
// cleared. The state is left alone; callers set it themselves.
void GameServerSession::DropConnection()
{
    CloseConnection();
    ClearRecvPacket();
    ClearSendPacket();
}

// Stores the target and picks the next state without opening a connection, so the result 1 does
// not mean connected. The outcome of the join comes later through OnGSJoinRoomRet. Null strings
// are stored as empty ones.
int GameServerSession::Connect(const _UserId& user, const char* key, const char* version, const char* host,
                               unsigned short port, unsigned int roomId)
{
    m_room_id = roomId;
    m_user = user;
    m_version = version ? version : "";
    m_key = key ? key : "";
    const char* h = host ? host : "";
    // A connection to the same host and port is reused: the next OnUpdate simply logs in again
    // with the new room id.
    if (m_connection && m_connection->IsConnectedTo(h, port)) {
        m_state_gs = GS_CONNECTED;
        return 1;
    }
    m_host = h;
    m_port = port;
    // Leaving a live room for another server takes a logout first. The new host is already stored,
    // and the old connection stays open to carry the request.
    if (m_state_gs == GS_IN_ROOM && m_connection && IsActive() == 1) {
        // Set before the state becomes GS_LOGOUT_MOVE, because OnDisable on the worker thread
        // reads this flag as soon as it sees that state. Set later, a connection closing in
        // between would lose the move.
        m_reconnect = true;
        CGLogoutRequest logout;
        SendCmd(logout);
        m_state_gs = GS_LOGOUT_MOVE;
        m_logout_since = Now();
    } else {
        m_state_gs = GS_CONNECT;
    }
    return 1;
}

// Also cancels a planned move: with m_reconnect cleared, nothing turns the idle state back into a
// connect. The observer is not called.
void GameServerSession::Stop()
{
    DropConnection();
    m_reconnect = false;
    m_state_gs = GS_IDLE;
}

void GameServerSession::SendAddGood(const _UserId& receiver)
{
    CGAddGood req;
    req.m_receiver = receiver;
    SendCmd(req);
}

void GameServerSession::Login()
{
    CGLoginRequest req;
    req.m_userId = m_user;
    req.m_key = m_key;
    req.m_roomId = static_cast<int32_t>(m_room_id);
    req.m_version = m_version;
    req.m_language = vkrn_client::s_language;
    SendCmd(req);
}

// Blocks the calling thread until a try succeeds or all have failed. With kConnectTries at 3 and a
// pause of 3000 ms after each failure, a dead server costs 9 seconds in pauses alone. The state is
// idle on return, so the caller must set the next one.
int GameServerSession::Connect2GameServer(const char* host, unsigned short port, int tries)
{
    DropConnection();
    m_state_gs = GS_IDLE;
    // A new connection keeps nothing of the last one: its first keep-alive goes at once, and its
    // silence counts from now.
    m_next_keepalive_time = 0;
    m_silenceSince = OS::GetTimeMS();
    // Own copy: the stored host may change while the callbacks run.
    std::string h = host ? host : "";
    return ConnectWithRetries(h, port, tries, CONNECTION_COMPRESS_RLE, CONNECTION_COMPRESS_ZIP, [this] {
        LOG_E("Connect to GAME SERVER failed.\n");
        Sleep(kRetryPauseMs);
    }) ? 1 : 0;
}

void GameServerSession::SetSilenceBound(uint32_t ms)
{
    // Setting the same bound again must not restart the silence count, or a caller repeating it
    // regularly would keep a dead connection from being noticed.
    if (ms == m_silenceBoundMs)
        return;
    m_silenceBoundMs = ms;
    m_silenceSince = OS::GetTimeMS();
    // The shorter keep-alive starts at once.
    if (ms)
        m_next_keepalive_time = 0;
}

// Works in a fixed order: silence check, keep-alive, then one step of the state machine. A
// connection given up by the first part therefore gets no keep-alive and is reported in the same
// call.
int GameServerSession::OnUpdate()
{
    uint32_t now = Now();
    if (m_silenceBoundMs && m_state_gs == GS_IN_ROOM) {
        // Received packets carry the system clock's time.
        const uint32_t real = OS::GetTimeMS();
        // Takes the later of the last receipt and the start of the count, by signed difference so
        // that clock wrap does no harm. With a receipt at 5000 and a start at 8000, silence counts
        // from 8000; under a bound of 9000 the connection holds at 17000 and is given up at 17001.
        const uint32_t last = static_cast<int32_t>(GetLastRecvTime() - m_silenceSince) > 0 ? GetLastRecvTime()
                                                                                           : m_silenceSince;
        if (static_cast<int32_t>(real - last) > static_cast<int32_t>(m_silenceBoundMs)) {
            LOG_E("game server silent for %u ms: the connection is given up", unsigned(real - last));
            DropConnection();
            m_state_gs = GS_CONNECTION_LOST;
        }
    }
    // A bound of 30000 gives a keep-alive every 10000 ms. A bound of 120000 would give 40000, so
    // the usual 30000 is used instead.
    const uint32_t interval = m_silenceBoundMs ? std::min(kKeepAliveMs, m_silenceBoundMs / 3) : kKeepAliveMs;
    // Wrap-safe; a due time of 0 (a new session) is due at once.
    if (m_state_gs == GS_IN_ROOM &&
        (m_next_keepalive_time == 0 || static_cast<int32_t>(now - m_next_keepalive_time) > 0)) {
        m_next_keepalive_time = now + interval;
        CGKeepAliveRequest ka;
        ka.m_time = now;
        SendCmd(ka);
    }
    // The state is read once, so each call takes a single step: a connection made in this call is
    // logged in by the next one.
    switch (m_state_gs.load()) {
    case GS_CONNECTION_LOST:
        // Idle before the report, so a join made from the callback holds.
        m_state_gs = GS_IDLE;
        if (m_observer)
            m_observer->OnGSConnectionLost();
        break;
    case GS_CONNECTED:
        Login();
        m_state_gs = GS_LOGIN_SENT;
        break;
    case GS_CONNECT: {
        // Connecting can block for seconds, so the name is copied first. Connect2GameServer leaves
        // the state idle, which is why both outcomes set it afterwards.
        std::string host = m_host;
        if (Connect2GameServer(host.c_str(), m_port, kConnectTries)) {
            m_state_gs = GS_CONNECTED;
        } else {
            LOG_E("Connect to GAME SERVER failed\n");
            // Idle is set before the callback, so that a new join started from within it is not
            // overwritten.
            m_state_gs = GS_IDLE;
            if (m_observer)
                m_observer->OnGSJoinRoomRet(JOIN_CONNECT_FAILED, m_room_id, 0, 0, 0, USER_ROLE{});
        }
        break;
    }
    case GS_LOGOUT_MOVE:
        // A server that neither answers the logout nor closes must not hold
        // the move for ever.
        if (static_cast<uint32_t>(now - m_logout_since) >= kLogoutWaitMs) {
            LOG_W("GameServerSession::OnUpdate(), no logout reply in %u ms, moving on\n", kLogoutWaitMs);
            DropConnection();
            // exchange reads and clears the flag in one step, so the game thread and the worker
            // cannot both act on the same planned move. The unsigned difference above also
            // survives clock wrap: from 0xFFFFFF00 to 0x2700 is 10240 ms, past the 10000 limit.
            m_state_gs = m_reconnect.exchange(false) ? GS_CONNECT : GS_IDLE;
        }
        break;
    default:
        break;
    }
    return 0;
}

// Handles a connection that has ended. It sets just the state and leaves the report to OnUpdate,
// so that the observer hears of the loss there and not on the worker thread.
int GameServerSession::OnDisable()
{
    int st = m_state_gs;
    LOG_W("GameServerSession::OnDisable(), m_state = [%d]\n", st);
    // During a move the closing of the old connection counts as the answer to the logout, so no
    // loss is reported and the new connect can start.
    if (st == GS_LOGOUT_MOVE) {
        if (m_reconnect.exchange(false))
            m_state_gs = GS_CONNECT;
    } else {
        m_state_gs = GS_CONNECTION_LOST;
    }
    ClearRecvPacket();
    ClearSendPacket();
    return 0;
}

int GameServerSession::HandlePacket(INetPacket& packet)
{
    uint16_t op = packet.GetOpcode();
    // Platform codes go to the registered handlers. 0x3106 is above 0x0FFF and is handled here;
    // 0x0FFF itself falls through to the observer.
    if (op > OP_PLAY_PACKET_LAST) {
        int r = NetPacketProcessor::HandlePacket(packet);
        // The map is checked as well, because -1 alone does not prove that no handler exists for
        // the code.
        if (r == -1 && _handlers.count(op) == 0)
            LOG_W("GameServerSession: no handler for opcode [0x%.4X], dropped\n", static_cast<unsigned>(op));
        else if (r == HANDLE_ERROR && op == OP_GC_LOGIN_RET && m_state_gs == GS_LOGIN_SENT)
            FailUnreadableLogin();
        return r;
    }
    // Code 0 is outside the game's range and is dropped before the observer sees it.
    if (op == 0)
        return 0;
    return m_observer ? m_observer->OnProcessPlayPacket(packet) : -1;
}

void GameServerSession::FailUnreadableLogin()
{
    LOG_E("game-server login reply unreadable: join of room %u failed", unsigned(m_room_id));
    // Leaving GS_LOGIN_SENT first means a second unreadable reply does not fail the same join
    // again. The room reported is the one asked for, as the reply gave none.
    m_state_gs = GS_LOGIN_REFUSED;
    if (m_observer)
        m_observer->OnGSJoinRoomRet(kUnreadableLoginReply, m_room_id, 0, 0, 0, USER_ROLE{});
}

// The state is set before the callback, so an observer asking for it sees the result of this
// login. Once in the room, OnUpdate begins its keep-alives and silence check.
int GameServerSession::HandleLoginRet(const CGLoginReply& msg)
{
    m_state_gs = msg.m_errCode != 0 ? GS_LOGIN_REFUSED : GS_IN_ROOM;
    if (m_observer)
        m_observer->OnGSJoinRoomRet(msg.m_errCode, msg.m_roomId, msg.m_amount1, msg.m_amount2, msg.m_amount3,
                                    static_cast<USER_ROLE>(msg.m_role));
    return 0;
}

// Measures the round trip from the echoed time, stores it and sends it back with the current time.
// An echo of 10000 arriving at 10250 gives 250 ms.
int GameServerSession::HandleKeepAliveRet(const CGKeepAliveReply& msg)
{
    uint32_t now = Now();
    // The signed difference copes with clock wrap: an echo of 0xFFFFFFF0 at time 0x10 gives 32. An
    // echo of the same millisecond or a later one is ignored, and the previous round trip stays.
    if (static_cast<int32_t>(now - msg.m_time) <= 0)
        return 0;
    CGSyncTimeRequest sync;
    sync.m_now = now;
    sync.m_roundTrip = now - msg.m_time;
    m_roundTrip = sync.m_roundTrip;
    SendCmd(sync);
    return 0;
}

// The old connection is dropped whether or not a move is planned. With one planned, the next
// OnUpdate connects to the host that Connect stored.
int GameServerSession::HandleLogoutRet(const CGLogoutReply&)
{
    DropConnection();
    m_state_gs = GS_IDLE;
    if (m_reconnect.exchange(false))
        m_state_gs = GS_CONNECT;
    return 0;
}

// One callback per user; an empty list reports nothing.
int GameServerSession::HandleUserJoinRoom(const GCUserJoinRoom& msg)
{
    if (!m_observer)
        return 0;
    for (const RoomUserInfo& u : msg.m_users)
        m_observer->OnGSUserJoinRoom(static_cast<uint32_t>(msg.m_roomId), u);
    return 0;
}

int GameServerSession::HandleUserLeaveRoom(const GCUserLeaveRoom& msg)
{
    if (m_observer)
        m_observer->OnGSUserLeaveRoom(static_cast<uint32_t>(msg.m_roomId), msg.m_userId,
                                      static_cast<USER_ROLE>(msg.m_role));
    return 0;
}

int GameServerSession::HandleUserInfoUpdate(const CGUpdateUserInfo& msg)
{
    if (m_observer)
        m_observer->OnUpdateUserInfo(msg.m_userId, msg.m_amount1, msg.m_amount2, msg.m_amount3, msg.m_text.c_str());
    return 0;
}

// A refused request is dropped here without a word to the observer.
int GameServerSession::HandleAddGoodRespon(const CGAddGoodRespon& msg)
{
    if (msg.m_errCode == 0 && m_observer)
        m_observer->OnAddGood(msg.m_giver, msg.m_receiver);
    return 0;
}

void GameServerSession::RegisterHandlers()
{
    // A filled map means the work is done, so repeated calls are harmless. After
    // UnregisterHandlers empties it, the handlers can be installed again.
    if (!_handlers.empty())
        return;
    net::OpCode* names = Singleton<net::OpCode>::instance();
    for (const ServerHandlerEntry& e : kServerHandlerTable) {
        e.install(e.opcode);
        names->AddOpcode(e.opcode, e.name);
    }
    for (const auto& r : kServerRequestNames)
        names->AddOpcode(r.opcode, r.name);
}

void GameServerSession::UnregisterHandlers() { NetPacketProcessor::ClearHandlers(_handlers); }

} // namespace vkrn
