#pragma once
#include "base/thread/Mutex.h"
#include "base/thread/ThreadPool.h"

#include <cstdint>
#include <vector>

class ConnectionBase;

// A pool of network worker threads and the registry of live connections.
class ConnectionManagerBase : public ThreadPool {
public:
    ConnectionManagerBase() = default;
    ~ConnectionManagerBase() override = default;

    // Number of workers (at least 1); call before Start().
    virtual void Init(unsigned int threads);
    virtual bool AddConnection(ConnectionBase* connection) = 0;
    virtual bool RemoveConnection(ConnectionBase* connection) = 0;
    virtual ConnectionBase* CreateConnection() const = 0;
    virtual uint64_t GetSendBytes() const = 0;
    virtual uint64_t GetRecvBytes() const = 0;
    virtual unsigned int GetSleepTimeMean() = 0;

    // RemoveConnection, then delete.
    void DeleteConnection(ConnectionBase* connection);
    size_t GetConnectionCount();
    unsigned int GetThreadNum() const { return m_threadNum; }

protected:
    Mutex m_connMutex;
    unsigned int m_threadNum = 1;
    std::vector<ConnectionBase*> m_connections;
};
