#include "vkrn_client/ClientSession.h"

#include "vkrn_client/ClientSettings.h"

#include "base/network/select/ConnectionManager.h"
#include "base/thread/OS.h"

namespace vkrn {

uint32_t ClientSession::Now() const { return m_clock ? m_clock() : OS::GetTimeMS(); }

void ClientSession::Sleep(unsigned ms)
{
    if (m_sleeper)
        m_sleeper(ms);
    else
        OS::SleepMS(ms);
}

bool ClientSession::ConnectWithRetries(const std::string& host, uint16_t port, int tries,
                                       CONNECTION_COMPRESS_TYPE send, CONNECTION_COMPRESS_TYPE recv,
                                       const std::function<void()>& afterFailure)
{
    ConnectionManager* manager = GetConnectionManager();
    ConnectionBase* c = manager->CreateConnection();
    for (int failures = 0;;) {
        if (c->Connect2Server(host.c_str(), port, send, recv) == 0)
            break;
        afterFailure();
        if (++failures >= tries) {
            delete c;
            return false;
        }
    }
    SetConnection(c);
    c->SetSession(this);
    SetState(STATE_CONNECTED);
    manager->AddConnection(c);
    return true;
}

} // namespace vkrn
