#pragma once
// Collects one display's draws between two barriers into groups of one texture (or one line width)
// each. A draw joins the latest group of its kind unless a group queued after that one overlaps it,
// so replaying the groups in order gives the pixels drawing in the original order gives, with far
// fewer texture switches and driver calls.
#include "fplayer/src/fplayer/buffered_renderer.h"

#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fplayer {

class draw_groups {
public:
    struct box {
        float x0, y0, x1, y1;
        bool overlaps(const box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    };

    struct group {
        boost::intrusive_ptr<eng::video::ITexture> texture;
        int wrap_u = 0, wrap_v = 0;
        // Above 0: line segments of this width in pixels (vertex pairs, no indices).
        float line_width = 0;
        // Every draw's bounds and their union: a group's union can cover draws far apart.
        box bounds{};
        std::vector<box> boxes;
        bool overlaps(const box& b) const;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        // Line segments a later opaque line hides: first vertex and count.
        std::vector<std::pair<int, int>> hidden_lines;
        int id = 0;
        // Its draws that no later draw hides.
        int shown = 0;
        // Every draw of it sets its pixels whatever lies below.
        bool opaque = true;
        bool hidden() const { return shown == 0; }
        // The line vertices left to draw, hidden segments skipped (into scratch when any are hidden).
        const std::vector<Vertex>& visible_lines(std::vector<Vertex>& scratch) const;
    };

    // Each takes a draw in vertex units and the margin of a pixel in those units. False when the draw
    // cannot be grouped (more vertices than 16-bit indices reach): the caller draws it directly after
    // drawing the groups.
    // Triangles: index_count indices into the n vertices. An opaque draw (one that sets its pixels
    // whatever lies below) drops the triangles of an earlier draw of the same vertex positions and
    // triangles: it hides every pixel of them.
    bool add_triangles(eng::video::ITexture* texture, const Vertex* v, int n, const uint16_t* indices,
                       int index_count, float margin, bool opaque = false);
    // A triangle strip or a triangle list of n vertices, grouped as the triangles they make.
    bool add_strip(eng::video::ITexture* texture, const Vertex* v, int n, float margin, bool opaque = false);
    bool add_list(eng::video::ITexture* texture, const Vertex* v, int n, float margin, bool opaque = false);
    // A line strip of n vertices of this width in pixels, grouped as segments. An opaque line drops an
    // earlier line of the same width and points, as an opaque fill does.
    bool add_line_strip(float width, float margin, const Vertex* v, int n, bool opaque = false);

    int size() const { return m_count; }
    const group& operator[](int i) const { return m_groups[i]; }
    // Forgets the groups and keeps their memory for the next display.
    void clear();

private:
    // Where a draw's vertices and indices (none for lines) went, and whether a later draw hides it.
    struct placed {
        int group_id, first_vertex, vertex_count, first_index, index_count;
        bool hidden = false;
    };
    // A hash of a draw's positions and triangles, which equal draws share.
    uint64_t shape_key(const placed& d);
    group* find(int id);
    bool same_triangles(const placed& a, const placed& b);
    // Makes the earlier draws that d hides draw nothing.
    void hide_below(const placed& d, uint64_t key);

    group& place(eng::video::ITexture* texture, float line_width, const box& bounds, int vertices);
    // Places the n vertices and appends the indices make(base) gives for them.
    template <class Indices>
    bool add(eng::video::ITexture* texture, float line_width, float margin, const Vertex* v, int n, int stored,
             Indices make, bool opaque = false);

    std::vector<group> m_groups;
    int m_count = 0;
    int m_next_id = 0;
    std::vector<placed> m_placed;
    // Indices into m_placed by shape_key: an opaque draw looks up only its likely equals.
    std::unordered_multimap<uint64_t, int> m_by_shape;
};

} // namespace fplayer
