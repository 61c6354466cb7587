#include "QuietNetwork.h"

#include "Game/Network/CGameSession.h"
#include "base/http/curl/HttpClientService.h"
#include "base/network/Connection.h"
#include "base/network/Session.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/LobbySession.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;

// Nothing moved for this long: the replies to what was sent have come. The local server answers
// at once, so this only covers the scheduling of its process and of the client's threads.
constexpr auto kQuietFor = std::chrono::milliseconds(25);
// The whole wait's bound: a server that never logs what it was sent.
constexpr auto kMostWait = std::chrono::milliseconds(3000);

void ReadConnection(const net::Session* session, uint32_t& sent, uint32_t& recv, bool& pending)
{
    ConnectionBase* c = session ? session->GetConnection() : nullptr;
    if (!c)
        return;
    sent = c->GetBytesSent();
    recv = c->GetBytesRecv();
    pending = pending || c->HasPendingSend();
}

} // namespace

QuietNetwork::Counters QuietNetwork::Read() const
{
    Counters now;
    if (CGameSession* session = CGameSession::s_instance.get()) {
        ReadConnection(session->m_client.GetLobbySession(), now.lobbySent, now.lobbyRecv, now.pendingSend);
        ReadConnection(session->m_client.GetGameServerSession(), now.gameSent, now.gameRecv, now.pendingSend);
    }
    if (HttpClientService* http = HttpClientService::s_instance.get())
        now.httpPending = http->GetPendingCount();
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(m_run.ServerLogPath(), error);
    now.serverLog = error ? 0 : size;
    return now;
}

bool QuietNetwork::Wait(std::chrono::milliseconds secondLook)
{
    Counters now = Read();
    if (now == m_last && !now.Busy()) {
        std::this_thread::sleep_for(secondLook);
        now = Read();
        if (now == m_last && !now.Busy())
            return true;
    }
    // Bytes sent are a request the server logs as it reads it: the quiet counts from its line.
    const bool sent = now.lobbySent != m_last.lobbySent || now.gameSent != m_last.gameSent || now.pendingSend;
    const auto start = Clock::now();
    auto quietFrom = start;
    bool ok = true;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const Counters later = Read();
        if (!(later == now)) {
            now = later;
            quietFrom = Clock::now();
        }
        const bool logged = !sent || now.serverLog != m_last.serverLog;
        if (logged && !now.Busy() && Clock::now() - quietFrom >= kQuietFor)
            break;
        if (Clock::now() - start >= kMostWait) {
            ok = false;
            break;
        }
    }
    m_last = now;
    return ok;
}

} // namespace testkit
