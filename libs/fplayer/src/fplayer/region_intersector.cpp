#include "fplayer/src/fplayer/region_intersector.h"

#include "fplayer/src/base/utility.h"

#include <GL/glu.h>

#include <algorithm>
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

// -0 as 0, so that a side's two ends compare as the same point whatever their sign.
point plain(const point& p)
{
    return point(p.m_x + 0.0f, p.m_y + 0.0f);
}

bool before(const point& a, const point& b)
{
    return a.m_x < b.m_x || (a.m_x == b.m_x && a.m_y < b.m_y);
}

bool same(const point& a, const point& b)
{
    return a.m_x == b.m_x && a.m_y == b.m_y;
}

bool low_before(const region_intersector::side& a, const region_intersector::side& b)
{
    return before(a.low, b.low) || (same(a.low, b.low) && before(a.high, b.high));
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

void region_intersector::open_sides(const std::vector<point>& tris, std::vector<run>& out)
{
    std::vector<side>& sides = m_sides;
    sides.clear();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const point* p = &tris[t];
        const double area = signed_area(p);
        if (area == 0 || !std::isfinite(area) || !finite(p[0]) || !finite(p[1]) || !finite(p[2]))
            continue; // covers nothing
        // Every triangle counter-clockwise, so the winding number counts the triangles over a point.
        const point q[3] = {plain(p[0]), plain(area > 0 ? p[1] : p[2]), plain(area > 0 ? p[2] : p[1])};
        for (int j = 0; j < 3; j++) {
            const point& a = q[j];
            const point& b = q[(j + 1) % 3];
            sides.push_back(before(a, b) ? side{a, b, 1} : side{b, a, -1});
        }
    }
    // A side two triangles share, one each way, adds nothing to any winding number: only what is left
    // of each side counts.
    std::sort(sides.begin(), sides.end(), low_before);
    out.clear();
    for (size_t i = 0; i < sides.size();) {
        int turns = 0;
        size_t j = i;
        for (; j < sides.size() && same(sides[j].low, sides[i].low) && same(sides[j].high, sides[i].high); j++)
            turns += sides[j].turns;
        for (; turns > 0; turns--)
            out.push_back(run{sides[i].low, sides[i].high});
        for (; turns < 0; turns++)
            out.push_back(run{sides[i].high, sides[i].low});
        i = j;
    }
}

void region_intersector::chain(std::vector<run>& runs, std::vector<contour>& out)
{
    // Every point has as many runs in as out, so a walk along unused runs from any run comes back to its
    // start: the runs fall into closed contours.
    std::sort(runs.begin(), runs.end(), [](const run& a, const run& b) { return before(a.from, b.from); });
    // next[i]: for the first run of each start point, the first of its runs not walked yet.
    std::vector<size_t>& next = m_next;
    next.assign(runs.size(), 0);
    for (size_t i = 0; i < runs.size(); i++)
        next[i] = i;
    auto take = [&](const point& from) -> const run* {
        const auto first = std::lower_bound(runs.begin(), runs.end(), from,
                                            [](const run& r, const point& p) { return before(r.from, p); });
        const size_t f = (size_t)(first - runs.begin());
        if (f == runs.size() || next[f] >= runs.size() || !same(runs[next[f]].from, from))
            return nullptr;
        return &runs[next[f]++];
    };
    for (size_t i = 0; i < runs.size(); i++) {
        const run* r = take(runs[i].from);
        if (!r)
            continue; // walked already
        const point start = r->from;
        contour c;
        c.push_back(vertex{start.m_x, start.m_y, 0});
        while (!same(r->to, start) && (r = take(r->to)) != nullptr)
            c.push_back(vertex{r->from.m_x, r->from.m_y, 0});
        if (c.size() >= 3)
            out.push_back(std::move(c));
    }
}

void region_intersector::outline(const std::vector<point>& tris, std::vector<contour>& out)
{
    std::vector<contour> loops;
    open_sides(tris, m_runs);
    chain(m_runs, loops);
    out.clear();
    m_contours = &out;
    begin(true, GLU_TESS_WINDING_POSITIVE);
    for (const contour& c : loops) {
        gluTessBeginContour(m_tess);
        for (const vertex& v : c)
            add(v[0], v[1]);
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
