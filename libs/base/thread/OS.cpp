#include "base/thread/OS.h"

#include <sys/time.h>
#include <time.h>

void OS::SleepMS(unsigned ms) { SleepUS(ms * 1000u); }

void OS::SleepUS(unsigned us)
{
    timespec ts{static_cast<time_t>(us / 1000000u), static_cast<long>(us % 1000000u) * 1000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint32_t OS::GetTimeMS()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<uint32_t>(static_cast<uint64_t>(tv.tv_sec) * 1000u + static_cast<uint64_t>(tv.tv_usec) / 1000u);
}
