/*
 * Turns each draw into vertices with 16-bit indices, or into segment pairs for lines, and appends
 * them to a group that place picks or creates. The range a draw occupies is then logged in
 * m_placed and, by a hash of its shape, in m_by_shape. An opaque draw searches this log for
 * earlier draws of the same shape and blanks them before it is logged itself. Groups change
 * position as others are inserted before them, so the log refers to them by id.
 */
#include "fplayer/src/fplayer/draw_groups.h"

#include <algorithm>
#include <cstring>

using namespace eng::video;

namespace fplayer {

namespace {

// Indices are 16-bit and relative to the group's first vertex.
const int MaxGroupVertices = 65536;

// Needs at least one vertex, which add ensures. The margin widens the box on all four sides.
draw_groups::box bounds_of(const Vertex* v, int n, float margin)
{
    draw_groups::box b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < n; i++) {
        b.x0 = std::min(b.x0, v[i].x);
        b.y0 = std::min(b.y0, v[i].y);
        b.x1 = std::max(b.x1, v[i].x);
        b.y1 = std::max(b.y1, v[i].y);
    }
    b.x0 -= margin;
    b.y0 -= margin;
    b.x1 += margin;
    b.y1 += margin;
    return b;
}

} // namespace

bool draw_groups::group::overlaps(const box& b) const
{
    if (!bounds.overlaps(b))
        return false;
    // The union may hit where no draw lies: boxes spanning x 0 to 10 and 90 to 100 have a union of
    // 0 to 100, yet a draw at 40 to 50 touches neither.
    for (const box& d : boxes)
        if (d.overlaps(b))
            return true;
    return false;
}

// Copies the gaps between the sorted hidden ranges. With 10 vertices and (4, 2) and (0, 2) hidden,
// it keeps 2 to 3 and 6 to 9. The result may refer to scratch, so it lasts only until scratch
// changes.
const std::vector<Vertex>& draw_groups::group::visible_lines(std::vector<Vertex>& scratch) const
{
    if (hidden_lines.empty())
        return vertices;
    std::vector<std::pair<int, int>> gone = hidden_lines;
    std::sort(gone.begin(), gone.end());
    scratch.clear();
    int next = 0;
    for (const auto& [first, count] : gone) {
        if (first > next)
            scratch.insert(scratch.end(), vertices.begin() + next, vertices.begin() + first);
        next = std::max(next, first + count);
    }
    scratch.insert(scratch.end(), vertices.begin() + std::min<size_t>(next, vertices.size()), vertices.end());
    return scratch;
}

draw_groups::group& draw_groups::place(ITexture* texture, float line_width, const box& bounds, int vertices)
{
    // Wrap modes are captured when the draw is queued, so a texture whose modes change later gets
    // another group.
    const int wrap_u = texture ? texture->getWrapU() : 0, wrap_v = texture ? texture->getWrapV() : 0;
    // The draw may move back past every group it does not overlap. It joins the earliest group of its
    // kind in that reach, which keeps layers (fills, then outlines, then labels) in one group each;
    // without one it starts a group right after the last group it overlaps.
    int at = 0, join = -1;
    for (int i = m_count - 1; i >= 0; i--) {
        const group& g = m_groups[i];
        const bool same = g.texture.get() == texture && g.line_width == line_width && g.wrap_u == wrap_u &&
                          g.wrap_v == wrap_v;
        if (same && (int)g.vertices.size() + vertices <= MaxGroupVertices)
            join = i;
        // Tested after the join check, since the overlapped group is itself a valid choice: the
        // draw is appended behind everything already in it.
        if (g.overlaps(bounds)) {
            at = i + 1;
            break;
        }
    }
    if (join >= 0) {
        group& g = m_groups[join];
        g.bounds = {std::min(g.bounds.x0, bounds.x0), std::min(g.bounds.y0, bounds.y0),
                    std::max(g.bounds.x1, bounds.x1), std::max(g.bounds.y1, bounds.y1)};
        g.boxes.push_back(bounds);
        return g;
    }
    // Entries from m_count on are spares left by clear; a new one is made only when none remains.
    if (m_count == (int)m_groups.size())
        m_groups.emplace_back();
    // Moves the spare into position and shifts later groups up by one: with at = 1 and three
    // groups, 0 1 2 spare becomes 0 spare 1 2. A spare still has old contents, so every field is
    // reset below.
    std::rotate(m_groups.begin() + at, m_groups.begin() + m_count, m_groups.begin() + m_count + 1);
    m_count++;
    group& g = m_groups[at];
    g.id = m_next_id++;
    g.texture = texture;
    g.wrap_u = wrap_u;
    g.wrap_v = wrap_v;
    g.line_width = line_width;
    g.shown = 0;
    g.opaque = true;
    g.hidden_lines.clear();
    g.bounds = bounds;
    g.boxes.assign(1, bounds);
    g.vertices.clear();
    g.indices.clear();
    return g;
}

// The pointer holds only until place next inserts a group.
draw_groups::group* draw_groups::find(int id)
{
    for (int i = 0; i < m_count; i++)
        if (m_groups[i].id == id)
            return &m_groups[i];
    return nullptr;
}

// Compares positions exactly and indices relative to each draw's first vertex, so index 12 in a
// draw starting at 10 equals index 2 in one starting at 0. Colours and texture coordinates do not
// matter for which pixels are covered.
bool draw_groups::same_triangles(const placed& a, const placed& b)
{
    if (a.vertex_count != b.vertex_count || a.index_count != b.index_count)
        return false;
    const group* ga = find(a.group_id);
    const group* gb = find(b.group_id);
    // Lines cover the same pixels only at the same width; a fill never hides a line or the reverse.
    if (!ga || !gb || ga->line_width != gb->line_width)
        return false;
    for (int k = 0; k < a.vertex_count; k++) {
        const Vertex& p = ga->vertices[a.first_vertex + k];
        const Vertex& q = gb->vertices[b.first_vertex + k];
        if (p.x != q.x || p.y != q.y || p.z != q.z)
            return false;
    }
    for (int k = 0; k < a.index_count; k++)
        if (ga->indices[a.first_index + k] - a.first_vertex != gb->indices[b.first_index + k] - b.first_vertex)
            return false;
    return true;
}

// Leaves out line width, and different shapes may share a hash, so a match still has to pass
// same_triangles.
uint64_t draw_groups::shape_key(const placed& d)
{
    const group* g = find(d.group_id);
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint32_t word) { h = (h ^ word) * 1099511628211ull; };
    mix((uint32_t)d.vertex_count);
    mix((uint32_t)d.index_count);
    for (int k = 0; g && k < d.vertex_count; k++) {
        const Vertex& v = g->vertices[d.first_vertex + k];
        for (const float f : {v.x, v.y, v.z}) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            mix(bits);
        }
    }
    for (int k = 0; g && k < d.index_count; k++)
        mix((uint32_t)(g->indices[d.first_index + k] - d.first_vertex));
    return h;
}

// Expects d to be missing from the log, or it would find and hide itself.
void draw_groups::hide_below(const placed& d, uint64_t key)
{
    const auto range = m_by_shape.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        placed& e = m_placed[it->second];
        // Skipping hidden draws keeps shown from being reduced twice for the same draw.
        if (e.hidden || !same_triangles(e, d))
            continue;
        e.hidden = true;
        group* g = find(e.group_id);
        g->shown--;
        if (g->line_width > 0) {
            // The vertices stay in place, because erasing them would shift the first_vertex of
            // later draws.
            g->hidden_lines.emplace_back(e.first_vertex, e.vertex_count);
            continue;
        }
        // Degenerate triangles: no pixel, and the group's other indices keep their places.
        std::fill(g->indices.begin() + e.first_index, g->indices.begin() + e.first_index + e.index_count,
                  (uint16_t)e.first_vertex);
    }
}

// n vertices of v are measured for the bounds, while stored is how many make will append. An
// oversized draw is refused before anything changes; an empty one counts as done.
template <class Indices>
bool draw_groups::add(ITexture* texture, float line_width, float margin, const Vertex* v, int n, int stored,
                      Indices make, bool opaque)
{
    if (stored > MaxGroupVertices)
        return false;
    if (n <= 0 || stored <= 0)
        return true;
    group& g = place(texture, line_width, bounds_of(v, n, margin), stored);
    // Notes the start offsets before make appends; the counts come from the growth afterwards.
    const placed d{g.id, (int)g.vertices.size(), 0, (int)g.indices.size(), 0};
    make(g, (int)g.vertices.size());
    g.shown++;
    g.opaque = g.opaque && opaque;
    const placed done{d.group_id, d.first_vertex, (int)g.vertices.size() - d.first_vertex, d.first_index,
                      (int)g.indices.size() - d.first_index};
    const uint64_t key = shape_key(done);
    if (opaque)
        hide_below(done, key);
    m_by_shape.emplace(key, (int)m_placed.size());
    m_placed.push_back(done);
    return true;
}

// Without indices, n is passed as 0 and nothing is queued. The group limit keeps base + index
// within 65535.
bool draw_groups::add_triangles(ITexture* texture, const Vertex* v, int n, const uint16_t* indices, int index_count,
                                float margin, bool opaque)
{
    return add(texture, 0, margin, v, index_count > 0 ? n : 0, n, [&](group& g, int base) {
        g.vertices.insert(g.vertices.end(), v, v + n);
        for (int k = 0; k < index_count; k++)
            g.indices.push_back((uint16_t)(base + indices[k]));
    }, opaque);
}

// Every three neighbouring vertices form a triangle: 5 vertices give 0 1 2, 1 2 3 and 2 3 4.
bool draw_groups::add_strip(ITexture* texture, const Vertex* v, int n, float margin, bool opaque)
{
    return add(texture, 0, margin, v, n >= 3 ? n : 0, n, [&](group& g, int base) {
        g.vertices.insert(g.vertices.end(), v, v + n);
        for (int k = 0; k + 2 < n; k++)
            for (int j = 0; j < 3; j++)
                g.indices.push_back((uint16_t)(base + k + j));
    }, opaque);
}

bool draw_groups::add_list(ITexture* texture, const Vertex* v, int n, float margin, bool opaque)
{
    // Drops an incomplete last triangle: 8 vertices become 6.
    const int whole = n / 3 * 3;
    return add(texture, 0, margin, v, whole, whole, [&](group& g, int base) {
        g.vertices.insert(g.vertices.end(), v, v + whole);
        for (int k = 0; k < whole; k++)
            g.indices.push_back((uint16_t)(base + k));
    }, opaque);
}

// Inner points are stored twice, so 4 points take 6 vertices and 32769 points just fill a group.
// Fewer than two points draw nothing.
bool draw_groups::add_line_strip(float width, float margin, const Vertex* v, int n, bool opaque)
{
    return add(nullptr, width, margin, v, n >= 2 ? n : 0, 2 * (n - 1), [&](group& g, int) {
        for (int k = 0; k + 1 < n; k++) {
            g.vertices.push_back(v[k]);
            g.vertices.push_back(v[k + 1]);
        }
    }, opaque);
}

// Releases the textures at once but leaves vertex and index storage for place to reuse.
void draw_groups::clear()
{
    for (int i = 0; i < m_count; i++)
        m_groups[i].texture.reset();
    m_count = 0;
    m_placed.clear();
    m_by_shape.clear();
}

} // namespace fplayer
