#pragma once
// The time the server's matches and put-off replies follow. Alone it is the wall clock; given a
// clock file it is the time another process writes there, so that a run whose client draws its
// frames on simulated time sees every scheduled reply on the same frame however fast the machine
// is. The file's first eight bytes hold the milliseconds (little-endian); it is read afresh each
// time, so a file that is missing, short or shrinks is a logged error and the clock goes on at
// the wall clock's pace from where it was. It never goes backwards.
#include "ServerLog.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace localserver {

typedef std::chrono::steady_clock::time_point ServerTime;
typedef ServerTime (*ServerClock)();

// The milliseconds a clock file holds; false with why when it cannot be read.
class ClockFile {
public:
    explicit ClockFile(std::string path) : m_path(std::move(path)) {}
    ~ClockFile();
    ClockFile(const ClockFile&) = delete;
    ClockFile& operator=(const ClockFile&) = delete;

    bool Read(uint64_t& ms, std::string& why);
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};

// Where the server notes, after each step that left nothing waiting, the run's time the step began
// at and how many such steps there were (two little-endian eight-byte counts): a harness waits on
// it before its client draws the next frame.
class ClockReport {
public:
    explicit ClockReport(std::string path) : m_path(std::move(path)) {}
    ~ClockReport();
    ClockReport(const ClockReport&) = delete;
    ClockReport& operator=(const ClockReport&) = delete;

    bool On() const { return !m_path.empty(); }
    // Notes one more settled step, begun at `ms`; false with why when it cannot be written.
    bool Write(uint64_t ms, std::string& why);

private:
    std::string m_path;
    int m_fd = -1;
    uint64_t m_steps = 0;
};

class RunClock {
public:
    // `path` empty: the wall clock alone.
    RunClock(ServerClock wall, const std::string& path, ServerLog& log);
    bool FollowsFile() const { return !m_file.Path().empty(); }
    ServerTime Now();
    // Now() as the milliseconds of the run (the clock file's count when it follows one).
    uint64_t Ms();

private:
    ServerClock m_wall;
    ClockFile m_file;
    ServerLog& m_log;
    ServerTime m_origin, m_last, m_lastWall;
    bool m_failing = false;
};

} // namespace localserver
