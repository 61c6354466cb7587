#pragma once
// A scripted lobby server on 127.0.0.1 for the platform client's tests, on top
// of LoopbackPeer (handshake, framing, run-length coding both ways). Bodies
// are written and read with LobbyBody / LobbyBodyReader, independently of the
// client's message classes. Every call is bounded by its time-out.
#include "authoring/LobbyBody.h"
#include "support/LoopbackPeer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

using authoring::LobbyBody;
using authoring::LobbyBodyReader;

// What the fake lobby answers in a login, and what it saw.
struct LoginScript {
    // Answers.
    int32_t result0 = 0;
    std::string challenge = "challenge-1";
    std::string userId0;        // user id in the first reply (empty: none)
    int32_t result1 = 0;
    std::string account = "player";
    std::string userId = "10001";
    std::string portrait = "p/10001.png";
    std::string nickname = "Nick";
    std::string deviceSN;
    uint32_t value = 7;
    // Seen in the requests.
    std::string seenAccount;
    std::string seenUserId;
    uint32_t seenGgi = 0;
    std::string seenVersion;
    uint8_t seenClientType = 0;
    std::string seenProof;
    std::string seenDeviceToken;
    std::string seenLanguage;
    std::string seenDeviceSN;
    std::string seenMachineName;
    std::string seenMac;
    std::string seenSaleChannel;
    std::string seenIdfa;
    std::string seenOpenUdid;
    int32_t seenOne = 0;
};

// What the scripted lobby and game server share: the loopback peer, the
// bounded waits that can pump a client running on the test's own thread, and
// the sends of bodies. Each server decides in Next what to do with keep-alives.
class ScriptedPeer {
public:
    ScriptedPeer() = default;
    explicit ScriptedPeer(const LoopbackPeer::Options& options) : m_peer(options) {}
    virtual ~ScriptedPeer() = default;

    const char* Host() const { return m_peer.Host(); }
    uint16_t Port() const { return m_peer.Port(); }
    LoopbackPeer& Peer() { return m_peer; }

    // Accepts the client and exchanges the handshakes.
    bool Accept(int timeoutMs = 3000) { return m_peer.AcceptAndHandshake(timeoutMs); }
    // The next packet from the client.
    virtual bool Next(wire::Packet& out, int timeoutMs = 3000) = 0;
    // Next, and true only when it carries `opcode`.
    bool Expect(uint16_t opcode, wire::Packet& out, int timeoutMs = 3000)
    {
        return Next(out, timeoutMs) && out.opcode == opcode;
    }
    bool Expect(uint16_t opcode, int timeoutMs = 3000)
    {
        wire::Packet p;
        return Expect(opcode, p, timeoutMs);
    }
    bool Send(uint16_t opcode, const LobbyBody& body) { return m_peer.SendPacket(opcode, body.bytes()); }
    bool Send(uint16_t opcode, const std::vector<uint8_t>& body) { return m_peer.SendPacket(opcode, body); }

    void Close() { m_peer.CloseClient(); }
    bool WaitClientClosed(int timeoutMs = 3000) { return m_peer.WaitClientClosed(timeoutMs); }

    // When set, waits for the client in 10-ms slices and calls this between
    // them: a test on one thread passes the client's update here.
    std::function<void()> pump;

protected:
    bool Receive(wire::Packet& out, int timeoutMs);
    LoopbackPeer m_peer;
};

class FakeLobby : public ScriptedPeer {
public:
    // Lobby codes the helpers use.
    enum : uint16_t {
        KEEPALIVE = 0x1203,
        LOGIN_0 = 0x1212,
        LOGIN_RET_0 = 0x2112,
        LOGIN_1 = 0x1213,
        LOGIN_RET_1 = 0x2113,
        LOGOUT = 0x1214,
        LOGOUT_RET = 0x2114,
        KICKOUT = 0x2116,
        REGISTER = 0x1211,
        REGISTER_RET = 0x2111,
        JOIN_ROOM = 0x1232,
        JOIN_ROOM_RET = 0x2132,
        LEAVE_ROOM = 0x1234,
        LEAVE_ROOM_RET = 0x2134,
        SEARCH_ROOM = 0x1235,
        SEARCH_ROOM_RET = 0x2135,
    };

    // A room of a search reply: its id and integer attributes (key 1 is the room kind).
    struct RoomRecord {
        uint32_t roomId = 0;
        std::vector<std::pair<uint32_t, int32_t>> intAttrs;
    };

    FakeLobby() = default;
    explicit FakeLobby(const LoopbackPeer::Options& options) : ScriptedPeer(options) {}

    // The next packet from the client; keep-alives are counted and skipped
    // unless skipKeepAlives is false.
    bool Next(wire::Packet& out, int timeoutMs = 3000) override;
    // A keep-alive from the client (waits for one; others are not skipped here).
    bool ExpectKeepAlive(int timeoutMs = 3000);

    // The two login steps: reads 0x1212, answers 0x2112, and (when result0 is
    // 0) reads 0x1213 and answers 0x2113. The requests' fields land in the script.
    bool ServeLogin(LoginScript& script, int timeoutMs = 3000);
    // MD5 hex of secret followed by challenge: the proof the client must send.
    static std::string Proof(const std::string& secret, const std::string& challenge);

    bool SendLogoutRet(int32_t result) { return Send(LOGOUT_RET, LobbyBody().I32(result)); }
    bool SendKickout(int32_t code, const std::string& ip) { return Send(KICKOUT, LobbyBody().I32(code).Str(ip)); }
    bool SendLeaveRoomRet(int32_t result) { return Send(LEAVE_ROOM_RET, LobbyBody().I32(result)); }
    // The answer to a room search (the tag comes back as the search sent it).
    bool SendSearchRoomRet(int32_t result, const std::vector<RoomRecord>& rooms, uint32_t tag);
    // A join reply; the room record carries roomId and, for result 0x2123,
    // the lobby that holds the room.
    bool SendJoinRoomRet(int32_t result, uint32_t roomId, const std::string& gsHost, uint16_t gsPort,
                         const std::string& key, const std::string& lobbyHost = "", uint16_t lobbyPort = 0);

    bool skipKeepAlives = true;
    size_t keepAlives = 0;
};

} // namespace testkit
