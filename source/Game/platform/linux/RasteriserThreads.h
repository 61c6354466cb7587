#pragma once
// Mesa's software rasteriser starts one thread per core unless LP_NUM_THREADS says otherwise; the
// client's frame is too small for that many: they cost more CPU in handing work round than they
// save. The count fitted to the frame is set before EGL starts, unless the user chose one.
namespace platform {

// Threads for a frame of width x height pixels on a machine of `cores` cores: about one per
// million pixels, at least one, and a core left to the game thread.
int RasteriserThreadsFor(int width, int height, unsigned cores);

// Sets LP_NUM_THREADS to the count for the frame when it is unset or empty; true when it set it.
bool FitRasteriserThreads(int width, int height);

} // namespace platform
