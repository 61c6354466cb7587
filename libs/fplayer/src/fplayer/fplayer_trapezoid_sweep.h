#pragma once
// The trapezoids of a shape's fill segments in one sweep: each trapezoid spans all the rows where
// the same two segments are neighbours, so the count grows with the segments, not with segments
// times rows. Covers what the slab-by-slab pass covers wherever no two segments cross or overlap.
#include "fplayer/src/fplayer/fplayer_tesselate.h"

#include <utility>
#include <vector>

namespace fplayer {
namespace tesselate {

typedef std::vector<std::pair<int, trapezoid>> trapezoid_list;

// Fills out (style, trapezoid) and returns true; returns false, with out emptied, when two
// segments cross or overlap (apart from pairs that are the same edge drawn both ways with the
// styles exchanged, which cancel) or a coordinate is not finite: the slab pass handles those.
bool sweep_trapezoids(const std::vector<fill_segment>& segments, trapezoid_list* out);

} // namespace tesselate
} // namespace fplayer
