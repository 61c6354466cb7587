/*
 * Switches the frame timer and System's clock, random seed and stamp start over to the simulated
 * run in the constructor, and the destructor puts them back in reverse order.
 */
#include "Game/platform/linux/SimulatedTime.h"

#include "base/thread/System.h"
#include "eng/os/Timer.h"

namespace platform {

SimulatedTimeScope::SimulatedTimeScope(const FrameLoop::Clock& now)
{
    eng::os::Timer::setFrameTimeSource(now);
    System::SetAppClock(now);
    System::SetRunSeed(kSeed);
    System::SetStampStart(kStampStart);
}

SimulatedTimeScope::~SimulatedTimeScope()
{
    System::SetStampStart(0);
    System::SetRunSeed(0);
    System::SetAppClock(nullptr);
    eng::os::Timer::setFrameTimeSource(nullptr);
}

} // namespace platform
