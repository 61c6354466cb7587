#include "fplayer/src/fplayer/fplayer_tri_stripper.h"

#include "fplayer/src/fplayer/fplayer_shape.h"

namespace fplayer {

namespace {

// The strip goes on from l0, r0 when its last two points are exactly those.
bool continues(const std::vector<point>& strip, const point& l0, const point& r0)
{
    const size_t n = strip.size();
    return strip[n - 2].bitwise_equal(l0) && strip[n - 1].bitwise_equal(r0);
}

} // namespace

void tri_stripper::add_trapezoid(const point& l0, const point& r0, const point& l1, const point& r1)
{
    if (!l0.bitwise_equal(r0)) {
        const int n = (int)m_strips.size();
        // Consecutive slabs of one strip come round in turn: start looking just after the last one.
        for (int k = 0; k < n; ++k) {
            const int i = (m_last_strip_used + 1 + k) % n;
            if (continues(m_strips[(size_t)i], l0, r0)) {
                m_strips[(size_t)i].push_back(l1);
                m_strips[(size_t)i].push_back(r1);
                m_last_strip_used = i;
                return;
            }
        }
    }
    m_strips.push_back({l0, r0, l1, r1});
}

std::vector<point> tri_stripper::joined() const
{
    std::vector<point> big;
    if (m_strips.empty())
        return big;
    big = m_strips[0];
    for (size_t k = 1; k < m_strips.size(); ++k) {
        const std::vector<point>& s = m_strips[k];
        const point last = big[big.size() - 1];
        const point prev = big[big.size() - 2];
        if (last.bitwise_equal(s[1]) && prev.bitwise_equal(s[0])) {
            big.insert(big.end(), s.begin() + 2, s.end());
        } else if (last.bitwise_equal(s[0]) && prev.bitwise_equal(s[1])) {
            big.push_back(prev); // one degenerate triangle flips the winding
            big.insert(big.end(), s.begin() + 2, s.end());
        } else {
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
    target->m_triangle_strip.resize((int)big.size() * 2);
    for (size_t i = 0; i < big.size(); ++i) {
        target->m_triangle_strip[(int)i * 2] = big[i].m_x;
        target->m_triangle_strip[(int)i * 2 + 1] = big[i].m_y;
    }
}

} // namespace fplayer
