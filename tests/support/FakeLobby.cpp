/*
 * Plays the lobby's side of login, room joining and room search, and supplies the packet wait that
 * the game server shares. Receive takes one packet, pumping a client on the same thread if asked;
 * Next filters keep-alives on top of it, and Expect builds on Next. The replies are written field
 * by field, so the order of the calls is the wire layout.
 */
#include "support/FakeLobby.h"

#include "base/md5/MD5.h"

#include <chrono>
#include <cstring>

namespace testkit {

bool ScriptedPeer::Receive(wire::Packet& out, int timeoutMs)
{
    if (!pump)
        return m_peer.ReceivePacket(out, timeoutMs);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Short waits let the pump run between them; without it, a client on this thread could
        // never send what is being waited for. The deadline is checked only after a slice, so even
        // a time-out of 0 tries once.
        if (m_peer.ReceivePacket(out, 10))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump();
    }
}

bool FakeLobby::Next(wire::Packet& out, int timeoutMs)
{
    for (;;) {
        if (!Receive(out, timeoutMs))
            return false;
        // With skipKeepAlives false, a keep-alive goes to the caller and is not counted.
        if (out.opcode == KEEPALIVE && skipKeepAlives) {
            ++keepAlives;
            continue;
        }
        return true;
    }
}

bool FakeLobby::ExpectKeepAlive(int timeoutMs)
{
    wire::Packet p;
    // Calls Receive directly because Next would swallow the keep-alive. Another packet arriving
    // first is consumed and gives false.
    if (!Receive(p, timeoutMs) || p.opcode != KEEPALIVE)
        return false;
    ++keepAlives;
    return true;
}

std::string FakeLobby::Proof(const std::string& secret, const std::string& challenge)
{
    MD5 md5;
    // The order matters: "ab" and "12" hash as "ab12".
    std::string both = secret + challenge;
    md5.feed(both.data(), static_cast<int>(both.size()));
    return md5.hex();
}

bool FakeLobby::ServeLogin(LoginScript& s, int timeoutMs)
{
    wire::Packet p;
    if (!Expect(LOGIN_0, p, timeoutMs))
        return false;
    {
        LobbyBodyReader r(p.body);
        if (!r.Str(s.seenAccount) || !r.UserId(s.seenUserId) || !r.U32(s.seenGgi) || !r.Str(s.seenVersion) ||
            !r.U8(s.seenClientType))
            return false;
    }
    LobbyBody reply0;
    reply0.I32(s.result0).Str(s.challenge).UserId(s.userId0);
    if (!Send(LOGIN_RET_0, reply0))
        return false;
    // A refused first step is still a served login: the script ends with true, no second request
    // is awaited, and the later seen fields keep their old values.
    if (s.result0 != 0)
        return true;
    if (!Expect(LOGIN_1, p, timeoutMs))
        return false;
    {
        LobbyBodyReader r(p.body);
        if (!r.Str(s.seenProof) || !r.Str(s.seenDeviceToken) || !r.Str(s.seenLanguage) || !r.Str(s.seenDeviceSN) ||
            !r.Str(s.seenMachineName) || !r.Str(s.seenMac) || !r.Str(s.seenSaleChannel) || !r.Str(s.seenIdfa) ||
            !r.Str(s.seenOpenUdid) || !r.I32(s.seenOne))
            return false;
    }
    LobbyBody reply1;
    reply1.I32(s.result1)
        .Str("")
        .Str("")
        .Str(s.account)
        .UserId(s.userId)
        .Str(s.portrait)
        .Str(s.nickname)
        .Str(s.deviceSN)
        .U32(s.value);
    return Send(LOGIN_RET_1, reply1);
}

bool FakeLobby::SendJoinRoomRet(int32_t result, uint32_t roomId, const std::string& gsHost, uint16_t gsPort,
                                const std::string& key, const std::string& lobbyHost, uint16_t lobbyPort)
{
    LobbyBody b;
    b.I32(result).Str(gsHost).U16(gsPort).Str(key);
    // The room: id, number, lobby address and port, owner, three numbers,
    // no attributes, flags, number.
    b.U32(roomId).I32(0).Str(lobbyHost).U16(lobbyPort).UserId("").I32(0).I32(0).I32(0).U32(0).U32(0).I32(0);
    return Send(JOIN_ROOM_RET, b);
}

bool FakeLobby::SendSearchRoomRet(int32_t result, const std::vector<RoomRecord>& rooms, uint32_t tag)
{
    LobbyBody b;
    b.I32(result).U32(static_cast<uint32_t>(rooms.size()));
    for (const RoomRecord& room : rooms) {
        // Id, number, lobby address and port, owner, three numbers, the attributes, flags, number.
        b.U32(room.roomId).I32(0).Str("").U16(0).UserId("").I32(0).I32(0).I32(0);
        // The count must match the entries that follow: one attribute {1, 5} is written as 1, then
        // key 1, byte 1 and value 5.
        b.U32(static_cast<uint32_t>(room.intAttrs.size()));
        for (const auto& [key, value] : room.intAttrs)
            b.U32(key).U8(1).I32(value);
        b.U32(0).I32(0);
    }
    b.U32(tag);
    return Send(SEARCH_ROOM_RET, b);
}

} // namespace testkit
