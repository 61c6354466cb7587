#include "eng/os/Timer.h"

#include <sys/time.h>

namespace eng {
namespace os {

f32 Timer::VirtualTimerSpeed = 1.0f;
s32 Timer::VirtualTimerStopCounter = 0;
u32 Timer::LastVirtualTime = 0;
u32 Timer::StartRealTime = 0;
u32 Timer::StaticTime = 0;
u32 Timer::TickCount = 0;

void Timer::initTimer()
{
    StaticTime = StartRealTime = getRealTime();
}

namespace {
Timer::RealTimeSource s_realTimeSource = nullptr;
}

void Timer::setRealTimeSource(RealTimeSource source)
{
    s_realTimeSource = source;
}

u32 Timer::getRealTime()
{
    if (s_realTimeSource)
        return s_realTimeSource();
    timeval tv;
    gettimeofday(&tv, nullptr);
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
    StaticTime = StartRealTime = getRealTime();
    LastVirtualTime = time;
}

void Timer::stopTimer()
{
    if (!isStopped())
        LastVirtualTime = getTime();
    --VirtualTimerStopCounter;
}

void Timer::startTimer()
{
    ++VirtualTimerStopCounter;
    if (!isStopped())
        StaticTime = StartRealTime = getRealTime();
}

void Timer::setSpeed(f32 speed)
{
    LastVirtualTime = getTime();
    StaticTime = StartRealTime = getRealTime();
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
    StaticTime = getRealTime();
    return ++TickCount;
}

} // namespace os
} // namespace eng
