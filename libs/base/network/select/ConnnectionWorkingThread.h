#pragma once
#include "base/network/select/WakeUpEvent.h"
#include "base/thread/Mutex.h"
#include "base/thread/Thread.h"
#include "base/thread/ThreadSafeQueue.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>

class TcpConnection;

// Polls the sockets of its connections and its wake-up event, and runs their
// reads and writes. A queued packet and an added or removed connection wake it
// at once; the 100 ms time-out only bounds an idle poll. Other threads reach it
// only through its queue, Wake and RemoveConnection.
class ConnnectionWorkingThread : public Thread {
public:
    static constexpr int kPollTimeoutMs = 100;

    ConnnectionWorkingThread() = default;
    const char* GetThreadName() override { return "ConnnectionWorkingThread"; }
    ~ConnnectionWorkingThread() override;

    // Hands a connection over; it is served from the next turn.
    void AddConnection(TcpConnection* connection);
    // True when this worker held the connection (it is no longer served).
    bool RemoveConnection(TcpConnection* connection);
    // Connections served plus those waiting.
    size_t GetLoad();
    // Ends the current poll (any thread).
    void Wake() { m_wake.Signal(); }
    // For a sender that has just set a connection's push flag: wakes the worker only when it may
    // be asleep in a poll built before the flag was set. A worker that is serving reads the flag
    // when it builds its next poll, which then returns at once; the flag is set before this is
    // called and the worker marks itself polling before it reads the flags, so one of the two
    // always sees the other.
    void WakeForSend()
    {
        if (m_polling.load(std::memory_order_seq_cst))
            Wake();
    }

    uint64_t GetSendBytes() const { return m_sendBytes; }
    uint64_t GetRecvBytes() const { return m_recvBytes; }
    uint64_t GetTurns() const { return m_turns; }

    const uint32_t TIME_SLICE_MS = 200;

protected:
    int _Prepare() override { return 0; }
    int _Kernel() override;
    int _Finish() override;

private:
    int _Update();
    void _Check();
    // One poll and the service of its events under the mutex; 0 when poll failed.
    int ServeTurn();
    void Serve(TcpConnection* c, short revents);

    WakeUpEvent m_wake;
    Mutex m_mutex;
    std::map<int, TcpConnection*> m_connections;
    ThreadSafeQueue<TcpConnection*, std::deque<TcpConnection*>> m_pending;
    // Connections handed over and neither removed nor dropped: served or still waiting.
    std::atomic<size_t> m_load{0};
    // Threads waiting in RemoveConnection for the mutex.
    std::atomic<int> m_removers{0};
    // Set from before the poll's flags are read until the poll returns.
    std::atomic<bool> m_polling{false};
    std::atomic<uint64_t> m_turns{0};
    std::atomic<uint64_t> m_slowTurns{0};
    std::atomic<uint64_t> m_sendBytes{0};
    std::atomic<uint64_t> m_recvBytes{0};
};
