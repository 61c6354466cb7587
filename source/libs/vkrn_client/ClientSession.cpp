/*
 * Connects and closes the network connection under a session, with a replaceable clock and pause.
 * ConnectWithRetries hands the connection to the manager only once it is linked to the session,
 * and CloseConnection goes the other way: flush, unlink, delete.
 */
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
    // One connection object serves all tries. With tries = 3 and no success, afterFailure runs
    // three times, the last time just before the delete.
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

void ClientSession::CloseConnection()
{
    ConnectionBase* c = m_connection;
    if (!c)
        return;
    // Real time, not the session's clock: tests freeze that one.
    uint32_t start = OS::GetTimeMS();
    // Unsigned subtraction keeps the elapsed time right when the counter wraps: from 0xFFFFFFF0 to
    // 0x10 gives 32 ms.
    while (c->IsOpen() && c->IsPeerHandshakeReceived() && c->HasPendingSend() &&
           OS::GetTimeMS() - start < kFlushBoundMs) {
        c->PushSend();
        OS::SleepMS(2);
    }
    c->SetSession(nullptr);
    SetConnection(nullptr);
    // A connection held by a manager must be deleted through it, not directly.
    if (ConnectionManagerBase* m = c->GetManager())
        m->DeleteConnection(c);
    else
        delete c;
}

} // namespace vkrn
