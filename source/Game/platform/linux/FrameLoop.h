#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

namespace platform {

// Runs frames at about 30 per second: each frame has a 33 ms budget and the rest of it is
// slept away. The next frame's reference time is taken after the sleep, so a slow frame
// does not make the following ones hurry.
class FrameLoop {
public:
    static constexpr uint32_t kFrameBudgetMS = 33;

    // A frame; returning false ends the loop after it.
    using Frame = std::function<bool()>;
    using Clock = std::function<uint32_t()>;
    using Sleep = std::function<void(uint32_t ms)>;

    FrameLoop();

    // Replaces the monotonic clock and the sleep (tests): the run is on simulated time.
    void SetTimeSource(Clock now, Sleep sleep);
    bool Simulated() const { return m_simulated; }
    // The clock and sleep in use; the game thread paces its frames with them.
    const Clock& NowFunction() const { return m_now; }
    const Sleep& SleepFunction() const { return m_sleep; }

    // Runs frames until one returns false, Stop() is called, or maxFrames have run
    // (0: no limit). Returns the number of frames run.
    uint64_t Run(const Frame& frame, uint64_t maxFrames);

    // Ends Run() after the current frame (or before the first one when called earlier);
    // callable from any thread.
    void Stop() { m_stop.store(true); }

    // Milliseconds of the monotonic clock, truncated to 32 bits (compare by difference).
    static uint32_t MonotonicMS();

private:
    Clock m_now;
    Sleep m_sleep;
    bool m_simulated = false;
    std::atomic<bool> m_stop{false};
};

} // namespace platform
