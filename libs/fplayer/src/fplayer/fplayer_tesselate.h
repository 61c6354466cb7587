#pragma once
#include "fplayer/src/fplayer/geometry.h"

namespace fplayer {

namespace tesselate_new {
class mesh_accepter;
} // namespace tesselate_new

// Scan-line tesselator: outlines of straight and quadratic edges become trapezoids, one fill
// style each, and line strips per path. One tesselation at a time, game thread only.
namespace tesselate {

struct trapezoid {
    float m_y0 = 0, m_y1 = 0;   // top, bottom
    float m_lx0 = 0, m_lx1 = 0; // left edge x at top and bottom
    float m_rx0 = 0, m_rx1 = 0; // right edge x at top and bottom
};

class trapezoid_accepter {
public:
    virtual ~trapezoid_accepter() {}
    virtual void accept_trapezoid(int style, const trapezoid& tr) = 0;
    virtual void accept_line_strip(int style, const point coords[], int coord_count) = 0;
};

class tesselating_shape {
public:
    virtual ~tesselating_shape() {}
    virtual void tesselate(float error_tolerance, trapezoid_accepter* accepter) const = 0;
    virtual void tesselate_new(float error_tolerance, tesselate_new::mesh_accepter* accepter) const = 0;
};

// A segment stored downward (begin.y <= end.y) with the styles on its two sides.
struct fill_segment {
    point m_begin, m_end;
    int m_left_style = -1, m_right_style = -1, m_line_style = -1;
};

// Trapezoids come from one sweep where no segments cross or overlap, slab by slab (one trapezoid
// per neighbouring pair and row of vertices) where they do. On: slab by slab always, so that the
// two can be compared.
void use_slabs_only(bool on);

// Swept trapezoids of a style that stack into a run are recut around the run's common rectangle
// (fplayer_trapezoid_cores.h). On by default; off leaves the bands, so that the two can be compared.
void use_core_cuts(bool on);

// Styles are 0-based, -1 for none. A shape may end and begin again between paths.
void begin_shape(trapezoid_accepter* accepter, float curve_error_tolerance);
void begin_path(int style_left, int style_right, int line_style, float ax, float ay);
void add_line_segment(float ax, float ay);
void add_curve_segment(float cx, float cy, float ax, float ay);
void end_path();
void end_shape();

// Flattens the quadratic (x0, y0)-(x1, y1)-(x2, y2) within `tolerance` (sum of the coordinate
// differences between chord and curve midpoints); `emit` gets the end point of every piece.
// Subdivision stops after a fixed depth, so no zoom or non-finite value can run it away.
template <class EMIT>
void subdivide_curve(float x0, float y0, float x1, float y1, float x2, float y2, float tolerance, EMIT&& emit,
                     int depth = 0);

inline constexpr int k_max_curve_depth = 12;

template <class EMIT>
void subdivide_curve(float x0, float y0, float x1, float y1, float x2, float y2, float tolerance, EMIT&& emit,
                     int depth)
{
    const float mx = (x0 + x2) * 0.5f, my = (y0 + y2) * 0.5f;
    const float qx = (mx + x1) * 0.5f, qy = (my + y1) * 0.5f;
    const float d = (mx > qx ? mx - qx : qx - mx) + (my > qy ? my - qy : qy - my);
    if (d < tolerance || !(d == d) || depth >= k_max_curve_depth) {
        emit(x2, y2);
        return;
    }
    subdivide_curve(x0, y0, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f, qx, qy, tolerance, emit, depth + 1);
    subdivide_curve(qx, qy, (x1 + x2) * 0.5f, (y1 + y2) * 0.5f, x2, y2, tolerance, emit, depth + 1);
}

// A tolerance that is not greater than 0 (or not a number) becomes 1.
inline float usable_tolerance(float tolerance)
{
    return tolerance > 0 ? tolerance : 1.0f;
}

} // namespace tesselate
} // namespace fplayer
