/*
 * Derives a millisecond clock that can be paused and scaled from samples of the frame time.
 * StaticTime minus StartRealTime is the raw span since the last rebase, and LastVirtualTime holds
 * what was gathered before it.
 */
#include "eng/os/Timer.h"

#include <sys/time.h>

#include <utility>

namespace eng {
namespace os {

f32 Timer::VirtualTimerSpeed = 1.0f;
s32 Timer::VirtualTimerStopCounter = 0;
u32 Timer::LastVirtualTime = 0;
u32 Timer::StartRealTime = 0;
u32 Timer::StaticTime = 0;
u32 Timer::TickCount = 0;

namespace {
Timer::RealTimeSource s_realTimeSource;
Timer::RealTimeSource s_frameTimeSource;

// What the virtual time is measured on.
u32 frameTime()
{
    return s_frameTimeSource ? s_frameTimeSource() : Timer::getRealTime();
}
} // namespace

void Timer::initTimer()
{
    StaticTime = StartRealTime = frameTime();
}

void Timer::setRealTimeSource(RealTimeSource source)
{
    s_realTimeSource = std::move(source);
}

void Timer::setFrameTimeSource(RealTimeSource source)
{
    s_frameTimeSource = std::move(source);
}

u32 Timer::getRealTime()
{
    if (s_realTimeSource)
        return s_realTimeSource();
    timeval tv;
    gettimeofday(&tv, nullptr);
    // The sum is formed in 64 bits and only then cut to 32.
    return (u32)((u64)tv.tv_sec * 1000u + (u64)tv.tv_usec / 1000u);
}

u32 Timer::getTime()
{
    if (isStopped())
        return LastVirtualTime;
    return LastVirtualTime + (u32)(VirtualTimerSpeed * (f32)(StaticTime - StartRealTime));
}

void Timer::setTime(u32 time)
{
    StaticTime = StartRealTime = frameTime();
    LastVirtualTime = time;
}

void Timer::stopTimer()
{
    // The time must be taken before the counter changes, because getTime() returns the old
    // LastVirtualTime once stopped.
    if (!isStopped())
        LastVirtualTime = getTime();
    --VirtualTimerStopCounter;
}

void Timer::startTimer()
{
    ++VirtualTimerStopCounter;
    // Rebasing at the last start keeps the paused span out of the virtual time.
    if (!isStopped())
        StaticTime = StartRealTime = frameTime();
}

void Timer::setSpeed(f32 speed)
{
    // The span so far is banked at the old speed: 1000 sampled ms at speed 2 stay 2000 after a
    // change to 1.
    LastVirtualTime = getTime();
    StaticTime = StartRealTime = frameTime();
    VirtualTimerSpeed = speed < 0.0f ? 0.0f : speed;
}

f32 Timer::getSpeed()
{
    return VirtualTimerSpeed;
}

bool Timer::isStopped()
{
    return VirtualTimerStopCounter != 0;
}

u32 Timer::tick()
{
    StaticTime = frameTime();
    return ++TickCount;
}

} // namespace os
} // namespace eng
