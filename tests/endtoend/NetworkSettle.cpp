#include "NetworkSettle.h"

#include "base/http/curl/HttpClientService.h"
#include "base/network/select/ConnectionManager.h"
#include "base/network/select/ConnnectionWorkingThread.h"
#include "base/thread/Singleton.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace testkit {

namespace {

using SettleClock = std::chrono::steady_clock;

// Longer than any stall of a loaded machine; a wait that runs out says why and stops pacing.
constexpr auto kBound = std::chrono::seconds(3);

void Breathe()
{
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Each network worker of the client that serves a connection has finished a turn begun after
// this call: what was queued is written, what had arrived is read and handed on.
bool WorkersTurned(SettleClock::time_point end)
{
    ConnectionManager* manager = Singleton<ConnectionManager>::s_instance.load();
    for (size_t i = 0; manager && manager->GetWorker(i); ++i) {
        ConnnectionWorkingThread* worker = manager->GetWorker(i);
        // An idle worker counts no turns.
        if (worker->GetLoad() == 0)
            continue;
        // The turn under way may have begun before this call.
        const uint64_t from = worker->GetTurns();
        while (worker->GetTurns() < from + 2) {
            if (SettleClock::now() >= end)
                return false;
            worker->Wake();
            Breathe();
        }
    }
    return true;
}

// None of this process's TCP sockets holds bytes unread (`unread`) or bytes the peer's side has
// not taken in (otherwise).
bool SocketsClear(bool unread)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return true;
    bool clear = true;
    while (dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == ::dirfd(dir))
            continue;
        int type = 0, domain = 0;
        socklen_t size = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM)
            continue;
        size = sizeof domain;
        if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || (domain != AF_INET && domain != AF_INET6))
            continue;
        int bytes = 0;
        if (::ioctl(fd, unread ? FIONREAD : SIOCOUTQ, &bytes) == 0 && bytes > 0) {
            clear = false;
            break;
        }
    }
    ::closedir(dir);
    return clear;
}

// The workers' turns until the sockets are clear, or false at `end`.
bool SettleSockets(bool unread, SettleClock::time_point end)
{
    while (WorkersTurned(end)) {
        if (SocketsClear(unread))
            return true;
        Breathe();
    }
    return false;
}

// Every web request the client made has its reply handed to its handler (the local server
// answers them at once), or false at `end`.
bool WebRepliesIn(SettleClock::time_point end)
{
    HttpClientService* http = Singleton<HttpClientService>::s_instance.load();
    while (http && http->GetPendingCount() > 0) {
        if (SettleClock::now() >= end)
            return false;
        Breathe();
    }
    return true;
}

} // namespace

NetworkSettle::NetworkSettle(std::string report, std::function<bool()> serverAnswers)
    : m_report(std::move(report)), m_serverAnswers(std::move(serverAnswers))
{
}

void NetworkSettle::BeforeTime(uint64_t frame)
{
    if (!m_on)
        return;
    const auto end = SettleClock::now() + kBound;
    if (!SettleSockets(false, end)) {
        GiveUp(frame, "the client's output did not reach the server");
        return;
    }
    if (!m_serverAnswers())
        return;
    if (!WebRepliesIn(end)) {
        GiveUp(frame, "the client's web requests were not answered");
        return;
    }
    // The step that noted `from` may have begun before the output arrived; the one after the
    // next began later, and it settled only having read all of it.
    const uint64_t from = Reported().steps;
    while (Reported().steps < from + 2) {
        if (SettleClock::now() >= end) {
            GiveUp(frame, "the server did not answer the client");
            return;
        }
        Breathe();
    }
}

void NetworkSettle::AfterTime(uint64_t frame, uint64_t ms)
{
    if (!m_on)
        return;
    const auto end = SettleClock::now() + kBound;
    if (m_serverAnswers())
        while (Reported().ms < ms) {
            if (SettleClock::now() >= end) {
                GiveUp(frame, "the server did not catch up with the run's time");
                return;
            }
            Breathe();
        }
    if (!SettleSockets(true, end))
        GiveUp(frame, "the client did not read what the server sent");
}

NetworkSettle::Report NetworkSettle::Reported() const
{
    Report report;
    const int fd = ::open(m_report.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return report;
    // The server writes while this reads: two reads that agree are one report.
    uint8_t bytes[16] = {}, again[16] = {};
    if (::pread(fd, bytes, sizeof bytes, 0) == ssize_t(sizeof bytes) &&
        ::pread(fd, again, sizeof again, 0) == ssize_t(sizeof again) && std::memcmp(bytes, again, 16) == 0)
        for (int i = 7; i >= 0; --i) {
            report.ms = report.ms << 8 | bytes[i];
            report.steps = report.steps << 8 | bytes[8 + i];
        }
    ::close(fd);
    return report;
}

void NetworkSettle::GiveUp(uint64_t frame, const char* what)
{
    std::printf("network settle: %s within %lld s after frame %llu; the run goes on unpaced\n", what,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kBound).count()),
                static_cast<unsigned long long>(frame));
    m_on = false;
}

} // namespace testkit
