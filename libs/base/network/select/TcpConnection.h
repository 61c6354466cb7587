#pragma once
#include "base/network/Connection.h"
#include "base/thread/Mutex.h"

#include <atomic>

// A connection whose non-blocking socket is served by a network worker.
class ConnnectionWorkingThread;

class TcpConnection : public ConnectionBase {
public:
    static constexpr unsigned int kRecvCapacity = 262144;
    // Receives per ReadData call; the rest waits for the next turn.
    static constexpr int kMaxReadsPerTurn = 64;
    // Bytes offered to one receive: with the ring realigned before each, a burst is read through
    // the same warm 64 KiB instead of the whole ring.
    static constexpr unsigned int kMaxRecvChunk = 65536;

    TcpConnection() : ConnectionBase(kRecvCapacity) {}
    // A worker may still be serving the connection: its Close runs under the connection's lock, so
    // taking the lock once waits for it to finish before the members go.
    ~TcpConnection() override
    {
        Close();
        GetLock().WriteLock();
        GetLock().WriteUnlock();
    }

    // Marks output waiting and wakes the worker that serves the connection.
    void PushSend() override;
    // The worker that serves the connection, or null (set by the worker).
    void SetWorker(ConnnectionWorkingThread* worker);
    bool IsPushSend() const { return m_pushSend.load(std::memory_order_seq_cst); }

    // Worker only, connection lock held. Bytes read, or -1 (peer closed or error).
    int ReadData();
    // Worker only, connection lock held. Bytes written, or -1.
    int WriteData();
    // Worker only: false while the receive ring is full and no session drains it.
    bool WantsRead() const;

private:
    std::atomic<bool> m_pushSend{false};
    // Guards the worker pointer against the worker going while a sender wakes it.
    Mutex m_workerGuard;
    ConnnectionWorkingThread* m_worker = nullptr;
    bool m_recvStalled = false;
};
