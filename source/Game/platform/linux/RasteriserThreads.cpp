#include "Game/platform/linux/RasteriserThreads.h"

#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace platform {

namespace {
// Measured at 960 x 640: one thread costs less CPU per frame than two (the second's handing
// round of work outweighs what it rasterises) and still keeps up with the frame.
constexpr int64_t kPixelsPerThread = 1000000;
constexpr int kMostThreads = 16;
} // namespace

int RasteriserThreadsFor(int width, int height, unsigned cores)
{
    const int64_t pixels = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0));
    const int64_t wanted = (pixels + kPixelsPerThread - 1) / kPixelsPerThread;
    const int64_t spare = cores > 1 ? int64_t(cores) - 1 : 1;
    return int(std::clamp<int64_t>(std::min<int64_t>(wanted, spare), 1, kMostThreads));
}

bool FitRasteriserThreads(int width, int height)
{
    if (const char* set = std::getenv("LP_NUM_THREADS"); set && *set)
        return false;
    const int threads = RasteriserThreadsFor(width, height, std::thread::hardware_concurrency());
    if (setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1) != 0) {
        LOG_W("LP_NUM_THREADS could not be set");
        return false;
    }
    LOG_I("%d rasteriser threads for %dx%d", threads, width, height);
    return true;
}

} // namespace platform
