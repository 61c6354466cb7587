#include "Game/platform/linux/HeapSettings.h"

#include "base/thread/Logger.h"

#include <malloc.h>

namespace platform {

void KeepHeapResident()
{
    // Measured with bench_frames (home and match at 960 x 640 on llvmpipe): with glibc's defaults the
    // top of the heap is trimmed after a flush frees its block and the next flush faults the pages in
    // again; an ungrouped 500-draw frame then costs over ten times its usual time. A 256 MiB trim
    // threshold keeps those pages (the client's own peak stays below it), and a fixed 1 MiB mmap
    // threshold keeps the per-flush blocks on the heap (it also stops glibc from moving the
    // thresholds by itself).
    constexpr int kTrimThreshold = 256 << 20;
    constexpr int kMmapThreshold = 1 << 20;
    if (mallopt(M_TRIM_THRESHOLD, kTrimThreshold) != 1 || mallopt(M_MMAP_THRESHOLD, kMmapThreshold) != 1)
        LOG_E("heap: the allocator refused its thresholds; frames may stall on page faults");
}

} // namespace platform
