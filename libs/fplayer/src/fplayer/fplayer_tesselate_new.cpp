/*
 * Glues paths into closed rings per fill style and turns the rings into triangle lists. begin_path
 * opens a part and add_curve_segment extends it with flattened points; end_path delivers the line
 * strip while the part still has its drawn direction. end_shape then puts fills on the right side,
 * joins parts end to end, triangulates the closed ones and tells the accepter that the shape is
 * done. The parts live in one static state, so only one shape can be open at a time.
 */
#include "fplayer/src/fplayer/fplayer_tesselate_new.h"

#include "fplayer/src/base/ear_clip_triangulate_float.h"
#include "fplayer/src/fplayer/fplayer_tesselate.h"

#include <algorithm>
#include <vector>

namespace fplayer {
namespace tesselate_new {

namespace {

struct path_part {
    // A right style of -1 also marks a part that has been glued into another; it stays in the list
    // but is passed over.
    int m_left_style = -1, m_right_style = -1, m_line_style = -1;
    bool m_closed = false;
    // Set once the ring has been handed to a triangulation, so that it is not filled twice.
    bool m_processed = false;
    std::vector<point> m_verts;
};

struct state {
    mesh_accepter* m_accepter = nullptr;
    std::vector<path_part> m_path_parts;
    point m_last_point;
    float m_tolerance = 1.0f;
};

state& s()
{
    static state the_state;
    return the_state;
}

bool same(const point& a, const point& b)
{
    // The comparison is exact: ends that differ by the slightest rounding are not joined.
    return a.m_x == b.m_x && a.m_y == b.m_y;
}

void append_point(float x, float y)
{
    // Remembered even when no part is open, as the start of the next curve.
    s().m_last_point = point(x, y);
    if (!s().m_path_parts.empty())
        s().m_path_parts.back().m_verts.push_back(s().m_last_point);
}

// Closes part i or glues it to a part of the same fill that continues it; true when something changed.
bool try_to_combine_path(int i)
{
    std::vector<path_part>& parts = s().m_path_parts;
    path_part& pi = parts[(size_t)i];
    if (pi.m_closed || pi.m_right_style == -1 || pi.m_verts.empty())
        return false;
    if (same(pi.m_verts.front(), pi.m_verts.back())) {
        pi.m_closed = true;
        return true;
    }
    for (size_t j = 0; j < parts.size(); ++j) {
        path_part& pj = parts[j];
        if ((int)j == i || pj.m_closed || pj.m_right_style != pi.m_right_style || pj.m_verts.empty())
            continue;
        if (same(pj.m_verts.front(), pi.m_verts.back())) {
            // The shared point is skipped: A, B, C followed by C, D becomes A, B, C, D. Whether
            // the result is closed shows only when this part is tried again.
            pi.m_verts.insert(pi.m_verts.end(), pj.m_verts.begin() + 1, pj.m_verts.end());
            pj.m_right_style = -1;
            return true;
        }
        if (same(pj.m_verts.back(), pi.m_verts.front())) {
            pj.m_verts.insert(pj.m_verts.end(), pi.m_verts.begin() + 1, pi.m_verts.end());
            pi.m_right_style = -1;
            return true;
        }
    }
    return false;
}

// Afterwards every fill lies on the right of its part.
void normalise_sides()
{
    std::vector<path_part>& parts = s().m_path_parts;
    // Copies appended below need no visit, since their left style is already -1.
    const size_t count = parts.size();
    for (size_t i = 0; i < count; ++i) {
        if (parts[i].m_left_style < 0)
            continue;
        // Reversing the points turns the left side into the right one.
        if (parts[i].m_right_style == -1) {
            parts[i].m_right_style = parts[i].m_left_style;
            parts[i].m_left_style = -1;
            std::reverse(parts[i].m_verts.begin(), parts[i].m_verts.end());
        } else {
            // An edge between two fills serves both. With left 2 and right 5, this part keeps 5
            // and a reversed copy carries 2. It is copied before push_back, which may move the
            // parts in memory.
            path_part copy = parts[i];
            copy.m_right_style = parts[i].m_left_style;
            copy.m_left_style = -1;
            std::reverse(copy.m_verts.begin(), copy.m_verts.end());
            parts[i].m_left_style = -1;
            parts.push_back(copy);
        }
    }
}

// Starts over after each change, as a part that just grew may now close or meet another. It ends
// because a change either closes an open part or retires one, and neither is undone.
void combine_parts()
{
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t i = 0; i < s().m_path_parts.size() && !changed; ++i)
            changed = try_to_combine_path((int)i);
    }
}

bool fillable(const path_part& p)
{
    return !p.m_processed && p.m_right_style != -1 && p.m_closed && !p.m_verts.empty();
}

// The ring without its closing point, as x, y floats.
std::vector<float> ring_of(path_part& p)
{
    p.m_processed = true;
    std::vector<float> ring;
    // The last point repeats the first in a closed part and is left out.
    for (size_t k = 0; k + 1 < p.m_verts.size(); ++k) {
        ring.push_back(p.m_verts[k].m_x);
        ring.push_back(p.m_verts[k].m_y);
    }
    return ring;
}

void triangulate_fills()
{
    std::vector<path_part>& parts = s().m_path_parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!fillable(parts[i]))
            continue;
        const int style = parts[i].m_right_style;
        std::vector<std::vector<float>> polys;
        polys.push_back(ring_of(parts[i]));
        // Gathers the remaining closed rings of this style into the same call, so a style yields
        // at most one batch of triangles.
        for (size_t j = i + 1; j < parts.size(); ++j)
            if (fillable(parts[j]) && parts[j].m_right_style == style)
                polys.push_back(ring_of(parts[j]));
        std::vector<float> triangles;
        ear_clip_triangulate::compute(&triangles, (int)polys.size(), polys.data(), -1, nullptr);
        if (triangles.empty())
            continue;
        std::vector<point> pts(triangles.size() / 2);
        for (size_t k = 0; k < pts.size(); ++k)
            pts[k] = point(triangles[k * 2], triangles[k * 2 + 1]);
        // A triangle takes six floats, three points of x and y: 12 floats make 6 points and 2
        // triangles.
        s().m_accepter->begin_triangles(style, (int)(triangles.size() / 6));
        s().m_accepter->accept_triangles(pts.data(), (int)pts.size());
        s().m_accepter->end_triangles();
    }
}

} // namespace

void begin_shape(mesh_accepter* accepter, float curve_error_tolerance)
{
    s().m_tolerance = tesselate::usable_tolerance(curve_error_tolerance);
    s().m_accepter = accepter;
    s().m_path_parts.clear();
}

void begin_path(int style_left, int style_right, int line_style, float ax, float ay)
{
    path_part p;
    p.m_left_style = style_left;
    p.m_right_style = style_right;
    p.m_line_style = line_style;
    s().m_path_parts.push_back(p);
    // Comes after the push, so that the starting point lands in the new part.
    append_point(ax, ay);
}

void add_curve_segment(float cx, float cy, float ax, float ay)
{
    // A control point equal to the end point means a straight edge, which needs one point only.
    if (cx == ax && cy == ay) {
        append_point(ax, ay);
        return;
    }
    const point from = s().m_last_point;
    tesselate::subdivide_curve(from.m_x, from.m_y, cx, cy, ax, ay, s().m_tolerance,
                               [](float x, float y) { append_point(x, y); });
}

void end_path()
{
    if (s().m_path_parts.empty() || s().m_accepter == nullptr)
        return;
    const path_part& p = s().m_path_parts.back();
    if (p.m_line_style >= 0 && p.m_verts.size() >= 2)
        s().m_accepter->accept_line_strip(p.m_line_style, p.m_verts.data(), (int)p.m_verts.size());
}

void end_shape()
{
    if (s().m_accepter) {
        // The order matters: combining compares right styles only, and triangulation takes only
        // parts that combining has closed. Parts still open at the end give no triangles.
        normalise_sides();
        combine_parts();
        triangulate_fills();
        s().m_accepter->end_shape();
    }
    s().m_accepter = nullptr;
    s().m_path_parts.clear();
}

} // namespace tesselate_new
} // namespace fplayer
