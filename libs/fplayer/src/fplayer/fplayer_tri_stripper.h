#pragma once
#include "fplayer/src/fplayer/geometry.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

namespace fplayer {

class mesh_set;

// Joins the trapezoids of one fill style into triangle strips, then into one strip.
class tri_stripper {
public:
    // Corners: upper left, upper right, lower left, lower right.
    void add_trapezoid(const point& l0, const point& r0, const point& l1, const point& r1);
    // Stores the joined strip as the style's mesh in the mesh set's last layer.
    void flush(mesh_set* m, int style) const;
    // The joined strip (empty without trapezoids).
    std::vector<point> joined() const;
    int strip_count() const { return (int)m_strips.size(); }

private:
    // The last two points of a strip, bit for bit.
    struct end_key {
        uint32_t bits[4];
        bool operator==(const end_key& o) const;
    };
    struct end_hash {
        size_t operator()(const end_key& k) const;
    };
    static end_key key_of(const point& a, const point& b);
    void index_end(int strip);
    void unindex_end(int strip);

    std::vector<std::vector<point>> m_strips;
    int m_last_strip_used = -1;
    // Strips by their last two points, so that a shape with thousands of strips open at once
    // finds the one to continue without walking them all.
    std::unordered_map<end_key, std::set<int>, end_hash> m_ends;
};

} // namespace fplayer
