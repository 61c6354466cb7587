#include "fplayer/src/fplayer/region_intersector.h"

#include "fplayer/src/base/utility.h"

#include <GL/glu.h>

#include <cmath>

namespace fplayer {

namespace {

template <class F>
_GLUfuncptr glu_callback(F f)
{
    return reinterpret_cast<_GLUfuncptr>(f);
}

double signed_area(const point* t)
{
    return ((double)t[1].m_x - t[0].m_x) * ((double)t[2].m_y - t[0].m_y) -
           ((double)t[1].m_y - t[0].m_y) * ((double)t[2].m_x - t[0].m_x);
}

bool finite(const point& p)
{
    return std::isfinite(p.m_x) && std::isfinite(p.m_y);
}

} // namespace

region_intersector::region_intersector() : m_tess(gluNewTess())
{
    fplayer_assert(m_tess);
    // Counter-clockwise in x and y winds +1 around the inside.
    gluTessNormal(m_tess, 0, 0, 1);
    gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, glu_callback(&callback_begin));
    gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, glu_callback(&callback_vertex));
    gluTessCallback(m_tess, GLU_TESS_END_DATA, glu_callback(&callback_end));
    gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, glu_callback(&callback_combine));
    gluTessCallback(m_tess, GLU_TESS_ERROR_DATA, glu_callback(&callback_error));
}

region_intersector::~region_intersector()
{
    gluDeleteTess(m_tess);
}

void region_intersector::begin(bool boundary_only, double winding_rule)
{
    m_vertices.clear();
    m_boundary_only = boundary_only;
    gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, winding_rule);
    gluTessProperty(m_tess, GLU_TESS_BOUNDARY_ONLY, boundary_only ? 1.0 : 0.0);
    // With an edge flag callback GLU hands out separate triangles only, no strips or fans.
    gluTessCallback(m_tess, GLU_TESS_EDGE_FLAG_DATA, boundary_only ? nullptr : glu_callback(&callback_edge_flag));
    gluTessBeginPolygon(m_tess, this);
}

void region_intersector::add(double x, double y)
{
    m_vertices.push_back(vertex{x, y, 0});
    gluTessVertex(m_tess, m_vertices.back().data(), &m_vertices.back());
}

void region_intersector::outline(const std::vector<point>& tris, std::vector<contour>& out)
{
    out.clear();
    m_contours = &out;
    begin(true, GLU_TESS_WINDING_POSITIVE);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const point* p = &tris[t];
        const double area = signed_area(p);
        if (area == 0 || !std::isfinite(area) || !finite(p[0]) || !finite(p[1]) || !finite(p[2]))
            continue; // covers nothing
        // Every triangle counter-clockwise, so the winding number counts the triangles over a point.
        gluTessBeginContour(m_tess);
        for (int j = 0; j < 3; j++) {
            const point& q = p[area > 0 ? j : 2 - j];
            add(q.m_x, q.m_y);
        }
        gluTessEndContour(m_tess);
    }
    gluTessEndPolygon(m_tess);
    m_contours = nullptr;
}

void region_intersector::process(const std::vector<point>& a, const std::vector<point>& b, std::vector<point>& out)
{
    out.clear();
    std::vector<contour> outlines[2];
    outline(a, outlines[0]);
    outline(b, outlines[1]);
    if (outlines[0].empty() || outlines[1].empty())
        return;
    // Each outline winds once around its inside: the overlap is where the two add up to two.
    m_triangles = &out;
    begin(false, GLU_TESS_WINDING_ABS_GEQ_TWO);
    for (const std::vector<contour>& set : outlines)
        for (const contour& c : set) {
            gluTessBeginContour(m_tess);
            for (const vertex& v : c)
                add(v[0], v[1]);
            gluTessEndContour(m_tess);
        }
    gluTessEndPolygon(m_tess);
    m_triangles = nullptr;
    // Whole triangles only, should the tesselator have stopped short.
    out.resize(out.size() / 3 * 3);
}

void region_intersector::callback_begin(unsigned, region_intersector* self)
{
    if (self->m_boundary_only && self->m_contours)
        self->m_contours->emplace_back();
}

void region_intersector::callback_vertex(void* data, region_intersector* self)
{
    if (!data)
        return;
    const vertex& v = *static_cast<const vertex*>(data);
    if (self->m_boundary_only) {
        if (self->m_contours && !self->m_contours->empty())
            self->m_contours->back().push_back(v);
    } else if (self->m_triangles) {
        self->m_triangles->push_back(point((float)v[0], (float)v[1]));
    }
}

void region_intersector::callback_end(region_intersector* self)
{
    // A contour of fewer than three points encloses nothing.
    if (self->m_boundary_only && self->m_contours && !self->m_contours->empty() &&
        self->m_contours->back().size() < 3)
        self->m_contours->pop_back();
}

void region_intersector::callback_edge_flag(unsigned char, region_intersector*) {}

void region_intersector::callback_combine(double* coords, void**, float*, void** out, region_intersector* self)
{
    self->m_vertices.push_back(vertex{coords[0], coords[1], coords[2]});
    *out = &self->m_vertices.back();
}

void region_intersector::callback_error(unsigned, region_intersector*) {}

} // namespace fplayer
