#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// Process clocks and random numbers; static functions, callable from any thread.
class System {
public:
    // Seeds the generator and notes the start time (application constructor).
    static void Init();
    static void Free();
    // Reseeds rand() from the time of day and /dev/urandom (every thread start).
    static void SRand();
    // Refreshes the second-resolution clock (once per frame).
    static void Update();

    // Seconds since 1970 (UTC) as of the last Update(); 0 before the first.
    static int GetRealTime();
    // Same value as OS::GetTimeMS(): 32-bit milliseconds for time-outs.
    static uint32_t CurrentTimeMillis();
    // Milliseconds since Init(), modulo 2^32.
    static uint32_t GetAppTime();

    static int Rand();
    // A value in [min(a,b), max(a,b)); a when a == b.
    static unsigned Rand(unsigned a, unsigned b);
    // A value in [min(a,b), max(a,b)); a when a == b.
    static float Randf(float a, float b);
    // n characters of [0-9A-Za-z].
    static std::string RandString(unsigned n);
    // max(n, 1) decimal digits, never starting with '0'.
    static std::string RandNumString(unsigned n);

    // Clock value at Init(); only its lower 32 bits are read.
    static std::atomic<int64_t> s_appStartTime;
    static std::atomic<int32_t> s_realTime;
};
