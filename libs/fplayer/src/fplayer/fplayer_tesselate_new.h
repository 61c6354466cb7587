#pragma once
#include "fplayer/src/fplayer/geometry.h"

namespace fplayer {

// Second tesselator: paths are glued into closed polygons per fill and cut by ear clipping.
// One tesselation at a time, game thread only.
namespace tesselate_new {

class mesh_accepter {
public:
    virtual ~mesh_accepter() {}
    virtual void begin_triangles(int style, int triangle_count) = 0;
    // A triangle list: three points per triangle.
    virtual void accept_triangles(const point coords[], int point_count) = 0;
    virtual void end_triangles() = 0;
    virtual void accept_line_strip(int style, const point coords[], int point_count) = 0;
    virtual void end_shape() = 0;
};

void begin_shape(mesh_accepter* accepter, float curve_error_tolerance);
void begin_path(int style_left, int style_right, int line_style, float ax, float ay);
void add_curve_segment(float cx, float cy, float ax, float ay);
void end_path();
void end_shape();

} // namespace tesselate_new
} // namespace fplayer
