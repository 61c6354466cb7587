#pragma once
#include "vkrn_client/GameServerMessages.h"
#include "vkrn_client/GameServerObserver.h"

struct CGChatRespone;
struct CGCreateGuildRespon;

#include "vkrn_client/ClientSession.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vkrn {

// The session to the game server of the joined room: connects, logs in to the
// room, keeps the connection alive, reports the round trip, and carries the
// room's platform messages (codes from 0x1000) and the game's own packets
// (0x0001 to 0x0FFF). Runs on the game thread when the facade pumps it.
class GameServerSession : public ClientSession {
public:
    enum GameServerState {
        GS_IDLE = 0,
        GS_CONNECT = 1,
        GS_CONNECTED = 2,
        GS_LOGIN_SENT = 3,
        GS_IN_ROOM = 4,
        GS_LOGIN_REFUSED = 5,
        GS_LOGOUT_MOVE = 6,
        GS_CONNECTION_LOST = 7,
    };
    // The platform client's own result: no game-server connection after 3 tries.
    enum { JOIN_CONNECT_FAILED = 51 };
    // The result a join gets for a login reply that cannot be read.
    static constexpr int kUnreadableLoginReply = -1;
    static constexpr uint32_t kKeepAliveMs = 30000;
    static constexpr int kConnectTries = 3;
    static constexpr unsigned kRetryPauseMs = 3000;
    // Longest wait for the old server's logout answer before a move goes on.
    static constexpr uint32_t kLogoutWaitMs = 10000;

    explicit GameServerSession(GameServerObserver* observer);
    ~GameServerSession() override;
    GameServerSession(const GameServerSession&) = delete;
    GameServerSession& operator=(const GameServerSession&) = delete;

    SessionHandlerMap& GetHandler() override { return _handlers; }
    // An unreadable login reply while the login waits fails the join, so that nothing waits for it.
    int HandlePacket(INetPacket& packet) override;
    int Kill() override { return 0; }
    int OnCreate() override { return 0; }
    int OnDestroy() override { return 0; }
    int OnUpdate() override;
    int OnDisable() override;
    int GetConnectionSndCompressType() override { return 1; }
    int GetConnectionRcvCompressType() override { return 2; }

    // Points the session at a room; always 1.
    int Connect(const _UserId& user, const char* key, const char* version, const char* host, unsigned short port,
                unsigned int roomId);
    void Stop();
    void SendAddGood(const _UserId& receiver);
    void Login();
    // 1 when connected; 0 when every try failed (a pause after each failure).
    int Connect2GameServer(const char* host, unsigned short port, int tries);

    int HandleLoginRet(const CGLoginReply& msg);
    int HandleKeepAliveRet(const CGKeepAliveReply& msg);
    int HandleLogoutRet(const CGLogoutReply& msg);
    int HandleUserJoinRoom(const GCUserJoinRoom& msg);
    int HandleUserLeaveRoom(const GCUserLeaveRoom& msg);
    int HandleUserInfoUpdate(const CGUpdateUserInfo& msg);
    int HandleAddGoodRespon(const CGAddGoodRespon& msg);
    int HandleChat(const CGChatRespone& msg);
    int HandleCreateGuildRespon(const CGCreateGuildRespon& msg);

    static void RegisterHandlers();
    static void UnregisterHandlers();

    int GetGSState() const { return m_state_gs; }
    // The last keep-alive's measured round trip in ms (0 before the first).
    uint32_t GetRoundTrip() const { return m_roundTrip; }
    GameServerObserver* GetObserver() const { return m_observer; }
    const _UserId& GetUser() const { return m_user; }
    const std::string& GetKey() const { return m_key; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetHost() const { return m_host; }
    unsigned short GetPort() const { return m_port; }
    unsigned int GetRoomId() const { return m_room_id; }
    bool IsReconnectPlanned() const { return m_reconnect; }
    // While set (ms, 0: none), a room whose server sends nothing for that long is a lost
    // connection; keep-alives then go every third of it, so that a live server always has
    // something to answer.
    void SetSilenceBound(uint32_t ms);
    uint32_t GetSilenceBound() const { return m_silenceBoundMs; }
    uint32_t GetNextKeepAliveTime() const { return m_next_keepalive_time; }

    static SessionHandlerMap _handlers;

protected:
    // Detaches and deletes the connection and drops both queues.
    void DropConnection();
    // The waiting login ends as refused, and the observer hears the failed join.
    void FailUnreadableLogin();

    // Written by the worker (OnDisable) and the game thread.
    std::atomic<int> m_state_gs{GS_IDLE};
    std::atomic<uint32_t> m_roundTrip{0};
    uint32_t m_next_keepalive_time = 0;
    _UserId m_user;
    std::string m_version;
    std::string m_key;
    unsigned int m_room_id = 0;
    GameServerObserver* m_observer;
    std::string m_host;
    unsigned short m_port = 0;
    std::atomic<bool> m_reconnect{false};
    uint32_t m_logout_since = 0;
    uint32_t m_silenceBoundMs = 0;
    // When the bound was set: silence before it does not count.
    uint32_t m_silenceSince = 0;
};

} // namespace vkrn
