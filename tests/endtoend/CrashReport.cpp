#include "CrashReport.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace testkit {
namespace {

// Read by the handler, which may only make async-signal-safe calls.
char g_clientLog[4096];

void Write(const char* text)
{
    if (write(STDERR_FILENO, text, std::strlen(text)) < 0)
        return;
}

void CopyClientLog()
{
    const int fd = open(g_clientLog, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        if (write(STDERR_FILENO, buffer, size_t(n)) < 0)
            break;
    close(fd);
}

void OnCrash(int signal)
{
    Write("\n=== the run crashed: ");
    Write(strsignal(signal));
    Write("; the client's log so far:\n");
    CopyClientLog();
    Write("=== the crashing thread's stack:\n");
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    // The default action follows (the handler was installed for one use): the exit status stays a crash's.
    raise(signal);
}

} // namespace

void ReportCrashesWith(const std::string& clientLog)
{
    std::strncpy(g_clientLog, clientLog.c_str(), sizeof g_clientLog - 1);
    static const bool installed = [] {
        // backtrace() loads its unwinder on first use, which a handler must not be the first to do.
        void* warm[1];
        backtrace(warm, 1);
        struct sigaction action {};
        action.sa_handler = &OnCrash;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            sigaction(signal, &action, nullptr);
        return true;
    }();
    (void)installed;
}

} // namespace testkit
