#pragma once
// A program run by a test in a process of its own, never outliving the test: it dies with the
// test's process (even when that crashes), and Stop() or the destructor ends it (SIGTERM, then
// SIGKILL after a bound). Its standard output and error go to a file.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testkit {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] with the arguments; false when it cannot be started.
    bool Start(const std::vector<std::string>& argv, const std::string& outputPath);
    bool Running();
    // SIGTERM, then SIGKILL when it has not ended within graceMs; the exit status (-1: none,
    // 128 + n: killed by signal n).
    int Stop(int graceMs = 3000);
    // SIGKILL at once, when it still runs (never a signal to a pid it no longer owns); the exit status.
    int Kill();
    // Waits up to timeoutMs for it to end by itself; its exit status, or -1 when it still runs.
    int Wait(int timeoutMs);
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// Waits up to timeoutMs for a line of the file that starts with `prefix`; the line, or empty.
std::string WaitForLine(const std::string& path, const std::string& prefix, int timeoutMs);

} // namespace testkit
