#pragma once
#include <cstdint>

// Sleeps and the 32-bit wall-clock millisecond clock.
class OS {
public:
    static void SleepMS(unsigned ms);
    static void SleepUS(unsigned us);
    // Wall-clock milliseconds truncated to 32 bits; compare with wrap-safe differences.
    static uint32_t GetTimeMS();
};
