#pragma once
// Stacked trapezoids of one fill style recut so that their common middle is one rectangle: a
// rounded panel's corner bands, each as wide as the panel and a pixel or two high, become a
// rectangle over the whole run plus narrow pieces at its sides. The rasteriser pays per triangle
// and per partly covered block, so thin full-width bands cost it far more than their pixels.
// The pieces meet along vertical lines at the rectangle's sides, so under a transform that keeps
// vertical lines vertical they cover exactly the pixels the bands covered.
#include "fplayer/src/fplayer/fplayer_tesselate.h"

#include <vector>

namespace fplayer {
namespace tesselate {

// Recuts `traps` in place. A chain is trapezoids each of which starts where the one before ends
// (the same y, left x and right x, bit for bit); a run of a chain is recut when its rectangle is
// at least `min_core_width` wide and saves more than its extra pieces cost.
void cut_cores(std::vector<trapezoid>* traps, float min_core_width);

} // namespace tesselate
} // namespace fplayer
