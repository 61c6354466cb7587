#pragma once
// The overlap of two triangle sets, each read as the union of its triangles, by GLU's tesselator:
// each set's outline first, then the area inside both outlines. Work grows with the triangles and
// the crossings of the two outlines, not with the product of the two sets as pair by pair does.
#include "fplayer/src/fplayer/geometry.h"

#include <array>
#include <deque>
#include <vector>

struct GLUtesselator;

namespace fplayer {

class region_intersector {
public:
    region_intersector();
    ~region_intersector();
    region_intersector(const region_intersector&) = delete;
    region_intersector& operator=(const region_intersector&) = delete;

    // a and b: triangle lists (three points a triangle; a partial last one is ignored). out gets the
    // triangles of the overlap, emptied first; none when the sets do not overlap.
    void process(const std::vector<point>& a, const std::vector<point>& b, std::vector<point>& out);

    typedef std::array<double, 3> vertex;
    typedef std::vector<vertex> contour;

    static void callback_begin(unsigned type, region_intersector* self);
    static void callback_vertex(void* data, region_intersector* self);
    static void callback_end(region_intersector* self);
    static void callback_edge_flag(unsigned char flag, region_intersector* self);
    static void callback_combine(double* coords, void** neighbours, float* weights, void** out,
                                 region_intersector* self);
    static void callback_error(unsigned error, region_intersector* self);

    // A side of the triangles, from its lower end to its upper one (x first, then y); `turns` counts the
    // triangles that run it that way less those that run it the other way.
    struct side {
        point low, high;
        int turns;
    };
    // A directed side.
    struct run {
        point from, to;
    };

private:
    // The outline of the union of tris, as closed contours wound counter-clockwise around the inside.
    void outline(const std::vector<point>& tris, std::vector<contour>& out);
    // The sides of tris wound counter-clockwise, less those that two triangles run both ways.
    void open_sides(const std::vector<point>& tris, std::vector<run>& out);
    // Runs in which every point has as many in as out, joined into closed contours; runs is reordered.
    void chain(std::vector<run>& runs, std::vector<contour>& out);
    // Starts a polygon whose points live in m_vertices until the next one.
    void begin(bool boundary_only, double winding_rule);
    void add(double x, double y);

    GLUtesselator* m_tess;
    // Vertices handed to GLU, its combined ones too; a deque keeps their addresses.
    std::deque<vertex> m_vertices;
    bool m_boundary_only = false;
    std::vector<contour>* m_contours = nullptr;
    std::vector<point>* m_triangles = nullptr;
    // Scratch of outline(), kept for its capacity.
    std::vector<side> m_sides;
    std::vector<run> m_runs;
    std::vector<size_t> m_next;
};

} // namespace fplayer
