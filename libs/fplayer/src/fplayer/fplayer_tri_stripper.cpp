/*
 * Builds triangle strips from trapezoids by extending a strip whose last two points equal a new
 * trapezoid's upper corners, or starting another strip when none fits. An index from end points to
 * strip numbers finds the candidates, and it has to be updated around each change to a strip's
 * end. At the end the strips are joined into one and written out as x, y pairs.
 */
#include "fplayer/src/fplayer/fplayer_tri_stripper.h"

#include "fplayer/src/fplayer/fplayer_shape.h"

#include <cstring>

namespace fplayer {

bool tri_stripper::end_key::operator==(const end_key& o) const
{
    return std::memcmp(bits, o.bits, sizeof bits) == 0;
}

size_t tri_stripper::end_hash::operator()(const end_key& k) const
{
    size_t h = 1469598103934665603ull;
    for (uint32_t b : k.bits)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// Relies on point being two packed 32-bit floats, so a fills the first two words and b the last
// two. Comparing bits keeps 0.0 and -0.0 apart.
tri_stripper::end_key tri_stripper::key_of(const point& a, const point& b)
{
    end_key k;
    std::memcpy(&k.bits[0], &a, sizeof a);
    std::memcpy(&k.bits[2], &b, sizeof b);
    return k;
}

void tri_stripper::index_end(int strip)
{
    const std::vector<point>& s = m_strips[(size_t)strip];
    m_ends[key_of(s[s.size() - 2], s[s.size() - 1])].insert(strip);
}

// Call before the strip grows: the key comes from its current last two points. Empty sets are
// erased so that a set found in the index has a first element.
void tri_stripper::unindex_end(int strip)
{
    const std::vector<point>& s = m_strips[(size_t)strip];
    auto it = m_ends.find(key_of(s[s.size() - 2], s[s.size() - 1]));
    it->second.erase(strip);
    if (it->second.empty())
        m_ends.erase(it);
}

void tri_stripper::add_trapezoid(const point& l0, const point& r0, const point& l1, const point& r1)
{
    if (!l0.bitwise_equal(r0)) {
        auto it = m_ends.find(key_of(l0, r0));
        if (it != m_ends.end()) {
            // Consecutive slabs of one strip come round in turn: the first fitting strip after
            // the last one used, else the first fitting one from the start.
            auto next = it->second.upper_bound(m_last_strip_used);
            // With strips 0, 2 and 5 fitting and 2 used last, this picks 5, and after 5 it wraps
            // to 0. The number is copied out because unindex_end may destroy the set.
            const int i = next != it->second.end() ? *next : *it->second.begin();
            unindex_end(i);
            m_strips[(size_t)i].push_back(l1);
            m_strips[(size_t)i].push_back(r1);
            index_end(i);
            m_last_strip_used = i;
            return;
        }
    }
    m_strips.push_back({l0, r0, l1, r1});
    index_end((int)m_strips.size() - 1);
}

std::vector<point> tri_stripper::joined() const
{
    std::vector<point> big;
    if (m_strips.empty())
        return big;
    big = m_strips[0];
    for (size_t k = 1; k < m_strips.size(); ++k) {
        const std::vector<point>& s = m_strips[k];
        // Strips start with four points, so the last two exist.
        const point last = big[big.size() - 1];
        const point prev = big[big.size() - 2];
        if (last.bitwise_equal(s[1]) && prev.bitwise_equal(s[0])) {
            big.insert(big.end(), s.begin() + 2, s.end());
        } else if (last.bitwise_equal(s[0]) && prev.bitwise_equal(s[1])) {
            big.push_back(prev); // one degenerate triangle flips the winding
            big.insert(big.end(), s.begin() + 2, s.end());
        } else {
            // A strip ending A B followed by one starting C D becomes A B B C C D, where each
            // triangle in between repeats a point and has no area.
            big.push_back(last); // two degenerate triangles bridge the gap
            big.push_back(s[0]);
            big.insert(big.end(), s.begin(), s.end());
        }
    }
    return big;
}

void tri_stripper::flush(mesh_set* m, int style) const
{
    if (m_strips.empty())
        return;
    const std::vector<point> big = joined();
    mesh* target = m->expand_styles_to_include(style);
    // Two floats per point, all overwritten below, so an earlier strip of this mesh is replaced.
    target->m_triangle_strip.resize((int)big.size() * 2);
    for (size_t i = 0; i < big.size(); ++i) {
        target->m_triangle_strip[(int)i * 2] = big[i].m_x;
        target->m_triangle_strip[(int)i * 2 + 1] = big[i].m_y;
    }
}

} // namespace fplayer
