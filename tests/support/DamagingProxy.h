#pragma once
// A TCP proxy on 127.0.0.1 that stands between the client and a server of the platform stream
// and damages what the server sends, the faults a bad network or a bad server gives: a block
// cut short and the connection closed, a block length far over any bound, a flipped byte, the
// stream frozen (nothing forwarded either way, the connection kept) or held back a while.
// After the 8-byte handshake the server's side is read as the stream's blocks (a header byte,
// big-endian lengths, the body), so the damage lands on the block the test names. One thread
// of its own; every wait is bounded and the destructor stops it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

class DamagingProxy {
public:
    enum class Damage {
        None,     // forwards everything
        Cut,      // forwards the first part of the block, then closes both sides
        Oversize, // rewrites the block's length to one over any reader's bound
        Flip,     // flips one byte (chosen by the seed) of the block's body
        Freeze,   // from the block on, forwards nothing either way until Thaw()
        Delay,    // holds the block and every later one back by delayMs
    };
    struct Fault {
        Damage damage = Damage::None;
        // The connection (1 = the first accepted) and its server block (1 = the first after the
        // handshake; a block already passed: the next one) that are damaged.
        unsigned connection = 1;
        unsigned block = 1;
        uint32_t seed = 1;
        unsigned delayMs = 0;
    };

    DamagingProxy();
    ~DamagingProxy();
    DamagingProxy(const DamagingProxy&) = delete;
    DamagingProxy& operator=(const DamagingProxy&) = delete;

    // The listening port (0 when it could not listen).
    uint16_t Port() const { return m_port; }
    // Where each accepted connection is forwarded (127.0.0.1:port); before it is set, a
    // connection is closed at once.
    void SetTarget(uint16_t port) { m_target.store(port); }
    void Arm(const Fault& fault);
    // Ends a freeze: what was held goes on.
    void Thaw() { m_frozen.store(false); }
    // Whether the armed damage has been done.
    bool Damaged() const { return m_damaged.load(); }
    unsigned Connections() const { return m_connections.load(); }
    // Server blocks seen on the connection in hand.
    unsigned BlocksSeen() const { return m_blocks.load(); }
    // What the proxy did, one line per event (connections, the damage).
    std::vector<std::string> Events() const;

private:
    struct Pair;
    void Run();
    void Serve(Pair& pair);
    bool ForwardClient(Pair& pair);
    bool ReadServer(Pair& pair);
    void ParseBlocks(Pair& pair);
    bool FlushToClient(Pair& pair);
    void Event(const std::string& line);

    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<uint16_t> m_target{0};
    std::atomic<bool> m_stop{false}, m_frozen{false}, m_damaged{false};
    std::atomic<unsigned> m_connections{0}, m_blocks{0};
    mutable std::mutex m_lock;
    Fault m_fault;
    std::vector<std::string> m_events;
    std::thread m_thread;
};

} // namespace testkit
