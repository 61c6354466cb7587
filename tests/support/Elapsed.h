#pragma once
#include <chrono>

namespace testkit {

// Milliseconds since a point of the steady clock.
inline long long ElapsedMS(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

} // namespace testkit
