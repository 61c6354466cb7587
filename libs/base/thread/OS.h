#pragma once
#include <cstdint>

// Sleeps and the 32-bit millisecond clock.
class OS {
public:
    static void SleepS(unsigned long seconds);
    static void SleepMS(unsigned long ms);
    static void SleepUS(unsigned long us);
    // Milliseconds truncated to 32 bits (wraps about every 49.7 days). Taken from
    // the monotonic clock, so only differences mean anything: compare with
    // wrap-safe unsigned subtraction, e.g. (uint32_t)(now - start) >= timeout.
    static uint32_t GetTimeMS();
    // The same clock read at the kernel's last tick: never ahead of GetTimeMS and at most a tick
    // (a few ms) behind, for a tenth of the cost. For stamps on per-packet paths that only meet
    // time-outs of seconds.
    static uint32_t GetTimeMSCoarse();
};
