/*
 * Runs a child program by fork and exec and polls for its end. Start stores the pid, and Wait is
 * the one place that reaps the child, clears the pid and keeps the status. Running, Stop and Kill
 * go through Wait, so they signal only a pid not yet reaped.
 */
#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testkit {

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& outputPath)
{
    if (argv.empty() || m_pid > 0)
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Dies with the test, also when the test crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may die between fork and prctl, and then no death signal would come; a changed
        // parent pid shows this.
        if (::getppid() != parent)
            ::_exit(127);
        // The copies on 1 and 2 stay open across exec, while this descriptor closes.
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    m_pid = pid;
    m_status = -1;
    return true;
}

int ChildProcess::Wait(int timeoutMs)
{
    if (m_pid <= 0)
        return m_status;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // Exit code 3 gives 3, SIGKILL (9) gives 137; neither can be -1, which is kept for "no
            // status".
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        // The deadline is tested after waitpid, so a timeout of 0 still polls once.
        if (r < 0 || std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ChildProcess::Running()
{
    // Wait(0) may reap the child, so the pid is read again afterwards.
    return m_pid > 0 && Wait(0) == -1 && m_pid > 0;
}

int ChildProcess::Stop(int graceMs)
{
    if (m_pid <= 0)
        return m_status;
    ::kill(m_pid, SIGTERM);
    if (Wait(graceMs) != -1 || m_pid <= 0)
        return m_status;
    ::kill(m_pid, SIGKILL);
    Wait(5000);
    return m_status;
}

int ChildProcess::Kill()
{
    if (!Running())
        return m_status;
    ::kill(m_pid, SIGKILL);
    Wait(5000);
    return m_status;
}

std::string WaitForLine(const std::string& path, const std::string& prefix, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        // Reopened each round and read from the start, so lines written before the call count too.
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, prefix.size(), prefix) == 0)
                return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return "";
}

} // namespace testkit
