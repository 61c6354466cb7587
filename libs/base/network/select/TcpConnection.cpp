#include "base/network/select/TcpConnection.h"

#include "base/network/SocketOps.h"
#include "base/network/select/ConnnectionWorkingThread.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <algorithm>

void TcpConnection::PushSend()
{
    // Only the first push since the worker last took the buffer may wake it: the worker clears the
    // flag before it takes the data, so a later push sets it (and wakes it) again. A burst reads
    // the set flag without writing its line; a worker busy serving is not woken at all.
    if (m_pushSend.load(std::memory_order_relaxed) || m_pushSend.exchange(true, std::memory_order_seq_cst))
        return;
    ScopedLock<Mutex> guard(m_workerGuard);
    if (m_worker)
        m_worker->WakeForSend();
}

void TcpConnection::SetWorker(ConnnectionWorkingThread* worker)
{
    ScopedLock<Mutex> guard(m_workerGuard);
    m_worker = worker;
}

int TcpConnection::ReadData()
{
    int total = 0;
    // A peer that sends faster than we decode must not hold the worker.
    for (int reads = 0; reads < kMaxReadsPerTurn && IsOpen(); ++reads) {
        if (RecvBuffer* rb = _recv_buf_ex)
            rb->Realign();
        unsigned int room = 0;
        char* p = GetWriteBuffer(room);
        if (room == 0) {
            if (!m_recvStalled)
                LOG_W("TcpConnection::_TryRecvEx(): no free buffer for [%s:%d]", m_host.c_str(), m_port);
            OnRead();
            p = GetWriteBuffer(room);
            // Nobody drains the ring (no session yet): leave the bytes in the socket for now.
            m_recvStalled = room == 0;
            if (room == 0 || !IsOpen())
                break;
        }
        room = std::min(room, kMaxRecvChunk);
        long r = net::Recv(m_fd, p, room, 0);
        if (r == 0)
            return -1;
        if (r == -2) {
            LOG_D("TcpConnection::TryRecvEx(): got EWOULDBLOCK form [%s:%d]", m_host.c_str(), m_port);
            break;
        }
        if (r < 0) {
            LOG_W("TcpConnection::_TryRecvEx(): call recv() failed [%s:%d]", m_host.c_str(), m_port);
            return -1;
        }
        ReportWritenSize(static_cast<unsigned int>(r));
        OnRead();
        total += static_cast<int>(r);
        if (static_cast<unsigned int>(r) < room)
            break;
    }
    m_bytesRecv += static_cast<uint32_t>(total);
    return total;
}

bool TcpConnection::WantsRead() const
{
    // A full ring that nobody drains: wait for a session instead of polling it.
    return !(m_recvStalled && GetSession() == nullptr);
}

int TcpConnection::WriteData()
{
    m_pushSend = false;
    int total = 0;
    while (IsOpen()) {
        SendBuffer* sb = _send_buf_ex;
        if (!sb)
            break;
        const unsigned char* data = nullptr;
        unsigned long n = 0;
        unsigned long headSize = 0;
        bool head = false;
        if (!m_headSent) {
            const unsigned char* h = GetConnectionHeadBuffer(headSize);
            if (!h || headSize == 0)
                break;
            uint32_t done = m_bytesSent;
            if (done >= headSize) {
                m_headSent = true;
                continue;
            }
            data = h + done;
            n = headSize - done;
            head = true;
        } else if (m_peerHead) {
            data = sb->GetData(n);
            if (!data || n == 0)
                break;
        } else {
            break;
        }
        long r = net::Send(m_fd, reinterpret_cast<const char*>(data), n, 0);
        if (r == -2) {
            LOG_W("TcpConnection::TrySendEx(): got EWOULDBLOCK form [%s:%d]", m_host.c_str(), m_port);
            m_pushSend = true; // what is left goes on the next turn
            break;
        }
        if (r < 0) {
            LOG_W("TcpConnection::TrySendEx(): call send() failed [%s:%d]", m_host.c_str(), m_port);
            return -1;
        }
        if (r > 0) {
            m_lastSendTime = OS::GetTimeMSCoarse();
            if (!head)
                sb->RemoveData(static_cast<unsigned long>(r));
            ++m_sendCount;
            m_bytesSent += static_cast<uint32_t>(r);
            total += static_cast<int>(r);
            if (head && m_bytesSent >= headSize)
                m_headSent = true;
        }
        if (static_cast<unsigned long>(r) < n) {
            m_pushSend = true;
            break;
        }
        // Whatever was queued after the current block was taken has set the push flag again and
        // goes on the next turn, in one piece with what follows it, not a send per packet.
        // The block finished here may have been taken on an earlier turn: packets queued since
        // then found the flag still set and did not set it again, so they need it set here.
        if (!head && sb->SendingTookCurrent()) {
            if (!sb->IsEmpty())
                m_pushSend = true;
            break;
        }
    }
    return total;
}
