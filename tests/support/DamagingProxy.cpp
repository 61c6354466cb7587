/*
 * Relays TCP connections between a client and a target server on one background thread, and spoils
 * one chosen block of what the server sends. Run() polls the listener and both sockets of each
 * Pair. Client bytes go straight into toServer, while server bytes gather in fromServer until
 * ParseBlocks() can cut off whole blocks, apply the armed fault and queue them in toClient with a
 * due time; FlushToClient() then sends what is due. The pairs belong to that thread alone: the
 * test's thread reaches it through atomics, and through m_lock for the fault and the event list.
 */
#include "support/DamagingProxy.h"
#include "support/LoopbackSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHandshakeBytes = 8;
constexpr uint8_t kCompressedBlock = 0xC0, kStoredBlock = 0xF0;
// Far over the largest block length a reader takes.
constexpr uint32_t kOversizedLength = 0xFFFFFFF0u;
// The longest wait of one poll, and so roughly how late a stop request, a thaw or a segment
// falling due is noticed.
constexpr int kPollMs = 10;
constexpr size_t kReadBytes = 64 * 1024;

void NoDelay(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

int ConnectTo(uint16_t port)
{
    const int fd = ConnectLoopback(port);
    if (fd >= 0)
        NoDelay(fd);
    return fd;
}

// Shifts the bytes in from the most significant end: 01 02 with w = 2 gives 0x0102, which is 258.
// The caller makes sure that w bytes are there and that w is at most 4.
uint32_t ReadBE(const uint8_t* p, unsigned w)
{
    uint32_t v = 0;
    for (unsigned i = 0; i < w; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The inverse of ReadBE: 258 with w = 2 shifts by 8 and then by 0, appending 01 02.
void PutBE(std::vector<uint8_t>& out, uint32_t v, unsigned w)
{
    for (unsigned i = 0; i < w; ++i)
        out.push_back(uint8_t(v >> (8 * (w - 1 - i))));
}

// A block's header size and body size, or false while it has not all arrived (or is no block).
bool BlockSizes(const std::vector<uint8_t>& in, bool& known, size_t& head, size_t& body)
{
    // Tells the two kinds of false apart: known stays false when the first byte cannot start a
    // block, and is true when the block is merely incomplete.
    known = false;
    if (in.empty())
        return false;
    const uint8_t h = in[0];
    const unsigned w = h & 0x0F;
    const bool compressed = (h & 0xF0) == kCompressedBlock;
    if (!(compressed || (h & 0xF0) == kStoredBlock) || !(w == 1 || w == 2 || w == 4))
        return false;
    known = true;
    // A stored block has one length of w bytes, a compressed one has two, of which the second is
    // the body's size on the wire. So F2 01 02 gives head 3 and body 258, while C2 gives head 5
    // with the body length read at offset 3.
    head = 1 + (compressed ? 2 * w : w);
    if (in.size() < head)
        return false;
    body = ReadBE(in.data() + 1 + (compressed ? w : 0), w);
    return in.size() >= head + body;
}

} // namespace

// One accepted connection with its outgoing twin to the server. It owns both descriptors, so
// erasing it from Run()'s list is what closes them.
struct DamagingProxy::Pair {
    int client = -1, server = -1;
    unsigned number = 0;
    std::vector<uint8_t> fromServer, toServer;
    struct Segment {
        std::vector<uint8_t> bytes;
        Clock::time_point due;
    };
    // Sent strictly from the front, so a segment that is not yet due also holds back those behind
    // it and the byte order survives a change of delay.
    std::deque<Segment> toClient;
    size_t handshakeLeft = kHandshakeBytes;
    unsigned blocks = 0;
    bool passThrough = false, closeAfterFlush = false, closed = false;
    unsigned delayMs = 0;

    ~Pair()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }
};

DamagingProxy::DamagingProxy()
{
    m_listen = ListenLoopback(m_port);
    // Started only when there is a listener to poll, and last, once the members Run() uses are set
    // up.
    if (m_listen >= 0)
        m_thread = std::thread([this] { Run(); });
}

DamagingProxy::~DamagingProxy()
{
    m_stop.store(true);
    // The thread has to be gone before the listener is closed, since it polls that descriptor
    // until it sees m_stop.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

// Replaces an earlier fault and clears the done flag, so one proxy can do damage several times,
// once for each call.
void DamagingProxy::Arm(const Fault& fault)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_fault = fault;
    m_damaged.store(false);
}

std::vector<std::string> DamagingProxy::Events() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events;
}

void DamagingProxy::Event(const std::string& line)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(line);
}

void DamagingProxy::Run()
{
    std::vector<std::unique_ptr<Pair>> pairs;
    while (!m_stop.load()) {
        std::vector<pollfd> fds;
        // Entry 0 is the listener; the pair at index i has its client at 1 + 2i and its server at
        // 2 + 2i.
        fds.push_back({m_listen, POLLIN, 0});
        const bool frozen = m_frozen.load();
        for (auto& p : pairs) {
            const bool hold = frozen;
            // POLLOUT is asked for only when something may be sent now; asking while a segment
            // waits for its time would make poll return at once, over and over.
            short toClient = !hold && !p->toClient.empty() && p->toClient.front().due <= Clock::now() ? POLLOUT : 0;
            short toServer = !hold && !p->toServer.empty() ? POLLOUT : 0;
            fds.push_back({p->client, short((hold || p->closeAfterFlush ? 0 : POLLIN) | toClient), 0});
            fds.push_back({p->server, short((hold || p->closeAfterFlush ? 0 : POLLIN) | toServer), 0});
        }
        // After a failed poll, by a signal for instance, the revents cannot be used, so the round
        // starts again.
        if (::poll(fds.data(), fds.size(), kPollMs) < 0)
            continue;
        // A connection accepted below has no entry in this poll: it is served from the next one.
        const size_t polled = pairs.size();
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                auto p = std::make_unique<Pair>();
                p->client = c;
                p->number = m_connections.load() + 1;
                m_connections.store(p->number);
                const uint16_t target = m_target.load();
                p->server = target ? ConnectTo(target) : -1;
                NoDelay(c);
                Event("connection " + std::to_string(p->number) + (p->server < 0 ? " refused" : " opened"));
                // With no target or a refused connect the pair is still listed, and the sweep at
                // the end of this round destroys it, closing the client.
                if (p->server < 0)
                    p->closed = true;
                m_blocks.store(0);
                pairs.push_back(std::move(p));
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            Pair& p = *pairs[i];
            if (p.closed)
                continue;
            const short cev = fds[1 + 2 * i].revents, sev = fds[2 + 2 * i].revents;
            if ((cev & POLLIN) && !ForwardClient(p))
                p.closed = true;
            if (!p.closed && (sev & POLLIN) && !ReadServer(p))
                p.closed = true;
            // Read again rather than taken from the copy above, because ReadServer() may just have
            // frozen the proxy; the block that triggered the freeze must not slip out in the same
            // round.
            if (!p.closed && !m_frozen.load()) {
                if (!p.toServer.empty()) {
                    const ssize_t n = ::send(p.server, p.toServer.data(), p.toServer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0)
                        p.toServer.erase(p.toServer.begin(), p.toServer.begin() + n);
                    else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                        p.closed = true;
                }
                if (!p.closed && !FlushToClient(p))
                    p.closed = true;
            }
            if (!p.closed && p.closeAfterFlush && p.toClient.empty()) {
                Event("connection " + std::to_string(p.number) + " cut");
                p.closed = true;
            }
            // A hangup can arrive together with unread bytes. The pair is kept while either side
            // is readable, and recv reports the end later.
            if ((cev | sev) & (POLLERR | POLLHUP | POLLNVAL))
                if (!(cev & POLLIN) && !(sev & POLLIN))
                    p.closed = true;
        }
        // Erased only after the loop, since removing a pair earlier would shift the indices that
        // tie pairs to their poll entries.
        for (auto it = pairs.begin(); it != pairs.end();)
            it = (*it)->closed ? pairs.erase(it) : it + 1;
    }
}

bool DamagingProxy::ForwardClient(Pair& p)
{
    uint8_t buf[kReadBytes];
    const ssize_t n = ::recv(p.client, buf, sizeof buf, MSG_DONTWAIT);
    // Zero bytes means the peer has closed, which ends the pair as an error does; only "nothing to
    // read just now" counts as success.
    if (n <= 0)
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    p.toServer.insert(p.toServer.end(), buf, buf + n);
    return true;
}

bool DamagingProxy::ReadServer(Pair& p)
{
    uint8_t buf[kReadBytes];
    const ssize_t n = ::recv(p.server, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0)
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    p.fromServer.insert(p.fromServer.end(), buf, buf + n);
    ParseBlocks(p);
    return true;
}

// Moves everything complete from fromServer to toClient, and leaves a partial block in place for
// the next read to finish.
void DamagingProxy::ParseBlocks(Pair& p)
{
    const auto due = [&p] { return Clock::now() + std::chrono::milliseconds(p.delayMs); };
    // The handshake may come in pieces: 5 bytes leave 3 to go, and the next read's first 3
    // complete it before block parsing begins.
    if (p.handshakeLeft) {
        const size_t k = std::min(p.handshakeLeft, p.fromServer.size());
        p.toClient.push_back({std::vector<uint8_t>(p.fromServer.begin(), p.fromServer.begin() + k), due()});
        p.fromServer.erase(p.fromServer.begin(), p.fromServer.begin() + k);
        p.handshakeLeft -= k;
    }
    while (!p.fromServer.empty() && !p.closeAfterFlush) {
        bool known = false;
        size_t head = 0, body = 0;
        if (p.passThrough || !BlockSizes(p.fromServer, known, head, body)) {
            if (!p.passThrough && known)
                return; // the rest of the block is on its way
            // Not the block stream: forwarded as it is.
            p.passThrough = true;
            p.toClient.push_back({p.fromServer, due()});
            p.fromServer.clear();
            return;
        }
        std::vector<uint8_t> block(p.fromServer.begin(), p.fromServer.begin() + head + body);
        p.fromServer.erase(p.fromServer.begin(), p.fromServer.begin() + head + body);
        ++p.blocks;
        m_blocks.store(p.blocks);
        Fault f;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            f = m_fault;
        }
        // Strikes once, on the first block at or past the named one, so a fault armed late still
        // finds a target.
        const bool hit = f.damage != Damage::None && !m_damaged.load() && f.connection == p.number && p.blocks >= f.block;
        if (hit) {
            m_damaged.store(true);
            const std::string where = "connection " + std::to_string(p.number) + " block " + std::to_string(p.blocks);
            switch (f.damage) {
            case Damage::Cut:
                // Keeps the header and half the body: head 3 and body 10 leave 8 bytes, while the
                // header still promises 10 of body.
                block.resize(head + body / 2);
                p.closeAfterFlush = true;
                Event(where + ": cut after " + std::to_string(block.size()) + " bytes");
                break;
            case Damage::Oversize: {
                const bool compressed = (block[0] & 0xF0) == kCompressedBlock;
                const unsigned w = block[0] & 0x0F;
                // The header is rebuilt with 4-byte lengths so that the huge value fits. C1 0A 14
                // becomes C4 FF FF FF F0 00 00 00 14: only the first length is changed, and a
                // compressed block keeps its second.
                std::vector<uint8_t> out{uint8_t((block[0] & 0xF0) | 4)};
                PutBE(out, kOversizedLength, 4);
                if (compressed)
                    PutBE(out, ReadBE(block.data() + 1 + w, w), 4);
                out.insert(out.end(), block.begin() + head, block.end());
                block.swap(out);
                Event(where + ": length oversized");
                break;
            }
            case Damage::Flip:
                // An empty body would make the modulo divide by zero. With a body of 10 and seed
                // 13, byte 3 has bit 5 flipped.
                if (body) {
                    const size_t at = head + f.seed % body;
                    block[at] ^= uint8_t(1u << (f.seed % 8));
                    Event(where + ": byte " + std::to_string(at - head) + " flipped");
                }
                break;
            case Damage::Freeze:
                m_frozen.store(true);
                Event(where + ": frozen");
                break;
            case Damage::Delay:
                // Set before the block is queued below, and due() reads it through the reference,
                // so this very block is already held back.
                p.delayMs = f.delayMs;
                Event(where + ": delayed " + std::to_string(f.delayMs) + " ms");
                break;
            case Damage::None:
                break;
            }
        }
        p.toClient.push_back({std::move(block), due()});
    }
}

bool DamagingProxy::FlushToClient(Pair& p)
{
    while (!p.toClient.empty() && p.toClient.front().due <= Clock::now()) {
        std::vector<uint8_t>& bytes = p.toClient.front().bytes;
        const ssize_t n = ::send(p.client, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        bytes.erase(bytes.begin(), bytes.begin() + n);
        // A short send means the socket took no more; the tail stays at the front for a later
        // round.
        if (!bytes.empty())
            return true;
        p.toClient.pop_front();
    }
    return true;
}

} // namespace testkit
