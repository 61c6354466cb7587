/*
 * Paces a caller's frame function: Run calls it, measures the time since the last reference and
 * sleeps off the rest of the budget. The stop flag is read before a frame and again after it, so a
 * stop or the last frame returns without sleeping.
 */
#include "Game/platform/linux/FrameLoop.h"

#include "base/thread/OS.h"

#include <time.h>

namespace platform {

uint32_t FrameLoop::MonotonicMS()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

FrameLoop::FrameLoop() : m_now(&FrameLoop::MonotonicMS), m_sleep([](uint32_t ms) { OS::SleepMS(ms); }) {}

void FrameLoop::SetTimeSource(Clock now, Sleep sleep)
{
    m_now = std::move(now);
    m_sleep = std::move(sleep);
    m_simulated = true;
}

uint64_t FrameLoop::Run(const Frame& frame, uint64_t maxFrames)
{
    uint64_t frames = 0;
    uint32_t reference = m_now();
    while (!m_stop.load()) {
        const bool more = frame();
        ++frames;
        if (!more || m_stop.load() || (maxFrames != 0 && frames >= maxFrames))
            break;
        // Unsigned difference: safe across the 32-bit wrap.
        const uint32_t spent = m_now() - reference;
        // With 20 ms spent it sleeps 13. Above 33 the unsigned subtraction would wrap into a huge
        // sleep.
        if (spent < kFrameBudgetMS)
            m_sleep(kFrameBudgetMS - spent);
        reference = m_now();
    }
    return frames;
}

} // namespace platform
