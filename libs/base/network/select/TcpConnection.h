#pragma once
#include "base/network/Connection.h"

#include <atomic>

// A connection whose non-blocking socket is served by a network worker.
class TcpConnection : public ConnectionBase {
public:
    static constexpr unsigned int kRecvCapacity = 262144;
    // Receives per ReadData call; the rest waits for the next turn.
    static constexpr int kMaxReadsPerTurn = 64;

    TcpConnection() : ConnectionBase(kRecvCapacity) {}
    ~TcpConnection() override { Close(); }

    void PushSend() override { m_pushSend = true; }
    bool IsPushSend() const { return m_pushSend; }

    // Worker only, connection lock held. Bytes read, or -1 (peer closed or error).
    int ReadData();
    // Worker only, connection lock held. Bytes written, or -1.
    int WriteData();
    // Worker only: false while the receive ring is full and no session drains it.
    bool WantsRead() const;

private:
    std::atomic<bool> m_pushSend{false};
    bool m_recvStalled = false;
};
