/*
 * Plays one lobby client over a loopback TCP socket. Connect has to succeed before LogIn, which
 * fills in the user id and name. All input passes through Pump, which splits off the server's
 * handshake and queues decoded packets in m_kept, where Receive looks them up by opcode. Nothing
 * reads in the background, only Connect and Receive while they wait.
 */
#include "support/ScriptedLobbyUser.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit {

namespace {

using ScriptedUserClock = std::chrono::steady_clock;

int MillisecondsLeft(ScriptedUserClock::time_point end)
{
    // Never negative, as poll would take that for no limit. Less than a millisecond left becomes
    // 0, which Pump treats as time run out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - ScriptedUserClock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

ScriptedLobbyUser::~ScriptedLobbyUser()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ScriptedLobbyUser::Connect(uint16_t port, int timeoutMs)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return false;
    const std::vector<uint8_t> hello = authoring::wire::Handshake(2, 1, 1);
    // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that would end the
    // test process.
    if (::send(m_fd, hello.data(), hello.size(), MSG_NOSIGNAL) != ssize_t(hello.size()))
        return false;
    const auto end = ScriptedUserClock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_handshake.size() < 8)
        if (!Pump(MillisecondsLeft(end)))
            return false;
    return m_handshake.compare(0, 4, "xhdl") == 0;
}

bool ScriptedLobbyUser::LogIn(const std::string& account, uint32_t ggi, int timeoutMs)
{
    using authoring::LobbyBody;
    std::vector<uint8_t> reply;
    if (!Send(0x1212, LobbyBody().Str(account).UserId("").U32(ggi).Str("1.2.3").U8(5).bytes()) ||
        !Receive(0x2112, reply, timeoutMs))
        return false;
    LobbyBody proof;
    for (int i = 0; i < 9; ++i)
        proof.Str("");
    if (!Send(0x1213, proof.I32(1).bytes()) || !Receive(0x2113, reply, timeoutMs))
        return false;
    authoring::LobbyBodyReader r(reply);
    int32_t result = -1;
    std::string skip, portrait;
    // The reads must keep the order of the fields, and && stops at the first that fails. A refused
    // login can still have changed m_userId and m_name.
    return r.I32(result) && r.Str(skip) && r.Str(skip) && r.Str(skip) && r.UserId(m_userId) && r.Str(portrait) &&
           r.Str(m_name) && result == 0;
}

bool ScriptedLobbyUser::Send(uint16_t opcode, const std::vector<uint8_t>& body)
{
    const std::vector<uint8_t> coded = m_encoder.Encode(authoring::wire::Frames(opcode, body));
    return m_fd >= 0 && ::send(m_fd, coded.data(), coded.size(), MSG_NOSIGNAL) == ssize_t(coded.size());
}

bool ScriptedLobbyUser::Receive(uint16_t opcode, std::vector<uint8_t>& body, int timeoutMs)
{
    const auto end = ScriptedUserClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Kept packets come first, oldest first, so one already queued is returned even with a
        // time-out of 0.
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->opcode == opcode) {
                body = std::move(it->body);
                m_kept.erase(it);
                return true;
            }
        }
        if (!Pump(MillisecondsLeft(end)))
            return false;
    }
}

bool ScriptedLobbyUser::Pump(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    if (m_fd < 0 || timeoutMs <= 0 || ::poll(&p, 1, timeoutMs) != 1)
        return false;
    uint8_t buffer[4096];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    size_t used = 0;
    // If the first read brings 20 bytes, 8 go to the handshake and 12 to the decoder.
    while (m_handshake.size() < 8 && used < size_t(n))
        m_handshake += char(buffer[used++]);
    m_decoder.Feed(buffer + used, size_t(n) - used);
    authoring::wire::Packet packet;
    while (m_decoder.Next(packet))
        m_kept.push_back(std::move(packet));
    // True means that bytes arrived, not that a packet is complete, so callers loop.
    return !m_decoder.Broken();
}

} // namespace testkit
