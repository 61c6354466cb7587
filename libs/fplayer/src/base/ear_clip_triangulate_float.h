#pragma once
#include <vector>

namespace fplayer {

// Ear clipping of closed polygons of one fill (outlines and holes, closing point not repeated,
// x, y pairs). Holes are bridged into one ring first. Ears turn left (cross product > 0).
namespace ear_clip_triangulate {

// Appends six floats per triangle to `result`. With debug_halt_step > 0 the work stops after
// that many ears; with debug_edges, the remaining ring and rejection markers go there as segments.
void compute(std::vector<float>* result, int path_count, const std::vector<float> paths[], int debug_halt_step,
             std::vector<float>* debug_edges);

} // namespace ear_clip_triangulate
} // namespace fplayer
