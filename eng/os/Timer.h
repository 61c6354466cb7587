#pragma once
#include "eng/core/engTypes.h"

#include <functional>

namespace eng {
namespace os {

// The engine clock, process-wide. Real time is wall-clock milliseconds kept in
// 32 bits (left to wrap). Virtual time advances only when StaticTime is
// refreshed by tick(), setTime(), startTimer() or setSpeed(), from the frame
// time source when one is set and from the real time otherwise.
class Timer {
public:
    static void initTimer();
    static u32 getRealTime();
    static u32 getTime();
    static void setTime(u32 time);
    // Stops nest: n stops need n starts.
    static void stopTimer();
    static void startTimer();
    // Negative speeds are stored as 0.
    static void setSpeed(f32 speed);
    static f32 getSpeed();
    static bool isStopped();
    // Samples the real time and counts the tick; returns the new count.
    static u32 tick();

    // Replaces the wall clock (null restores it); lets tests drive time.
    using RealTimeSource = std::function<u32()>;
    static void setRealTimeSource(RealTimeSource source);
    // Drives the virtual time alone (null: it follows the real time): a run on simulated
    // frames animates on its own clock while time-outs keep the wall clock.
    static void setFrameTimeSource(RealTimeSource source);

    static f32 VirtualTimerSpeed;
    static s32 VirtualTimerStopCounter;
    static u32 LastVirtualTime;
    static u32 StartRealTime;
    static u32 StaticTime;
    static u32 TickCount;
};

} // namespace os
} // namespace eng
