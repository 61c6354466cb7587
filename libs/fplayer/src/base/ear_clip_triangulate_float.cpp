/*
 * Triangulates a fill of outlines and holes by cutting ears off a ring of linked vertices. init
 * loads the paths into one vertex array, indexes the points where a path does not turn left, sorts
 * the vertices from left to right and bridges the paths into one ring. clip_all then cuts ears,
 * searching from the left, and appends their corners to the output. The later steps rely on the
 * sorted order: bridges look for partners at lower indices, and vertices at one position stand
 * side by side, so an ear test sees the branches that meet there.
 */
#include "fplayer/src/base/ear_clip_triangulate_float.h"

#include "fplayer/src/base/grid_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fplayer {
namespace ear_clip_triangulate {

namespace {

// Vertices refer to each other by index into m_verts and form circular rings, so the array may
// grow without breaking links, but a reorder must renumber them.
struct poly_vert {
    float m_x = 0, m_y = 0;
    int m_next = 0, m_prev = 0;
    int m_state = 0; // 2 = clipped
    // Exact comparison: bridge copies carry the same floats as their source and so count as one
    // place.
    bool at(const poly_vert& o) const { return m_x == o.m_x && m_y == o.m_y; }
};

const int CLIPPED = 2;

// The begin and end indices describe the unsorted array and are used only inside init;
// sort_and_remap renumbers just the leftmost vertex.
struct path_info {
    int m_begin_vert_index = 0;
    int m_end_vert_index = 0;
    int m_leftmost_vert = -1;
};

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// cross(b - a, c - a): > 0 when c lies left of a -> b.
double turn(const poly_vert& a, const poly_vert& b, const poly_vert& c)
{
    return cross((double)b.m_x - a.m_x, (double)b.m_y - a.m_y, (double)c.m_x - a.m_x, (double)c.m_y - a.m_y);
}

int sign(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

class tristate {
public:
    tristate(std::vector<float>* out, int debug_halt_step, std::vector<float>* debug_edges)
        : m_out(out), m_debug_halt_step(debug_halt_step), m_debug_edges(debug_edges)
    {
    }

    void init(int path_count, const std::vector<float> paths[]);
    void clip_all();

private:
    void sort_and_remap();
    void join_paths_into_one_poly();
    bool any_edge_intersects(const grid_index_box& edges, int v0, int v1) const;
    bool find_and_clip_ear();
    void clip(int p, int v, int e);
    int find_ear_vertex(int p, int t);
    bool any_reflex_vert_in_triangle(int p, int t, int e) const;
    void debug_marker(int p, int t, int e, int kind);
    void debug_segment(float x0, float y0, float x1, float y1);
    void debug_ring();

    std::vector<float>* m_out;
    std::vector<poly_vert> m_verts;
    std::vector<path_info> m_paths;
    float m_min_x = 0, m_min_y = 0, m_max_x = 0, m_max_y = 0;
    int m_estimated_vert_count = 0;
    // Where the next ear search starts; clip moves it back when an earlier vertex gets new
    // neighbours.
    int m_cursor = 0;
    std::unique_ptr<grid_index_point> m_reflex_point_index;
    int m_debug_halt_step;
    std::vector<float>* m_debug_edges;
};

void tristate::init(int path_count, const std::vector<float> paths[])
{
    int floats = 0;
    for (int i = 0; i < path_count; ++i)
        floats += (int)paths[i].size();
    // Each of the path_count - 1 bridges duplicates two vertices: an outline and a hole of 4
    // points each give 16 / 2 + 4 - 2 = 10.
    m_estimated_vert_count = floats / 2 + 2 * path_count - 2;
    if (m_estimated_vert_count > 0)
        m_verts.reserve((size_t)m_estimated_vert_count);
    bool first_point = true;
    for (int i = 0; i < path_count; ++i) {
        const int n = (int)paths[i].size() / 2;
        if (n < 1)
            continue;
        path_info info;
        info.m_begin_vert_index = (int)m_verts.size();
        for (int k = 0; k < n; ++k) {
            poly_vert v;
            v.m_x = paths[i][(size_t)k * 2];
            v.m_y = paths[i][(size_t)k * 2 + 1];
            const int index = (int)m_verts.size();
            v.m_next = index + 1;
            v.m_prev = index - 1;
            m_verts.push_back(v);
            if (first_point) {
                m_min_x = m_max_x = v.m_x;
                m_min_y = m_max_y = v.m_y;
                first_point = false;
            }
            m_min_x = std::min(m_min_x, v.m_x);
            m_max_x = std::max(m_max_x, v.m_x);
            m_min_y = std::min(m_min_y, v.m_y);
            m_max_y = std::max(m_max_y, v.m_y);
            const int lm = info.m_leftmost_vert;
            // Ties in x go to the lower y, as in the sort, so this vertex is also the path's first
            // one after sorting.
            if (lm < 0 || v.m_x < m_verts[(size_t)lm].m_x ||
                (v.m_x == m_verts[(size_t)lm].m_x && v.m_y < m_verts[(size_t)lm].m_y))
                info.m_leftmost_vert = index;
        }
        info.m_end_vert_index = (int)m_verts.size();
        m_verts.back().m_next = info.m_begin_vert_index;
        m_verts[(size_t)info.m_begin_vert_index].m_prev = info.m_end_vert_index - 1;
        m_paths.push_back(info);
    }
    if (m_verts.empty())
        return;

    m_reflex_point_index.reset(
        new grid_index_point(m_min_x, m_min_y, m_max_x, m_max_y, (int)m_verts.size() / 2));
    // Positions are stored instead of indices, so the entries survive the renumbering by the sorts
    // below. Straight corners and repeated points give a turn of 0 and are indexed too.
    for (const path_info& p : m_paths) {
        const int n = p.m_end_vert_index - p.m_begin_vert_index;
        if (n < 3)
            continue;
        for (int k = 0; k < n; ++k) {
            const poly_vert& a = m_verts[(size_t)(p.m_begin_vert_index + k)];
            const poly_vert& b = m_verts[(size_t)(p.m_begin_vert_index + (k + 1) % n)];
            const poly_vert& c = m_verts[(size_t)(p.m_begin_vert_index + (k + 2) % n)];
            if (turn(a, b, c) <= 0)
                m_reflex_point_index->add(b.m_x, b.m_y);
        }
    }

    sort_and_remap();
    // Joining appends copies at the end of the array, so the order must be restored before the ear
    // search.
    if (m_paths.size() > 1) {
        join_paths_into_one_poly();
        sort_and_remap();
    }
    // A ring of n vertices yields n - 2 triangles of six floats: 10 vertices give 10 * 6 - 12 =
    // 48.
    const long long room = (long long)m_verts.size() * 6 - 12;
    if (room > 0)
        m_out->reserve(m_out->size() + (size_t)room);
}

// Orders the vertices by x, then y, and rewrites links and leftmost indices through the inverse
// permutation: if order[0] is 5, new_index[5] is 0 and a link to 5 becomes 0.
void tristate::sort_and_remap()
{
    const int n = (int)m_verts.size();
    std::vector<int> order((size_t)n);
    for (int i = 0; i < n; ++i)
        order[(size_t)i] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const poly_vert& va = m_verts[(size_t)a];
        const poly_vert& vb = m_verts[(size_t)b];
        if (va.m_x != vb.m_x)
            return va.m_x < vb.m_x;
        return va.m_y < vb.m_y;
    });
    std::vector<int> new_index((size_t)n);
    for (int i = 0; i < n; ++i)
        new_index[(size_t)order[(size_t)i]] = i;
    std::vector<poly_vert> sorted((size_t)n);
    for (int i = 0; i < n; ++i) {
        poly_vert v = m_verts[(size_t)order[(size_t)i]];
        v.m_next = new_index[(size_t)v.m_next];
        v.m_prev = new_index[(size_t)v.m_prev];
        sorted[(size_t)i] = v;
    }
    m_verts.swap(sorted);
    for (path_info& p : m_paths)
        p.m_leftmost_vert = new_index[(size_t)p.m_leftmost_vert];
}

bool tristate::any_edge_intersects(const grid_index_box& edges, int v0, int v1) const
{
    const poly_vert& a = m_verts[(size_t)v0];
    const poly_vert& b = m_verts[(size_t)v1];
    bool blocked = false;
    edges.query(std::min(a.m_x, b.m_x), std::min(a.m_y, b.m_y), std::max(a.m_x, b.m_x), std::max(a.m_y, b.m_y),
                [&](float x0, float y0, float x1, float y1) {
                    if (blocked || (x0 == x1 && y0 == y1))
                        return;
                    // The bridge's ends strictly on either side of the edge, and the edge not wholly on one side of the bridge.
                    const double ex = (double)x1 - x0, ey = (double)y1 - y0;
                    const int sa = sign(cross(ex, ey, a.m_x - (double)x0, a.m_y - (double)y0));
                    const int sb = sign(cross(ex, ey, b.m_x - (double)x0, b.m_y - (double)y0));
                    // Zero means that an end of the bridge lies on the edge's line, so edges that
                    // share a vertex with the bridge do not block it.
                    if (sa * sb >= 0)
                        return;
                    const double bx = (double)b.m_x - a.m_x, by = (double)b.m_y - a.m_y;
                    const int s0 = sign(cross(bx, by, x0 - (double)a.m_x, y0 - (double)a.m_y));
                    const int s1 = sign(cross(bx, by, x1 - (double)a.m_x, y1 - (double)a.m_y));
                    // An edge ending on the bridge gives 0 and blocks as well: for bridge
                    // (0,0)-(4,0), edge (2,-1)-(2,0) gives -1 and 0.
                    if (s0 * s1 > 0)
                        return;
                    blocked = true;
                });
    return blocked;
}

void tristate::join_paths_into_one_poly()
{
    // In this order each vertex with an index below a path's leftmost one belongs to a path
    // already joined, so a bridge never links two unjoined paths.
    std::stable_sort(m_paths.begin(), m_paths.end(),
                     [](const path_info& a, const path_info& b) { return a.m_leftmost_vert < b.m_leftmost_vert; });
    grid_index_box edges(m_min_x, m_min_y, m_max_x, m_max_y, (int)m_verts.size());
    for (const poly_vert& v : m_verts) {
        const poly_vert& n = m_verts[(size_t)v.m_next];
        edges.add(v.m_x, v.m_y, n.m_x, n.m_y);
    }
    for (size_t i = 1; i < m_paths.size(); ++i) {
        const int l = m_paths[i].m_leftmost_vert;
        if (l <= 0)
            continue;
        // The nearest vertex in sort order stays the choice if every candidate is blocked.
        int v = l - 1;
        for (int candidate = l - 1; candidate >= 0; --candidate) {
            if (!any_edge_intersects(edges, candidate, l)) {
                v = candidate;
                break;
            }
        }
        const int l2 = (int)m_verts.size();
        const int v2 = l2 + 1;
        // The ring becomes v -> l ... l_prev -> l2 -> v2 -> v_next: over the bridge, once around
        // the path, and back along the copies.
        m_verts.push_back(m_verts[(size_t)l]);
        m_verts.push_back(m_verts[(size_t)v]);
        const int l_prev = m_verts[(size_t)l].m_prev;
        const int v_next = m_verts[(size_t)v].m_next;
        m_verts[(size_t)v].m_next = l;
        m_verts[(size_t)l].m_prev = v;
        m_verts[(size_t)l2].m_next = v2;
        m_verts[(size_t)v2].m_prev = l2;
        m_verts[(size_t)l_prev].m_next = l2;
        m_verts[(size_t)l2].m_prev = l_prev;
        m_verts[(size_t)v2].m_next = v_next;
        m_verts[(size_t)v_next].m_prev = v2;
        // Entered so that later bridges are tested against this one too.
        edges.add(m_verts[(size_t)v].m_x, m_verts[(size_t)v].m_y, m_verts[(size_t)l].m_x, m_verts[(size_t)l].m_y);
    }
}

void tristate::clip_all()
{
    while (find_and_clip_ear()) {
        if (m_debug_halt_step > 0 && --m_debug_halt_step == 0) {
            debug_ring();
            return;
        }
    }
}

// Scans rightwards from m_cursor for a vertex that can be cut, passing over clipped ones and lone
// ones linked to themselves. Returns false at the end of the array; vertices that fail the tests
// then stay unclipped.
bool tristate::find_and_clip_ear()
{
    const int n = (int)m_verts.size();
    for (; m_cursor < n; ++m_cursor) {
        const int v = m_cursor;
        if (m_verts[(size_t)v].m_state == CLIPPED || m_verts[(size_t)v].m_prev == v)
            continue;
        const int p = m_verts[(size_t)v].m_prev;
        const int e = find_ear_vertex(p, v);
        if (e < 0)
            continue;
        clip(p, v, e);
        return true;
    }
    return false;
}

void tristate::clip(int p, int v, int e)
{
    poly_vert& pv = m_verts[(size_t)v];
    if (e != pv.m_next) {
        // e follows another vertex c at v's position: c takes v's old successor, v goes on to e.
        const int c = m_verts[(size_t)e].m_prev;
        // Links p -> v -> old_next and x -> c -> e become p -> v -> e and x -> c -> old_next. The
        // outline keeps its shape because c and v coincide.
        const int old_next = pv.m_next;
        m_verts[(size_t)c].m_next = old_next;
        m_verts[(size_t)old_next].m_prev = c;
        pv.m_next = e;
        m_verts[(size_t)e].m_prev = v;
    }
    pv.m_state = CLIPPED;
    pv.m_next = pv.m_prev = v;
    m_verts[(size_t)p].m_next = e;
    m_verts[(size_t)e].m_prev = p;

    // p and e have new neighbours and may be ears now. The walk back covers the whole run of
    // coincident vertices, since find_ear_vertex weighs them together.
    m_cursor = std::min({m_cursor, p, v, e});
    while (m_cursor > 0 && m_verts[(size_t)m_cursor - 1].at(m_verts[(size_t)m_cursor]))
        --m_cursor;

    if (p != e && v != e) {
        for (int k : {p, v, e}) {
            m_out->push_back(m_verts[(size_t)k].m_x);
            m_out->push_back(m_verts[(size_t)k].m_y);
        }
    }
}

// Returns the vertex e that makes (p, t, e) an ear, or -1. Each unclipped vertex at t's position
// is considered, so e may be the successor of a vertex other than t; clip then swaps the
// successors.
int tristate::find_ear_vertex(int p, int t)
{
    const poly_vert& P = m_verts[(size_t)p];
    const poly_vert& T = m_verts[(size_t)t];
    // A vertex on top of its predecessor is cut without further tests, unless only these two are
    // left.
    if (T.at(P)) {
        const int next = T.m_next;
        return next == p ? -1 : next;
    }
    int run_begin = t, run_end = t + 1;
    while (run_begin > 0 && m_verts[(size_t)run_begin - 1].at(T))
        --run_begin;
    while (run_end < (int)m_verts.size() && m_verts[(size_t)run_end].at(T))
        ++run_end;

    int e = -1;
    for (int c = run_begin; c < run_end; ++c) {
        const poly_vert& cv = m_verts[(size_t)c];
        if (cv.m_state == CLIPPED)
            continue;
        const int n = cv.m_next;
        if (!(turn(P, T, m_verts[(size_t)n]) > 0))
            continue;
        if (e < 0) {
            e = n;
            continue;
        }
        // Takes the successor with the sharpest left turn. With P (0,0), T (2,0) and e at (4,2), a
        // successor at (2,2) gives turn(T, e, n) = 4, which is not below 0, so it replaces e and
        // narrows the angle from 135 to 90 degrees.
        const bool e_left = turn(P, T, m_verts[(size_t)e]) > 0;
        if (!(e_left && turn(T, m_verts[(size_t)e], m_verts[(size_t)n]) < 0))
            e = n;
    }
    if (e < 0)
        return -1;
    const poly_vert& E = m_verts[(size_t)e];
    const bool e_left = turn(P, T, E) > 0;

    int k1 = 0, k2 = 0;
    for (int c = run_begin; c < run_end; ++c) {
        const poly_vert& cv = m_verts[(size_t)c];
        if (cv.m_state == CLIPPED)
            continue;
        // Only incoming edges need this test, since an outgoing one inside the angle would have
        // been chosen as e above.
        const poly_vert& q = m_verts[(size_t)cv.m_prev];
        if (!q.at(P) && !q.at(E) && turn(P, T, q) > 0 && (!e_left || turn(T, E, q) >= 0)) {
            debug_marker(p, t, e, 0);
            return -1; // an edge enters the run inside the ear's angle
        }
        const poly_vert& nv = m_verts[(size_t)cv.m_next];
        // Net count of ring edges running from P to T and from T to E. A side walked both ways, as
        // a bridge is, adds 1 and takes off 1; the ear is refused if neither side keeps a positive
        // count.
        k1 += (q.at(P) ? 1 : 0) - (nv.at(P) ? 1 : 0);
        k2 += (nv.at(E) ? 1 : 0) - (q.at(E) ? 1 : 0);
    }
    if (k1 < 1 && k2 < 1) {
        debug_marker(p, t, e, 1);
        return -1;
    }
    if (any_reflex_vert_in_triangle(p, t, e)) {
        debug_marker(p, t, e, 2);
        return -1;
    }
    return e;
}

// The index visits whole cells, so each point is tested against the triangle itself, borders
// included. Points at a corner are ignored, because the ear's own corners and their duplicates may
// be indexed.
bool tristate::any_reflex_vert_in_triangle(int p, int t, int e) const
{
    const poly_vert& P = m_verts[(size_t)p];
    const poly_vert& T = m_verts[(size_t)t];
    const poly_vert& E = m_verts[(size_t)e];
    const float x0 = std::min({P.m_x, T.m_x, E.m_x}), x1 = std::max({P.m_x, T.m_x, E.m_x});
    const float y0 = std::min({P.m_y, T.m_y, E.m_y}), y1 = std::max({P.m_y, T.m_y, E.m_y});
    bool found = false;
    m_reflex_point_index->query(x0, y0, x1, y1, [&](float x, float y) {
        if (found)
            return;
        poly_vert r;
        r.m_x = x;
        r.m_y = y;
        if (r.at(P) || r.at(T) || r.at(E))
            return;
        if (turn(P, T, r) >= 0 && turn(T, E, r) >= 0 && turn(E, P, r) >= 0)
            found = true;
    });
    return found;
}

void tristate::debug_segment(float x0, float y0, float x1, float y1)
{
    m_debug_edges->insert(m_debug_edges->end(), {x0, y0, x1, y1});
}

// A square, a cross or a plus around the candidate ear's centre.
void tristate::debug_marker(int p, int t, int e, int kind)
{
    if (m_debug_edges == nullptr)
        return;
    const float cx = (m_verts[(size_t)p].m_x + m_verts[(size_t)t].m_x + m_verts[(size_t)e].m_x) / 3;
    const float cy = (m_verts[(size_t)p].m_y + m_verts[(size_t)t].m_y + m_verts[(size_t)e].m_y) / 3;
    const float h = 200;
    // The kinds follow the tests in find_ear_vertex: 0 for an edge entering the angle, 1 for sides
    // that cancel out, 2 for a point inside the triangle.
    if (kind == 0) {
        debug_segment(cx - h, cy - h, cx + h, cy - h);
        debug_segment(cx + h, cy - h, cx + h, cy + h);
        debug_segment(cx + h, cy + h, cx - h, cy + h);
        debug_segment(cx - h, cy + h, cx - h, cy - h);
    } else if (kind == 1) {
        debug_segment(cx - h, cy - h, cx + h, cy + h);
        debug_segment(cx - h, cy + h, cx + h, cy - h);
    } else {
        debug_segment(cx - h, cy, cx + h, cy);
        debug_segment(cx, cy - h, cx, cy + h);
    }
}

// Called only when the halt step is reached; without one, debug_edges receives markers alone.
void tristate::debug_ring()
{
    if (m_debug_edges == nullptr)
        return;
    for (const poly_vert& v : m_verts) {
        if (v.m_state == CLIPPED)
            continue;
        const poly_vert& n = m_verts[(size_t)v.m_next];
        debug_segment(v.m_x, v.m_y, n.m_x, n.m_y);
    }
}

} // namespace

void compute(std::vector<float>* result, int path_count, const std::vector<float> paths[], int debug_halt_step,
             std::vector<float>* debug_edges)
{
    if (path_count <= 0)
        return;
    tristate state(result, debug_halt_step, debug_edges);
    // With no points at all, init returns before it builds the reflex index, and clip_all then
    // finds no vertex that would need it.
    state.init(path_count, paths);
    state.clip_all();
}

} // namespace ear_clip_triangulate
} // namespace fplayer
