#pragma once
#include "Game/platform/linux/FrameLoop.h"

#include <cstdint>

namespace platform {

// A run on simulated frames (a test's frame clock): for its length the engine's animation time
// and the application time the actors read follow the run's clock, the times screens stamp start
// from a fixed moment, and the random numbers start from the run's seed, so that what a frame
// shows depends on the run's inputs alone, not on how long the machine took to draw it. The wall
// clock and the device's entropy come back at the end. Made before the game's threads start and
// ended after they are joined.
class SimulatedTimeScope {
public:
    static constexpr uint32_t kSeed = 1;
    // The moment the run's stamped times start from (2026-06-01 09:30:00 UTC).
    static constexpr int64_t kStampStart = 1780306200;

    explicit SimulatedTimeScope(const FrameLoop::Clock& now);
    ~SimulatedTimeScope();
    SimulatedTimeScope(const SimulatedTimeScope&) = delete;
    SimulatedTimeScope& operator=(const SimulatedTimeScope&) = delete;
};

} // namespace platform
