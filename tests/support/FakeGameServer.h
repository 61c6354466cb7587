#pragma once
// A scripted game server on 127.0.0.1 for the platform client's tests, on top
// of LoopbackPeer: it expects run-length coding from the client and answers in
// run-length coding cut into zip blocks, like the real one. It serves the
// login, answers keep-alives on request and exchanges play packets (codes
// 0x0001 to 0x0FFF) and platform messages (from 0x1000). Bodies are written
// and read with LobbyBody / LobbyBodyReader. Every call is bounded.
#include "support/FakeLobby.h"
#include "support/LoopbackPeer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

// What the login request held, and how the server answers it.
struct GameLoginScript {
    int32_t result = 0;
    uint32_t roomId = 0; // 0: answer with the room id of the request
    uint32_t amount1 = 11;
    uint32_t amount2 = 22;
    uint32_t amount3 = 33;
    uint8_t role = 0;
    // Seen in the request.
    std::string seenUserId;
    std::string seenKey;
    int32_t seenRoomId = 0;
    std::string seenVersion;
    std::string seenLanguage;
};

// One user record of GC_USER_JOIN_ROOM.
struct RoomUserRecord {
    std::string userId;
    int32_t currency = 0;
    std::string name;
    std::string portrait;
    uint8_t role = 0;
    std::string extra;
};

class FakeGameServer : public ScriptedPeer {
public:
    enum : uint16_t {
        LOGIN = 0x1303,
        LOGOUT = 0x1304,
        KEEPALIVE = 0x1305,
        ADD_GOOD = 0x1309,
        UPDATE_ROOM = 0x130A,
        REPORT_FRIENDS = 0x130D,
        SYNC_TIME = 0x3110,
        LOGIN_RET = 0x3103,
        LOGOUT_RET = 0x3104,
        KEEPALIVE_RET = 0x3105,
        USER_JOIN_ROOM = 0x3106,
        USER_LEAVE_ROOM = 0x3107,
        UPDATE_USER_INFO = 0x310C,
        ADD_GOOD_RET = 0x310D,
    };

    FakeGameServer();

    // The next packet; keep-alives are recorded (and answered when
    // answerKeepAlives is set) and skipped unless skipKeepAlives is false.
    bool Next(wire::Packet& out, int timeoutMs = 3000) override;

    // Reads the login request into the script and answers it.
    bool ServeLogin(GameLoginScript& script, int timeoutMs = 3000);
    bool SendUserJoinRoom(int32_t roomId, const std::vector<RoomUserRecord>& users);
    bool SendUserLeaveRoom(const std::string& userId, int32_t roomId, uint8_t role);
    bool SendKeepAliveRet(uint32_t echoed) { return Send(KEEPALIVE_RET, LobbyBody().U32(echoed)); }
    bool SendLogoutRet(int32_t result) { return Send(LOGOUT_RET, LobbyBody().I32(result)); }
    // A game packet (codes 1 to 4095) with its body.
    bool SendPlay(uint16_t code, const std::string& body)
    {
        return Send(code, std::vector<uint8_t>(body.begin(), body.end()));
    }

    bool skipKeepAlives = true;
    bool answerKeepAlives = false;
    // Client times of the keep-alives seen, in order.
    std::vector<uint32_t> keepAlives;
};

} // namespace testkit
