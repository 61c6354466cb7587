/*
 * Plays the game server's side of a scripted session. Login, join and leave messages are written
 * field by field in a fixed order, and incoming packets pass through Next, which takes keep-alives
 * out of the stream so that a test waiting for another packet does not trip over them. ServeLogin
 * waits through Expect, which calls this Next, so keep-alives that arrive before the login are
 * recorded too.
 */
#include "support/FakeGameServer.h"

#include <chrono>

namespace testkit {

namespace {
LoopbackPeer::Options GameServerOptions()
{
    LoopbackPeer::Options o;
    o.sendType = 2; // run-length and zip blocks down
    o.recvType = 1; // run-length up
    return o;
}
} // namespace

FakeGameServer::FakeGameServer() : ScriptedPeer(GameServerOptions()) {}

bool FakeGameServer::Next(wire::Packet& out, int timeoutMs)
{
    // One deadline covers the whole call: with 3000 ms and a keep-alive skipped after 1000, about
    // 2000 remain for the next wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Receive(out, static_cast<int>(left.count())))
            return false;
        if (out.opcode != KEEPALIVE)
            return true;
        uint32_t t = 0;
        LobbyBodyReader(out.body).U32(t);
        keepAlives.push_back(t);
        if (answerKeepAlives)
            SendKeepAliveRet(t);
        if (!skipKeepAlives)
            return true;
    }
}

bool FakeGameServer::ServeLogin(GameLoginScript& script, int timeoutMs)
{
    wire::Packet p;
    if (!Expect(LOGIN, p, timeoutMs))
        return false;
    // Reads run in wire order and stop at the first failure, which leaves later seen fields as
    // they were and sends no reply.
    LobbyBodyReader r(p.body);
    if (!(r.UserId(script.seenUserId) && r.Str(script.seenKey) && r.I32(script.seenRoomId) &&
          r.Str(script.seenVersion) && r.Str(script.seenLanguage)))
        return false;
    // With roomId 0 and a request for room 5, the reply names room 5.
    uint32_t room = script.roomId ? script.roomId : static_cast<uint32_t>(script.seenRoomId);
    return Send(LOGIN_RET, LobbyBody()
                               .I32(script.result)
                               .U32(room)
                               .U32(script.amount1)
                               .U32(script.amount2)
                               .U32(script.amount3)
                               .U8(script.role));
}

bool FakeGameServer::SendUserJoinRoom(int32_t roomId, const std::vector<RoomUserRecord>& users)
{
    LobbyBody b;
    b.U8(1).I32(roomId).U32(static_cast<uint32_t>(users.size()));
    for (const RoomUserRecord& u : users)
        b.UserId(u.userId).I32(u.currency).Str(u.name).Str(u.portrait).U8(u.role).Str(u.extra);
    return Send(USER_JOIN_ROOM, b);
}

bool FakeGameServer::SendUserLeaveRoom(const std::string& userId, int32_t roomId, uint8_t role)
{
    return Send(USER_LEAVE_ROOM, LobbyBody().UserId(userId).I32(roomId).U8(role));
}

} // namespace testkit
