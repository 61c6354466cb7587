#pragma once
// GLU's polygon tesselator fed point by point, its output collected as one joined triangle strip
// or as an indexed triangle list; and the overlap of two triangles computed with it.
#include "fplayer/src/base/container.h"
#include "fplayer/src/fplayer/geometry.h"

#include <cstdint>
#include <vector>

struct GLUtesselator;

namespace fplayer {

class tesselator_accepter {
public:
    // strip: one joined strip, else an indexed list; bypass: points skip GLU; abs_geq_two: a point
    // is inside where the absolute winding number is two or more (else odd winding).
    tesselator_accepter(bool strip, bool bypass, bool abs_geq_two);
    ~tesselator_accepter();
    tesselator_accepter(const tesselator_accepter&) = delete;
    tesselator_accepter& operator=(const tesselator_accepter&) = delete;

    // Empties the pool and the output of the previous polygon.
    void begin_polygon();
    void begin_contour();
    void add_point(const point& p);
    void end_contour();
    // Ends the polygon and hands out what it produced.
    void end_shape(array<point>& points, array<uint16_t>& indices);

    static void callback_begin(int type, tesselator_accepter* self);
    static void callback_vertex(const void* data, tesselator_accepter* self);
    static void callback_combine(double* coords, void** neighbours, float* weights, void** out,
                                 tesselator_accepter* self);
    static void callback_error(int error, tesselator_accepter* self);
    static void callback_end_strip(tesselator_accepter* self);
    static void callback_end_tris(tesselator_accepter* self);

private:
    // The next pool entry, null when the pool is used up.
    double* take_pool_entry();
    void join_with(const point& p);

    struct pool_entry {
        double xyz[3];
    };
    std::vector<pool_entry> m_pool;
    int m_pool_used = 0;
    int m_type = 0;
    array<point> m_current;
    array<point> m_points;
    array<uint16_t> m_indices;
    bool m_bypass;
    bool m_strip;
    GLUtesselator* m_tess;
};

// Overlap of two triangles as a triangle strip of points (empty when they do not overlap).
class triangle_intersector {
public:
    triangle_intersector();
    void process(const point* a, const point* b, array<point>& out);

private:
    tesselator_accepter m_accepter;
    array<uint16_t> m_scratch_indices;
};

} // namespace fplayer
