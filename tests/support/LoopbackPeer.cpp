/*
 * Serves one loopback client at a time with blocking calls bounded by poll. Accept starts a
 * connection with a fresh encoder and decoder; after the handshake, SendPacket encodes into
 * SendRaw, while ReceivePacket and WaitClientClosed pull bytes through ReadSome into the decoder.
 * The handshake must be read with ReadRaw before any of those, because it bypasses the decoder.
 */
#include "support/LoopbackPeer.h"
#include "support/LoopbackSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit {
namespace {
using Clock = std::chrono::steady_clock;
// Clamped at 0 because poll takes a negative time-out as no limit.
int LeftMs(Clock::time_point deadline)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}
} // namespace

LoopbackPeer::LoopbackPeer() : LoopbackPeer(Options{}) {}

LoopbackPeer::LoopbackPeer(const Options& options)
    : m_opt(options), m_encoder(options.sendType, options.zip), m_decoder(options.recvType)
{
    m_listen = ListenLoopback(m_port);
}

LoopbackPeer::~LoopbackPeer()
{
    CloseClient();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool LoopbackPeer::Accept(int timeoutMs)
{
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    // The previous client is dropped only once a new one is waiting, so a time-out leaves it
    // connected.
    CloseClient();
    m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_client < 0)
        return false;
    // Sends small packets at once instead of letting the kernel gather them.
    int one = 1;
    ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    m_clientClosed = false;
    // Bytes left over from the previous connection must not run into this one's stream. The
    // m_rawReceived count is not reset and keeps adding up.
    m_decoder = wire::Decoder(m_opt.recvType);
    m_encoder = wire::Encoder(m_opt.sendType, m_opt.zip);
    return true;
}

bool LoopbackPeer::ReadHandshake(uint8_t out[8], int timeoutMs) { return ReadRaw(out, 8, timeoutMs); }

bool LoopbackPeer::ReadRaw(uint8_t* out, size_t n, int timeoutMs)
{
    // One deadline covers all the partial reads, so a client that trickles bytes cannot extend the
    // wait.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    while (got < n) {
        pollfd p{m_client, POLLIN, 0};
        if (m_client < 0 || ::poll(&p, 1, LeftMs(deadline)) <= 0)
            return false;
        ssize_t r = ::recv(m_client, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool LoopbackPeer::SendHandshake() { return SendRaw(wire::Handshake(m_opt.mode, m_opt.sendType, m_opt.recvType)); }

bool LoopbackPeer::AcceptAndHandshake(int timeoutMs)
{
    uint8_t h[8];
    // Only the first four handshake bytes are checked. Accepting and reading each get the full
    // time-out, so the call can take about twice timeoutMs.
    return Accept(timeoutMs) && ReadHandshake(h, timeoutMs) && std::memcmp(h, "xhdl", 4) == 0 && SendHandshake();
}

bool LoopbackPeer::SendPacket(uint16_t opcode, const std::vector<uint8_t>& body)
{
    return SendRaw(m_encoder.Encode(wire::Frames(opcode, body)));
}

std::vector<uint8_t> LoopbackPeer::EncodePackets(uint16_t opcode, const std::vector<std::vector<uint8_t>>& bodies)
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& body : bodies) {
        const std::vector<uint8_t> one = m_encoder.Encode(wire::Frames(opcode, body));
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

bool LoopbackPeer::SendRaw(const void* data, size_t n)
{
    if (m_client < 0)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    auto deadline = Clock::now() + std::chrono::milliseconds(5000);
    while (n > 0) {
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the process; MSG_DONTWAIT makes a full send buffer return EAGAIN, so the wait
        // happens in poll under the deadline.
        ssize_t r = ::send(m_client, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            p += r;
            n -= static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pf{m_client, POLLOUT, 0};
            if (::poll(&pf, 1, LeftMs(deadline)) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool LoopbackPeer::ReadSome(int timeoutMs)
{
    pollfd p{m_client, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    uint8_t buf[65536];
    ssize_t r = ::recv(m_client, buf, sizeof(buf), 0);
    // A close or a receive error marks the client closed; a time-out above does not.
    if (r <= 0) {
        m_clientClosed = true;
        return false;
    }
    m_rawReceived += static_cast<size_t>(r);
    m_decoder.Feed(buf, static_cast<size_t>(r));
    return true;
}

bool LoopbackPeer::ReceivePacket(wire::Packet& out, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Packets already buffered come out first, even after the client has closed, and several may
    // arrive in one read.
    while (!m_decoder.Next(out)) {
        if (m_client < 0 || m_clientClosed || m_decoder.Broken())
            return false;
        int left = LeftMs(deadline);
        if (left == 0)
            return false;
        ReadSome(left);
    }
    return true;
}

bool LoopbackPeer::WaitClientClosed(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The close shows only after pending data has been read. That data goes to the decoder, so
    // ReceivePacket can still return it. With no client the result is true at once.
    while (!m_clientClosed && m_client >= 0) {
        int left = LeftMs(deadline);
        if (left == 0)
            return false;
        ReadSome(left);
    }
    return true;
}

void LoopbackPeer::CloseClient()
{
    if (m_client >= 0)
        ::close(m_client);
    // Lets the destructor and Accept call this again without closing the descriptor twice.
    m_client = -1;
}

} // namespace testkit
