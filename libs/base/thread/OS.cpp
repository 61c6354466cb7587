/*
 * Turns each sleep into microseconds for one nanosleep helper and reads clocks as milliseconds.
 */
#include "base/thread/OS.h"

#include <cerrno>
#include <time.h>

namespace {
void SleepFor(uint64_t us)
{
    // 1500000 us splits into 1 s and 500000000 ns, since nanosleep rejects a full second of
    // nanoseconds.
    timespec ts{static_cast<time_t>(us / 1000000u), static_cast<long>(us % 1000000u) * 1000L};
    // A signal leaves the unslept time in ts, so the loop sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
} // namespace

void OS::SleepS(unsigned long seconds) { SleepFor(static_cast<uint64_t>(seconds) * 1000000u); }

void OS::SleepMS(unsigned long ms) { SleepFor(static_cast<uint64_t>(ms) * 1000u); }

void OS::SleepUS(unsigned long us) { SleepFor(us); }

namespace {
uint32_t ClockMS(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}
} // namespace

uint32_t OS::GetTimeMS() { return ClockMS(CLOCK_MONOTONIC); }

uint32_t OS::GetTimeMSCoarse() { return ClockMS(CLOCK_MONOTONIC_COARSE); }
