#pragma once
#include "base/thread/System.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace testkit {

// Drives the application clock (and the match clock on it) from a test's own counter, counted from 0
// so that the test's values are the clock's; the process's clock and start are back afterwards.
class ScopedAppClock {
public:
    explicit ScopedAppClock(std::function<uint32_t()> clock) : m_start(System::s_appStartTime.load())
    {
        System::SetAppClock(std::move(clock));
        System::s_appStartTime = 0;
    }
    ~ScopedAppClock()
    {
        System::SetAppClock(nullptr);
        System::s_appStartTime = m_start;
    }
    ScopedAppClock(const ScopedAppClock&) = delete;
    ScopedAppClock& operator=(const ScopedAppClock&) = delete;

private:
    int64_t m_start;
};

} // namespace testkit
