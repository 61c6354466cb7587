/*
 * Turns a shape's fill segments into styled trapezoids by moving a horizontal line down through
 * the y values where segments begin or end. Segments first pass through usable_edges, which drops
 * horizontal and cancelling ones, and then go into a sweep, which keeps those that meet the line
 * in a set ordered from left to right. Each gap between two neighbours remembers the y where it
 * opened, and a filled gap becomes a trapezoid when its neighbours change or the style rule flips.
 * Contact that breaks the order fails the run and discards the result. Segments must run
 * downwards, with begin y less than end y.
 */
#include "fplayer/src/fplayer/fplayer_trapezoid_sweep.h"

#include "fplayer/src/fplayer/fplayer_float_key.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

namespace fplayer {
namespace tesselate {

namespace {

struct edge {
    double bx, by, ex, ey;
    int left, right;

    // Exact at the ends, so that neighbours sharing a vertex meet there bit for bit.
    double x_at(double y) const
    {
        if (y <= by)
            return bx;
        if (y >= ey)
            return ex;
        // With ends (0, 0) and (10, 20), y = 5 gives 0 + 5 * 10 / 20 = 2.5. The two tests above
        // leave only y strictly between the ends, so the divisor is not zero.
        return bx + (y - by) * (ex - bx) / (ey - by);
    }
};

// The end points of a segment, bit for bit.
using segment_key = float_key<4>;
using segment_hash = float_key_hash<4>;

segment_key key_of(const fill_segment& f)
{
    return segment_key::of({f.m_begin.m_x, f.m_begin.m_y, f.m_end.m_x, f.m_end.m_y});
}

bool finite(const fill_segment& f)
{
    return std::isfinite(f.m_begin.m_x) && std::isfinite(f.m_begin.m_y) && std::isfinite(f.m_end.m_x) &&
           std::isfinite(f.m_end.m_y);
}

// The segments that bound rows (horizontal ones bound none), without the pairs that cancel;
// false for a coordinate that is not finite.
bool usable_edges(const std::vector<fill_segment>& segments, std::vector<edge>* edges)
{
    std::unordered_map<segment_key, std::vector<size_t>, segment_hash> open;
    std::vector<bool> cancelled(segments.size(), false);
    for (size_t i = 0; i < segments.size(); ++i) {
        const fill_segment& f = segments[i];
        // Tested before horizontal segments are skipped, so a bad coordinate in any segment
        // rejects the shape, and does so before anything is added to edges.
        if (!finite(f))
            return false;
        if (f.m_begin.m_y == f.m_end.m_y)
            continue;
        // The copies of this edge still waiting for a partner. A matched one leaves the list, so a
        // third copy cannot cancel against it again and stays in the sweep.
        std::vector<size_t>& same = open[key_of(f)];
        const auto partner = std::find_if(same.begin(), same.end(), [&](size_t j) {
            return segments[j].m_left_style == f.m_right_style && segments[j].m_right_style == f.m_left_style;
        });
        if (partner != same.end()) {
            cancelled[*partner] = cancelled[i] = true;
            same.erase(partner);
        } else {
            same.push_back(i);
        }
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        const fill_segment& f = segments[i];
        if (cancelled[i] || f.m_begin.m_y == f.m_end.m_y)
            continue;
        edges->push_back({f.m_begin.m_x, f.m_begin.m_y, f.m_end.m_x, f.m_end.m_y, f.m_left_style, f.m_right_style});
    }
    return true;
}

class sweep {
public:
    // The set's comparator holds this object's address, so a sweep must stay where it was built
    // and not be copied or moved.
    sweep(std::vector<edge> edges, trapezoid_list* out)
        : m_edges(std::move(edges)), m_active(order{this}), m_where(m_edges.size()),
          m_gap_start(m_edges.size(), k_none), m_out(out)
    {
    }

    bool run()
    {
        std::vector<int> starts(m_edges.size()), ends(m_edges.size());
        for (size_t i = 0; i < m_edges.size(); ++i)
            starts[i] = ends[i] = (int)i;
        std::sort(starts.begin(), starts.end(), [this](int a, int b) { return m_edges[a].by < m_edges[b].by; });
        std::sort(ends.begin(), ends.end(), [this](int a, int b) { return m_edges[a].ey < m_edges[b].ey; });
        size_t s = 0, e = 0;
        // An edge ends below its start, so once the ends run out there are no starts left either.
        while (e < ends.size() && !m_failed) {
            const double y = s < starts.size() ? std::min(m_edges[starts[s]].by, m_edges[ends[e]].ey)
                                               : m_edges[ends[e]].ey;
            // Ends go before starts at the same y, so a segment that takes over from another at a
            // shared vertex never stands beside it in the set.
            for (; e < ends.size() && m_edges[ends[e]].ey == y; ++e)
                remove(ends[e], y);
            size_t s_end = s;
            while (s_end < starts.size() && m_edges[starts[s_end]].by == y)
                ++s_end;
            // Segments are put in order half-way down the slab they begin, where no two touch.
            double next = std::numeric_limits<double>::infinity();
            if (s_end < starts.size())
                next = m_edges[starts[s_end]].by;
            if (e < ends.size())
                next = std::min(next, m_edges[ends[e]].ey);
            // Must be set before the inserts, whose comparisons read it. Segments already in the
            // set keep their order at the new y because check_pair rejects neighbours that cross.
            // With starts at 0 and 4 and ends at 10, the two slabs compare at 2 and 7.
            m_compare_y = (y + next) * 0.5;
            for (; s < s_end && !m_failed; ++s)
                insert(starts[s], y);
            check_style_rule(y);
        }
        return !m_failed;
    }

private:
    static constexpr double k_none = std::numeric_limits<double>::quiet_NaN();

    struct order {
        const sweep* s;
        bool operator()(int a, int b) const
        {
            return s->m_edges[a].x_at(s->m_compare_y) < s->m_edges[b].x_at(s->m_compare_y);
        }
    };
    typedef std::set<int, order> active_set;

    // Closes the gaps on both sides of i, then opens one gap at y between the neighbours it
    // leaves. Erasing through the stored iterator compares nothing, so m_compare_y may still
    // belong to the slab above.
    void remove(int i, double y)
    {
        const active_set::iterator it = m_where[i];
        const int left = it == m_active.begin() ? -1 : *std::prev(it);
        const auto after = std::next(it);
        const int right = after == m_active.end() ? -1 : *after;
        if (left >= 0)
            close(left, i, y);
        if (right >= 0)
            close(i, right, y);
        m_active.erase(it);
        if (left >= 0 && right >= 0) {
            m_gap_start[left] = y;
            check_pair(left, right);
        }
    }

    // Splits the gap that i lands in: the old one closes at y and new ones open on either side.
    // When several segments start at the same y, a gap opened by an earlier insert closes with no
    // height and yields nothing.
    void insert(int i, double y)
    {
        const auto placed = m_active.insert(i);
        // The set refuses i when another segment has the same x half-way down the slab, so the two
        // touch away from their ends.
        if (!placed.second) {
            m_failed = true;
            return;
        }
        const active_set::iterator it = placed.first;
        m_where[i] = it;
        const int left = it == m_active.begin() ? -1 : *std::prev(it);
        const auto after = std::next(it);
        const int right = after == m_active.end() ? -1 : *after;
        if (left >= 0 && right >= 0)
            close(left, right, y);
        if (left >= 0) {
            m_gap_start[left] = y;
            check_pair(left, i);
        }
        if (right >= 0) {
            m_gap_start[i] = y;
            check_pair(i, right);
        }
    }

    // a is the left one: it may meet b at a shared end, never pass it or run along it.
    void check_pair(int a, int b)
    {
        const edge& l = m_edges[a];
        const edge& r = m_edges[b];
        const double lo = std::max(l.by, r.by), hi = std::min(l.ey, r.ey);
        if (!(lo < hi))
            return;
        // The sides are straight, so the signs at both ends of the shared rows settle the rows
        // between. A left side going from x 0 to 10 against an upright one at 5 gives -5 and then
        // 5, and fails.
        const double d_lo = l.x_at(lo) - r.x_at(lo);
        const double d_hi = l.x_at(hi) - r.x_at(hi);
        if (d_lo > 0 || d_hi > 0 || (d_lo == 0 && d_hi == 0))
            m_failed = true;
    }

    // The gap right of `left` ends at y.
    void close(int left, int right, double y)
    {
        const double y0 = m_gap_start[left];
        m_gap_start[left] = k_none;
        // A gap that is not open holds NaN, which compares false, so it is dropped here together
        // with a gap of no height.
        if (!(y0 < y))
            return;
        const edge& l = m_edges[left];
        const int style = m_use_right ? l.right : l.left;
        if (style < 0)
            return;
        const edge& r = m_edges[right];
        trapezoid t;
        t.m_y0 = (float)y0;
        t.m_y1 = (float)y;
        // One edge gives the same x for the same y each time, so trapezoids that meet on it at y
        // share that corner bit for bit.
        t.m_lx0 = (float)l.x_at(y0);
        t.m_lx1 = (float)l.x_at(y);
        t.m_rx0 = (float)r.x_at(y0);
        t.m_rx1 = (float)r.x_at(y);
        m_out->push_back({style, t});
    }

    // A gap takes the style of its left segment's right side, or of its left side when the
    // leftmost segment has its fill there; when the leftmost changes that, every gap starts again.
    void check_style_rule(double y)
    {
        if (m_active.empty())
            return;
        const edge& first = m_edges[*m_active.begin()];
        const bool use_right = first.left == -1 && first.right >= 0;
        if (use_right == m_use_right)
            return;
        // The rows above y still follow the old rule, which close reads from m_use_right, so the
        // flag may change only after this loop.
        for (auto it = m_active.begin(); std::next(it) != m_active.end(); ++it)
            close(*it, *std::next(it), y);
        m_use_right = use_right;
        for (auto it = m_active.begin(); std::next(it) != m_active.end(); ++it)
            m_gap_start[*it] = y;
    }

    // Declared before m_where and m_gap_start, which take their sizes from it during construction.
    std::vector<edge> m_edges;
    double m_compare_y = 0;
    active_set m_active;
    std::vector<active_set::iterator> m_where;
    std::vector<double> m_gap_start;
    trapezoid_list* m_out;
    bool m_use_right = true;
    bool m_failed = false;
};

} // namespace

bool sweep_trapezoids(const std::vector<fill_segment>& segments, trapezoid_list* out)
{
    out->clear();
    std::vector<edge> edges;
    edges.reserve(segments.size());
    if (!usable_edges(segments, &edges))
        return false;
    sweep s(std::move(edges), out);
    if (s.run())
        return true;
    // A run that fails part-way may already have added trapezoids for the rows above.
    out->clear();
    return false;
}

} // namespace tesselate
} // namespace fplayer
