#include "Game/platform/linux/HeapSettings.h"

#include "base/thread/Logger.h"

#include <malloc.h>

namespace platform {

void KeepHeapResident()
{
    // Chosen with bench_frames (the whole client, home and a match, 960 x 640 on llvmpipe), glibc's
    // defaults against each setting. With the defaults the top of the heap is trimmed after a flush
    // frees its block and the next flush faults the pages in again: 8 to 11 page faults a match frame.
    // A 256 MiB trim threshold keeps those pages (0.02 to 1.3 faults a frame, the game thread's 99th
    // percentile 8.1 -> 6.0 ms in one run) at the same peak resident memory in the match. The mmap
    // threshold stays fixed at glibc's starting 128 KiB: 1 MiB kept some 80 MiB more resident.
    // Measured again on a loaded machine, two passes each: with trim thresholds of 8, 32 and 64 MiB a
    // pass fell to 2 to 10 faults a match frame; 256 MiB stayed under one. The heap holds only 3 to
    // 8 MiB free at home, so the threshold's resident cost is in the match (30 to 70 MiB held free).
    constexpr int kTrimThreshold = 256 << 20;
    constexpr int kMmapThreshold = 128 << 10;
    // Only a speed hint: an allocator other than glibc's (a sanitizer's) refuses it and still works.
    if (mallopt(M_TRIM_THRESHOLD, kTrimThreshold) != 1 || mallopt(M_MMAP_THRESHOLD, kMmapThreshold) != 1)
        LOG_W("heap: the allocator refused its thresholds; frames may stall on page faults");
}

} // namespace platform
