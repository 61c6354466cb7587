#pragma once
#include "fplayer/src/fplayer/geometry.h"

#include <vector>

namespace fplayer {

class mesh_set;

// Joins the trapezoids of one fill style into triangle strips, then into one strip.
class tri_stripper {
public:
    // Corners: upper left, upper right, lower left, lower right.
    void add_trapezoid(const point& l0, const point& r0, const point& l1, const point& r1);
    // Stores the joined strip as the style's mesh in the mesh set's last layer.
    void flush(mesh_set* m, int style) const;
    // The joined strip (empty without trapezoids).
    std::vector<point> joined() const;
    int strip_count() const { return (int)m_strips.size(); }

private:
    std::vector<std::vector<point>> m_strips;
    int m_last_strip_used = -1;
};

} // namespace fplayer
