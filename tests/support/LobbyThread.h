#pragma once
// The fake lobby on a thread of its own, for tests that drive a whole client: it serves the login,
// then hands the client's packets to `seen` until `seen` returns false, the test stops it or the
// client is quiet for 3 s. It stops on destruction, so a failed assertion never leaves the thread
// running.
#include "support/FakeLobby.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace testkit {

class LobbyThread {
public:
    using Seen = std::function<bool(const wire::Packet&)>;

    LobbyThread(FakeLobby& lobby, Seen seen, LoginScript login = {})
        : m_thread([this, &lobby, seen = std::move(seen), login]() mutable { Serve(lobby, seen, login); })
    {
    }
    ~LobbyThread() { Stop(); }
    LobbyThread(const LobbyThread&) = delete;
    LobbyThread& operator=(const LobbyThread&) = delete;

    bool LoggedIn() const { return m_loggedIn; }
    void Stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Serve(FakeLobby& lobby, const Seen& seen, LoginScript& login)
    {
        if (!lobby.Accept() || !lobby.ServeLogin(login))
            return;
        m_loggedIn = true;
        wire::Packet p;
        while (!m_done && lobby.Next(p, 3000))
            if (!seen(p))
                return;
    }

    std::atomic<bool> m_loggedIn{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace testkit
