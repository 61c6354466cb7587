/*
 * Spreads TCP connections over worker threads that poll them. _Prepare makes the workers,
 * AddConnection lists a connection and hands it to the least loaded one, and RemoveConnection
 * takes it back from its worker and then from the list. m_connMutex guards the list but not
 * m_workers, so the workers must be in place before the first connection is added.
 */
#include "base/network/select/ConnectionManager.h"
#include "base/utils/Fatal.h"

#include "base/network/select/ConnnectionWorkingThread.h"
#include "base/network/select/TcpConnection.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
void Check(bool ok, const char* what)
{
    REEF_CHECK(ok, "%s", what);
}
} // namespace

// Connections still listed are not deleted, only told that they have no manager, so they may
// outlive it.
ConnectionManager::~ConnectionManager()
{
    if (!m_workers.empty())
        Stop();
    ScopedLock<Mutex> guard(m_connMutex);
    for (ConnectionBase* c : m_connections)
        c->SetManager(nullptr);
    m_connections.clear();
}

int ConnectionManager::_Prepare()
{
    // A repeated call keeps the workers already made.
    if (!m_workers.empty())
        return 0;
    for (unsigned int i = 0; i < m_threadNum; ++i) {
        auto* w = new ConnnectionWorkingThread();
        m_workers.push_back(w);
        AddThread(w);
    }
    return 0;
}

int ConnectionManager::_Finish()
{
    LOG_N("--- ConnectionManager::_Finish(): OK\n");
    // Only the pointers are dropped here. The empty vector lets the destructor skip Stop and a
    // later _Prepare build a new set.
    m_workers.clear();
    return ConnectionManagerBase::_Finish();
}

ConnnectionWorkingThread* ConnectionManager::GetWorker(size_t i) const
{
    return i < m_workers.size() ? m_workers[i] : nullptr;
}

ConnectionBase* ConnectionManager::CreateConnection() const { return new TcpConnection(); }

bool ConnectionManager::AddConnection(ConnectionBase* connection)
{
    Check(connection != nullptr, "tcpConnection");
    // The workers serve TcpConnection only, so any other kind of connection fails the check below.
    auto* tcp = dynamic_cast<TcpConnection*>(connection);
    Check(tcp != nullptr, "tcpConnection");
    size_t count;
    {
        ScopedLock<Mutex> guard(m_connMutex);
        m_connections.push_back(connection);
        count = m_connections.size();
    }
    // Set before the hand-over, because the worker may serve the connection as soon as it is
    // queued.
    connection->SetManager(this);
    ConnnectionWorkingThread* light_load_worker = nullptr;
    size_t best = 0;
    for (ConnnectionWorkingThread* w : m_workers) {
        size_t load = w->GetLoad();
        // The strict comparison keeps the first of equals: loads 3, 1, 1 pick the second worker.
        if (!light_load_worker || load < best) {
            light_load_worker = w;
            best = load;
        }
    }
    Check(light_load_worker != nullptr, "light_load_worker != __null");
    light_load_worker->AddConnection(tcp);
    LOG_N("Add connection TCP [%d] [%s:%u]", static_cast<int>(count), connection->GetHost().c_str(),
          static_cast<unsigned>(connection->GetPort()));
    return true;
}

bool ConnectionManager::RemoveConnection(ConnectionBase* connection)
{
    Check(connection != nullptr, "tcpConnection");
    if (auto* tcp = dynamic_cast<TcpConnection*>(connection)) {
        for (ConnnectionWorkingThread* w : m_workers) {
            // Returns true only from the worker that held the connection, so the search can end
            // there.
            if (w->RemoveConnection(tcp)) {
                LOG_N("Remove connection [%d] [%s:%u]", static_cast<int>(GetConnectionCount()),
                      connection->GetHost().c_str(), static_cast<unsigned>(connection->GetPort()));
                break;
            }
        }
    }
    bool found = false;
    {
        ScopedLock<Mutex> guard(m_connMutex);
        auto it = std::find(m_connections.begin(), m_connections.end(), connection);
        if (it != m_connections.end()) {
            m_connections.erase(it);
            found = true;
        }
    }
    // A connection that was not listed keeps its manager pointer, and the caller gets false.
    if (found)
        connection->SetManager(nullptr);
    return found;
}

// Sums the current workers only, so the total is 0 once _Finish has emptied the vector.
uint64_t ConnectionManager::GetSendBytes() const
{
    uint64_t n = 0;
    for (ConnnectionWorkingThread* w : m_workers)
        n += w->GetSendBytes();
    return n;
}

uint64_t ConnectionManager::GetRecvBytes() const
{
    uint64_t n = 0;
    for (ConnnectionWorkingThread* w : m_workers)
        n += w->GetRecvBytes();
    return n;
}
