/*
 * Turns outlines given edge by edge into trapezoids per fill style and line strips per path.
 * Between begin_shape and end_shape the edges, with curves flattened, gather twice: as downward
 * segments for the whole shape and as points in drawing order for the current path. end_path hands
 * over its strip at once, while fills wait for end_shape, so a shape's strips reach the accepter
 * before its trapezoids. Fills go through one sweep if that succeeds, otherwise through horizontal
 * slabs. All of it shares one static state, so tesselations cannot be nested.
 */
#include "fplayer/src/fplayer/fplayer_tesselate.h"

#include "fplayer/src/fplayer/fplayer_trapezoid_cores.h"
#include "fplayer/src/fplayer/fplayer_trapezoid_sweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fplayer {
namespace tesselate {

namespace {

// The one open tesselation.
struct state {
    // Not owned; set by begin_shape and null again after end_shape.
    trapezoid_accepter* m_accepter = nullptr;
    std::vector<fill_segment> m_segments;
    std::vector<point> m_current_path;
    point m_last_point;
    int m_current_left_style = -1;
    int m_current_right_style = -1;
    int m_current_line_style = -1;
    float m_tolerance = 1.0f;
    // Set by the first path with a fill on either side and kept until the next begin_shape;
    // without it the segments are dropped unswept.
    bool m_shape_has_fill = false;
    // This switch and the next one outlive begin_shape, which resets neither.
    bool m_slabs_only = false;
    bool m_core_cuts = true;
    trapezoid_list m_swept;
    std::vector<trapezoid> m_style_traps;
};

state& s()
{
    static state the_state;
    return the_state;
}

// Among segments with the same top the shortest comes first, so the first of a group tells where
// the nearest end lies.
bool compare_segment_y(const fill_segment& a, const fill_segment& b)
{
    if (a.m_begin.m_y != b.m_begin.m_y)
        return a.m_begin.m_y < b.m_begin.m_y;
    return (a.m_end.m_y - a.m_begin.m_y) < (b.m_end.m_y - b.m_begin.m_y);
}

bool compare_segment_x(const fill_segment& a, const fill_segment& b)
{
    if (a.m_begin.m_x != b.m_begin.m_x)
        return a.m_begin.m_x < b.m_begin.m_x;
    return a.m_end.m_x < b.m_end.m_x;
}

// Neighbours that cross inside the slab are uncrossed; an edge traversed both ways cancels.
void uncross(std::vector<fill_segment>& slab)
{
    size_t i = 0;
    while (i + 1 < slab.size()) {
        fill_segment& a = slab[i];
        fill_segment& b = slab[i + 1];
        if (a.m_end.m_x > b.m_end.m_x) {
            // The closer pair of ends is taken as the crossing. With a going 0 to 10 and b 1 to 4,
            // the tops are closer (1 against 6): the segments change places with their styles but
            // the tops stay, giving 0 to 4 and 1 to 10. Otherwise only the bottoms are exchanged
            // and the styles stay.
            if (std::fabs(a.m_begin.m_x - b.m_begin.m_x) < std::fabs(a.m_end.m_x - b.m_end.m_x)) {
                const float ax = a.m_begin.m_x, bx = b.m_begin.m_x;
                std::swap(a, b);
                a.m_begin.m_x = ax;
                b.m_begin.m_x = bx;
            } else {
                std::swap(a.m_end.m_x, b.m_end.m_x);
            }
        } else if (a.m_begin.m_x == b.m_begin.m_x && a.m_end.m_x == b.m_end.m_x &&
                   a.m_left_style == b.m_right_style && a.m_right_style == b.m_left_style) {
            // i stays put, since a new pair has moved into this place.
            slab.erase(slab.begin() + (long)i, slab.begin() + (long)i + 2);
            continue;
        }
        ++i;
    }
}

void emit_slab(const std::vector<fill_segment>& slab)
{
    if (slab.empty())
        return;
    // The leftmost edge decides for the whole slab which side's style fills the gap to the next
    // edge: if it has a fill only on its right, right styles are read, otherwise left ones.
    const bool use_right = slab[0].m_left_style == -1 && slab[0].m_right_style >= 0;
    for (size_t i = 0; i + 1 < slab.size(); ++i) {
        const fill_segment& l = slab[i];
        const fill_segment& r = slab[i + 1];
        const int style = use_right ? l.m_right_style : l.m_left_style;
        if (style < 0)
            continue;
        trapezoid tr;
        tr.m_y0 = l.m_begin.m_y;
        tr.m_y1 = l.m_end.m_y;
        tr.m_lx0 = l.m_begin.m_x;
        tr.m_lx1 = l.m_end.m_x;
        tr.m_rx0 = r.m_begin.m_x;
        tr.m_rx1 = r.m_end.m_x;
        s().m_accepter->accept_trapezoid(style, tr);
    }
}

// Emits the slab y0..y1 of segments i0..i1-1 (all beginning at y0) and moves their tops down to y1.
void peel_off_and_emit(int i0, int i1, float y0, float y1)
{
    // A slab without height emits nothing and leaves its segments unmoved; the caller steps over
    // the flat ones.
    if (y0 == y1)
        return;
    std::vector<fill_segment> slab;
    slab.reserve((size_t)(i1 - i0));
    for (int i = i0; i < i1; ++i) {
        fill_segment& f = s().m_segments[(size_t)i];
        const float dy = f.m_end.m_y - f.m_begin.m_y;
        // For a segment from (0, 0) to (10, 20) cut at y1 = 5, t is 0.25 and the cut lies at (2.5,
        // 5).
        const float t = dy > 0 ? (y1 - f.m_begin.m_y) / dy : 1.0f;
        const point cut(f.m_begin.m_x + t * (f.m_end.m_x - f.m_begin.m_x), y1);
        slab.push_back(f);
        slab.back().m_end = cut;
        f.m_begin = cut;
    }
    // Both following steps look only at neighbours, so the slab has to run from left to right
    // first.
    std::sort(slab.begin(), slab.end(), compare_segment_x);
    uncross(slab);
    emit_slab(slab);
}

// The tolerance is three quarters of a pixel: rectangles narrower than about 15 pixels are not
// worth their extra pieces.
float min_core_width()
{
    return 20 * s().m_tolerance;
}

void emit_swept()
{
    state& st = s();
    if (!st.m_core_cuts) {
        for (const auto& t : st.m_swept)
            st.m_accepter->accept_trapezoid(t.first, t.second);
        st.m_swept.clear();
        return;
    }
    // Each style's trapezoids together, in the order the sweep closed them.
    std::stable_sort(st.m_swept.begin(), st.m_swept.end(),
                     [](const std::pair<int, trapezoid>& a, const std::pair<int, trapezoid>& b) {
                         return a.first < b.first;
                     });
    for (size_t i = 0; i < st.m_swept.size();) {
        const int style = st.m_swept[i].first;
        st.m_style_traps.clear();
        // cut_cores gets the trapezoids of a single style, so pieces of different fills are never
        // merged into one run.
        for (; i < st.m_swept.size() && st.m_swept[i].first == style; ++i)
            st.m_style_traps.push_back(st.m_swept[i].second);
        cut_cores(&st.m_style_traps, min_core_width());
        for (const trapezoid& t : st.m_style_traps)
            st.m_accepter->accept_trapezoid(style, t);
    }
    st.m_swept.clear();
}

void output_current_segments()
{
    std::vector<fill_segment>& segs = s().m_segments;
    if (!s().m_shape_has_fill || segs.empty())
        return;
    // When the sweep returns false, the same segments go through the slabs below.
    if (!s().m_slabs_only && sweep_trapezoids(segs, &s().m_swept)) {
        emit_swept();
        segs.clear();
        return;
    }
    std::stable_sort(segs.begin(), segs.end(), compare_segment_y);
    const int count = (int)segs.size();
    int i = 0;
    while (i < count) {
        int k = i + 1;
        while (k < count && segs[(size_t)k].m_begin.m_y <= segs[(size_t)i].m_begin.m_y)
            ++k;
        // Cut segments now share their top with those that begin there, so the group is ordered by
        // remaining height again.
        std::stable_sort(segs.begin() + i, segs.begin() + k, compare_segment_y);
        const float y0 = segs[(size_t)i].m_begin.m_y;
        const float y1 = segs[(size_t)i].m_end.m_y;
        // A slab ends at the nearest end or at the next beginning, whichever comes first. Segments
        // spanning y 0-6, 0-10 and 4-8 give the slabs 0-4, 4-6, 6-8 and 8-10.
        if (k < count && segs[(size_t)k].m_begin.m_y < y1) {
            peel_off_and_emit(i, k, y0, segs[(size_t)k].m_begin.m_y);
            continue;
        }
        peel_off_and_emit(i, k, y0, y1);
        // Finished segments stand at the front of the group because it is sorted by height.
        while (i < count && segs[(size_t)i].m_end.m_y <= y1)
            ++i;
    }
    segs.clear();
}

} // namespace

void use_slabs_only(bool on)
{
    s().m_slabs_only = on;
}

void use_core_cuts(bool on)
{
    s().m_core_cuts = on;
}

void begin_shape(trapezoid_accepter* accepter, float curve_error_tolerance)
{
    state& st = s();
    st.m_accepter = accepter;
    st.m_segments.clear();
    st.m_current_path.clear();
    st.m_tolerance = usable_tolerance(curve_error_tolerance);
    st.m_current_left_style = st.m_current_right_style = st.m_current_line_style = -1;
    st.m_shape_has_fill = false;
}

void begin_path(int style_left, int style_right, int line_style, float ax, float ay)
{
    state& st = s();
    st.m_current_left_style = style_left;
    st.m_current_right_style = style_right;
    st.m_current_line_style = line_style;
    st.m_last_point = point(ax, ay);
    st.m_current_path.clear();
    st.m_current_path.push_back(st.m_last_point);
    if (style_left != -1 || style_right != -1)
        st.m_shape_has_fill = true;
}

void add_line_segment(float ax, float ay)
{
    state& st = s();
    fill_segment f;
    f.m_begin = st.m_last_point;
    f.m_end = point(ax, ay);
    f.m_left_style = st.m_current_left_style;
    f.m_right_style = st.m_current_right_style;
    f.m_line_style = st.m_current_line_style;
    // Reversing a segment's direction also exchanges its sides, so the styles are swapped along
    // with the ends.
    if (f.m_end.m_y < f.m_begin.m_y) {
        std::swap(f.m_begin, f.m_end);
        std::swap(f.m_left_style, f.m_right_style);
    }
    st.m_segments.push_back(f);
    // Taken from the arguments, because f.m_end is the old point after a swap.
    st.m_last_point = point(ax, ay);
    st.m_current_path.push_back(st.m_last_point);
}

void add_curve_segment(float cx, float cy, float ax, float ay)
{
    state& st = s();
    if (cx == ax && cy == ay) {
        add_line_segment(ax, ay);
        return;
    }
    // The callback receives end points only; the start is already in the path. The depth limit of
    // 12 caps a curve at 4096 pieces.
    subdivide_curve(st.m_last_point.m_x, st.m_last_point.m_y, cx, cy, ax, ay, st.m_tolerance,
                    [](float x, float y) { add_line_segment(x, y); });
}

void end_path()
{
    state& st = s();
    // A path holding only its starting point gives no strip.
    if (st.m_current_line_style >= 0 && st.m_current_path.size() > 1 && st.m_accepter)
        st.m_accepter->accept_line_strip(st.m_current_line_style, st.m_current_path.data(),
                                         (int)st.m_current_path.size());
    st.m_current_path.clear();
}

void end_shape()
{
    state& st = s();
    if (st.m_accepter)
        output_current_segments();
    st.m_segments.clear();
    st.m_accepter = nullptr;
    st.m_current_path.clear();
    st.m_current_path.shrink_to_fit();
}

} // namespace tesselate
} // namespace fplayer
