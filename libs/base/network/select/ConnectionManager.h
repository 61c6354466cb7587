#pragma once
#include "base/network/ConnectionManagerBase.h"

#include <vector>

class ConnnectionWorkingThread;

// The manager of plain TCP connections. The platform client keeps one
// process-wide (Singleton<ConnectionManager>::newInstance()).
class ConnectionManager : public ConnectionManagerBase {
public:
    ConnectionManager() = default;
    ~ConnectionManager() override;

    bool AddConnection(ConnectionBase* connection) override;
    bool RemoveConnection(ConnectionBase* connection) override;
    ConnectionBase* CreateConnection() const override;
    uint64_t GetSendBytes() const override;
    uint64_t GetRecvBytes() const override;
    unsigned int GetSleepTimeMean() override { return 0; }

    // The worker at index i (for tests and statistics), or null.
    ConnnectionWorkingThread* GetWorker(size_t i) const;

protected:
    int _Prepare() override;
    int _Finish() override;

    std::vector<ConnnectionWorkingThread*> m_workers;
};
