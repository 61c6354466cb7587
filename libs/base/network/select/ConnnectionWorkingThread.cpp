#include "base/network/select/ConnnectionWorkingThread.h"

#include "base/network/NetExceptions.h"
#include "base/network/select/TcpConnection.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <vector>

ConnnectionWorkingThread::~ConnnectionWorkingThread() { Stop(); }

void ConnnectionWorkingThread::AddConnection(TcpConnection* connection)
{
    connection->SetWorker(this);
    // Counted before it is queued, so the manager never sees a hand-over in flight as free room.
    ++m_load;
    m_pending.Enqueue(connection);
    Wake();
}

bool ConnnectionWorkingThread::RemoveConnection(TcpConnection* connection)
{
    // The poll holds the mutex: end it first, and have the worker stand back until this thread
    // holds the mutex; else the worker takes it again for its next poll, turn after turn, and the
    // caller waits out whole polls (seen: half a second for a lobby session's stop).
    ++m_removers;
    Wake();
    ScopedLock<Mutex> guard(m_mutex);
    --m_removers;
    // Only the worker that held the connection reports it, so that with several
    // workers the one serving it is always reached.
    bool held = m_pending.FindAndDequeue(connection);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->second == connection) {
            it = m_connections.erase(it);
            held = true;
        } else {
            ++it;
        }
    }
    if (held) {
        connection->SetWorker(nullptr);
        --m_load;
    }
    return held;
}

size_t ConnnectionWorkingThread::GetLoad() { return m_load; }

int ConnnectionWorkingThread::_Kernel()
{
    while (m_removers.load() > 0)
        std::this_thread::yield();
    auto start = std::chrono::steady_clock::now();
    int r = _Update();
    _Check();
    if (r == 1) {
        ++m_turns;
        auto ms = static_cast<unsigned long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (ms > TIME_SLICE_MS) {
            ++m_slowTurns;
            LOG_N("!!!ConnnectionWorkingThread::_Kernel():  expend_ms[%lu] exceed TIME_SLICE_MS[%lu]\n", ms,
                  static_cast<unsigned long>(TIME_SLICE_MS));
        }
    }
    return 0;
}

void ConnnectionWorkingThread::_Check()
{
    ScopedLock<Mutex> guard(m_mutex);
    TcpConnection* c = nullptr;
    while (m_pending.Dequeue(c) == 0) {
        if (c->GetSockfd() >= 0)
            m_connections[c->GetSockfd()] = c;
        else
            --m_load;
    }
}

int ConnnectionWorkingThread::_Finish()
{
    ScopedLock<Mutex> guard(m_mutex);
    // Connections that outlive the worker must not wake it any more.
    for (auto& [fd, c] : m_connections)
        c->SetWorker(nullptr);
    TcpConnection* waiting = nullptr;
    while (m_pending.Dequeue(waiting) == 0)
        waiting->SetWorker(nullptr);
    m_connections.clear();
    m_load = 0;
    return 0;
}

void ConnnectionWorkingThread::Serve(TcpConnection* c, short revents)
{
    if (revents & POLLIN) {
        int n = c->ReadData();
        if (n < 0) {
            LOG_W("ConnnectionWorkingThread::Update(): poll, recv_cnt(%d) < 0, [%s:%d]", n, c->GetHost().c_str(),
                  c->GetPort());
            c->Close();
            return;
        }
        m_recvBytes += static_cast<uint64_t>(n);
    }
    if (revents & POLLNVAL) {
        LOG_E("ConnnectionWorkingThread::Update(): poll, fd is not open, [%s:%d]", c->GetHost().c_str(), c->GetPort());
        c->Close();
        return;
    }
    if (revents & (POLLERR | POLLHUP)) {
        // The peer reset or hung up: the same loss as an end of stream read above, whichever of
        // the two a poll happens to report first.
        LOG_W("ConnnectionWorkingThread::Update(): poll, fd is in err_set, [%s:%d], errno:[%d]", c->GetHost().c_str(),
              c->GetPort(), errno);
        c->Close();
        return;
    }
    if ((revents & POLLOUT) && c->IsOpen()) {
        int n = c->WriteData();
        if (n < 0) {
            LOG_W("ConnnectionWorkingThread::Update(): poll, send_cnt(%d) < 0, [%s:%d]", n, c->GetHost().c_str(),
                  c->GetPort());
            c->Close();
            return;
        }
        m_sendBytes += static_cast<uint64_t>(n);
    }
}

int ConnnectionWorkingThread::_Update()
{
    bool idle;
    {
        ScopedLock<Mutex> guard(m_mutex);
        idle = m_connections.empty();
    }
    if (idle) {
        pollfd wake{m_wake.Fd(), POLLIN, 0};
        m_polling.store(true, std::memory_order_seq_cst);
        if (::poll(&wake, 1, kPollTimeoutMs) > 0)
            m_wake.Drain();
        m_polling.store(false, std::memory_order_relaxed);
        return 0;
    }
    return ServeTurn();
}

int ConnnectionWorkingThread::ServeTurn()
{
    ScopedLock<Mutex> guard(m_mutex);
    std::vector<pollfd> fds;
    fds.reserve(m_connections.size() + 1);
    fds.push_back(pollfd{m_wake.Fd(), POLLIN, 0});
    // Before the push flags are read: a sender that sets one from here on wakes the poll.
    m_polling.store(true, std::memory_order_seq_cst);
    for (auto& [fd, c] : m_connections) {
        short ev = c->WantsRead() ? POLLIN : 0;
        if (c->IsPushSend())
            ev |= POLLOUT;
        fds.push_back(pollfd{fd, ev, 0});
    }
    int r = ::poll(fds.data(), fds.size(), kPollTimeoutMs);
    m_polling.store(false, std::memory_order_relaxed);
    if (r < 0) {
        if (errno != EINTR)
            LOG_E("ConnnectionWorkingThread::Update() poll fail, errno=%d", errno);
        return 0;
    }
    if (r == 0)
        return 1;
    if (fds[0].revents != 0)
        m_wake.Drain();
    for (size_t i = 1; i < fds.size(); ++i) {
        const pollfd& p = fds[i];
        if (p.revents == 0)
            continue;
        auto it = m_connections.find(p.fd);
        if (it == m_connections.end())
            continue;
        TcpConnection* c = it->second;
        if (!c->IsOpen() || !c->GetLock().TryWriteLock())
            continue;
        try {
            Serve(c, p.revents);
        } catch (const RcvDataException&) {
            LOG_W("ConnnectionWorkingThread::_Update(), poll, error data rcv from [%s:%d], closed.",
                  c->GetHost().c_str(), c->GetPort());
            c->Close();
        } catch (const GException&) {
            LOG_W("ConnnectionWorkingThread::_Update(), GException.");
            c->Close();
        } catch (...) {
            LOG_W("ConnnectionWorkingThread::_Update(), unknown exception.");
            c->Close();
        }
        c->GetLock().WriteUnlock();
    }
    return 1;
}
