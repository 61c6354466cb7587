#pragma once
#include "base/network/Connection.h"
#include "base/network/Session.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vkrn {

// What the lobby and game-server sessions share: a clock and a pause that tests can replace, and the
// connect that retries a few times before giving up.
class ClientSession : public net::Session {
public:
    // Tests put their own clock and pause in place (null: OS::GetTimeMS / OS::SleepMS).
    void SetClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }
    void SetSleeper(std::function<void(unsigned ms)> sleeper) { m_sleeper = std::move(sleeper); }

protected:
    uint32_t Now() const;
    void Sleep(unsigned ms);
    // Tries a new connection to host:port up to `tries` times (at least once), calling afterFailure
    // (the log line and the pause) after each failed try. On success the connection is this session's,
    // connected and handed to the connection manager; on failure it is deleted.
    bool ConnectWithRetries(const std::string& host, uint16_t port, int tries, CONNECTION_COMPRESS_TYPE send,
                            CONNECTION_COMPRESS_TYPE recv, const std::function<void()>& afterFailure);
    // Gives queued output (a logout) up to kFlushBoundMs to go out, then detaches the connection
    // (so no close is reported for it) and deletes it.
    void CloseConnection();
    static constexpr unsigned kFlushBoundMs = 500;

    std::function<uint32_t()> m_clock;
    std::function<void(unsigned)> m_sleeper;
};

} // namespace vkrn
