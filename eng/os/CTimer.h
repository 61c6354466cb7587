/*
 * Offers the engine clock as a reference-counted object, while the time itself is kept behind
 * os::Timer's static functions. All CTimer instances therefore share one clock: a stop, speed
 * change or new time set through one also affects the others and code calling os::Timer directly.
 */
#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/os/Timer.h"

namespace eng {

// The device's clock interface.
class ITimer : public IReferenceCounted {
public:
    virtual u32 getRealTime() const = 0;
    virtual u32 getTime() const = 0;
    virtual void setTime(u32 time) = 0;
    virtual void stop() = 0;
    virtual void start() = 0;
    virtual void setSpeed(f32 speed) = 0;
    virtual f32 getSpeed() const = 0;
    virtual bool isStopped() const = 0;
    virtual u32 tick() = 0;
};

// Stateless: every operation forwards to the process-wide os::Timer.
class CTimer : public ITimer {
public:
    u32 getRealTime() const override { return os::Timer::getRealTime(); }
    u32 getTime() const override { return os::Timer::getTime(); }
    void setTime(u32 time) override { os::Timer::setTime(time); }
    // No count of stops is kept here, so the effect of repeated or unpaired calls rests with
    // os::Timer.
    void stop() override { os::Timer::stopTimer(); }
    void start() override { os::Timer::startTimer(); }
    void setSpeed(f32 speed) override { os::Timer::setSpeed(speed); }
    f32 getSpeed() const override { return os::Timer::getSpeed(); }
    bool isStopped() const override { return os::Timer::isStopped(); }
    u32 tick() override { return os::Timer::tick(); }
};

} // namespace eng
