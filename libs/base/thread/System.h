#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Process clocks and random numbers; static functions, callable from any thread.
class System {
public:
    // Seeds the generator and notes the start time (application constructor).
    static void Init();
    static void Free();
    // Reseeds rand() from the time of day and /dev/urandom, or with the run's seed when one is set.
    static void SRand();
    // A thread's start: reseeds as SRand does, unless a run's seed holds the sequence.
    static void SRandOnThreadStart();
    // A run on simulated time (0 ends it): the sequence starts from this seed, every reseed takes
    // it, and threads starting at moments of the wall clock no longer restart it. Set while no
    // other thread runs.
    static void SetRunSeed(uint32_t seed);
    // The clock GetAppTime counts on (null: the monotonic clock), counted from when it is set; Init
    // takes the start from the monotonic clock only.
    // Set while no other thread runs.
    static void SetAppClock(std::function<uint32_t()> clock);
    // Where GetStampTime starts in a run on simulated time (seconds since 1970; 0: the wall clock).
    // Set while no other thread runs.
    static void SetStampStart(int64_t seconds);
    // Refreshes the second-resolution clock (once per frame).
    static void Update();

    // Seconds since 1970 (UTC) as of the last Update(); 0 before the first.
    static int GetRealTime();
    // Same value as OS::GetTimeMS(): 32-bit milliseconds for time-outs.
    static uint32_t CurrentTimeMillis();
    // Seconds since 1970 for a moment a screen stamps as it happens (a chat line's time): the wall
    // clock, or the stamp start moved on by GetAppTime, so that a simulated run shows its own times.
    static int64_t GetStampTime();
    // Milliseconds since Init(), or since a run's clock was set, modulo 2^32.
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
