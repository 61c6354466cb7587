/*
 * Turns a millisecond count kept in a file into the run's time, counted from the moment the
 * RunClock was built. While following the file, RunClock::Now reads it through ClockFile on each
 * call, lets the wall clock carry the time on when that fails, and never returns less than before.
 * ClockReport goes the other way, storing a time and a step number in a file.
 */
#include "RunClock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace localserver {

namespace {

// Thirty years: more is a damaged file, and would overflow the clock's time points.
constexpr uint64_t kMostMs = 1000000000000ull;

} // namespace

ClockFile::~ClockFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ClockFile::Read(uint64_t& ms, std::string& why)
{
    // A failed open is tried again on the next call; once open, the descriptor is kept, so the
    // count must be rewritten in place.
    if (m_fd < 0)
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The writer stores the count while this reads it: two reads that agree are one value.
    uint8_t bytes[8], again[8];
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t n = ::pread(m_fd, bytes, sizeof bytes, 0);
        if (n != ssize_t(sizeof bytes)) {
            why = n < 0 ? std::string(std::strerror(errno)) : "holds " + std::to_string(n) + " of its 8 bytes";
            return false;
        }
        if (::pread(m_fd, again, sizeof again, 0) == ssize_t(sizeof again) && std::memcmp(bytes, again, 8) == 0) {
            ms = 0;
            // Lowest byte first: E8 03 and six zero bytes give 3 * 256 + 232 = 1000 ms.
            for (int i = 7; i >= 0; --i)
                ms = ms << 8 | bytes[i];
            if (ms > kMostMs) {
                why = "holds " + std::to_string(ms) + " ms, more than a run lasts";
                return false;
            }
            return true;
        }
    }
    why = "changes under every read";
    return false;
}

ClockReport::~ClockReport()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ClockReport::Write(uint64_t ms, std::string& why)
{
    if (m_fd < 0)
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = uint8_t(ms >> (8 * i));
        bytes[8 + i] = uint8_t((m_steps + 1) >> (8 * i));
    }
    // One write: a reader that reads twice alike has the whole of one report.
    const ssize_t n = ::pwrite(m_fd, bytes, sizeof bytes, 0);
    if (n != ssize_t(sizeof bytes)) {
        why = n < 0 ? std::string(std::strerror(errno)) : "wrote " + std::to_string(n) + " of its 16 bytes";
        return false;
    }
    // Counted only after a whole write, so a failed report's number is used again.
    ++m_steps;
    return true;
}

RunClock::RunClock(ServerClock wall, const std::string& path, ServerLog& log)
    : m_wall(wall), m_file(path), m_log(log), m_origin(wall()), m_last(m_origin), m_lastWall(m_origin)
{
}

ServerTime RunClock::Now()
{
    const ServerTime wall = m_wall();
    if (!FollowsFile())
        return wall;
    uint64_t ms = 0;
    std::string why;
    ServerTime now;
    if (m_file.Read(ms, why)) {
        if (m_failing)
            m_log.Line("clock file " + m_file.Path() + " is read again");
        m_failing = false;
        now = m_origin + std::chrono::milliseconds(ms);
    } else {
        if (!m_failing)
            m_log.Error("clock file " + m_file.Path() + ": " + why + "; the run's time follows the wall clock");
        m_failing = true;
        // With the last time at 5000 ms and 40 ms of wall time since, this gives 5040.
        now = m_last + (wall - m_lastWall);
    }
    m_lastWall = wall;
    // If the file then returns with 5030, the time stays at 5040 until the count passes it.
    m_last = std::max(m_last, now);
    return m_last;
}

uint64_t RunClock::Ms()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Now() - m_origin).count());
}

} // namespace localserver
