#include "fplayer/src/fplayer/fplayer_trapezoid_cores.h"

#include "fplayer/src/fplayer/fplayer_float_key.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace fplayer {
namespace tesselate {

namespace {

// A horizontal side of a trapezoid: its y and both ends, bit for bit.
using side_key = float_key<3>;
using side_hash = float_key_hash<3>;

side_key key_of(float y, float l, float r)
{
    return side_key::of({y, l, r});
}

// next[i]: the trapezoid that continues i, or -1; links only where neither end is shared by a third.
std::vector<int> links(const std::vector<trapezoid>& traps)
{
    const int n = (int)traps.size();
    std::unordered_map<side_key, int, side_hash> tops;
    tops.reserve((size_t)n);
    for (int i = 0; i < n; ++i) {
        const trapezoid& t = traps[(size_t)i];
        const auto placed = tops.emplace(key_of(t.m_y0, t.m_lx0, t.m_rx0), i);
        if (!placed.second)
            placed.first->second = -1;
    }
    std::vector<int> next((size_t)n, -1), before((size_t)n, 0);
    for (int i = 0; i < n; ++i) {
        const trapezoid& t = traps[(size_t)i];
        const auto it = tops.find(key_of(t.m_y1, t.m_lx1, t.m_rx1));
        if (it != tops.end() && it->second >= 0 && it->second != i) {
            next[(size_t)i] = it->second;
            ++before[(size_t)it->second];
        }
    }
    for (int i = 0; i < n; ++i)
        if (next[(size_t)i] >= 0 && before[(size_t)next[(size_t)i]] > 1)
            next[(size_t)i] = -1;
    return next;
}

// Longest run considered: keeps the search linear in the chain's length.
const int k_max_run = 64;
const double k_min_share = 0.5;

struct run {
    int first, count;
    float left, right; // the rectangle's sides; left == right when the run stays as it is
};

// Splits a chain into runs from the top down. A run grows while its rectangle keeps at least
// k_min_share of every member's width, so that what is left at the sides stays narrow, and it
// ends where the gain was best: (count - 1) bands fewer across the rectangle's width, less the
// narrowest rectangle worth drawing.
std::vector<run> plan(const std::vector<trapezoid>& traps, const std::vector<int>& chain, float min_core_width)
{
    const int n = (int)chain.size();
    std::vector<run> runs;
    for (int i = 0; i < n;) {
        const trapezoid& first = traps[(size_t)chain[(size_t)i]];
        run best = {i, 1, first.m_lx0, first.m_lx0};
        double best_gain = 0;
        float left = std::max(first.m_lx0, first.m_lx1), right = std::min(first.m_rx0, first.m_rx1);
        double widest = (double)right - left;
        for (int j = i + 1; j < n && j - i < k_max_run; ++j) {
            const trapezoid& t = traps[(size_t)chain[(size_t)j]];
            left = std::max({left, t.m_lx0, t.m_lx1});
            right = std::min({right, t.m_rx0, t.m_rx1});
            widest = std::max(widest, (double)std::min(t.m_rx0, t.m_rx1) - std::max(t.m_lx0, t.m_lx1));
            const double width = (double)right - left;
            if (!(width >= min_core_width) || !(width >= k_min_share * widest))
                break;
            const double gain = (j - i) * (width - min_core_width);
            if (gain > best_gain) {
                best_gain = gain;
                best = {i, j - i + 1, left, right};
            }
        }
        runs.push_back(best);
        i += best.count;
    }
    return runs;
}

trapezoid piece(float y0, float y1, float lx0, float lx1, float rx0, float rx1)
{
    trapezoid t;
    t.m_y0 = y0;
    t.m_y1 = y1;
    t.m_lx0 = lx0;
    t.m_lx1 = lx1;
    t.m_rx0 = rx0;
    t.m_rx1 = rx1;
    return t;
}

// The run's left pieces top down, its rectangle, its right pieces top down: each side chains
// into one strip. Pieces with no width are left out.
void emit(const std::vector<trapezoid>& traps, const std::vector<int>& chain, const run& r,
          std::vector<trapezoid>* out)
{
    if (r.count == 1 || r.left == r.right) {
        for (int k = 0; k < r.count; ++k)
            out->push_back(traps[(size_t)chain[(size_t)(r.first + k)]]);
        return;
    }
    for (int k = 0; k < r.count; ++k) {
        const trapezoid& t = traps[(size_t)chain[(size_t)(r.first + k)]];
        if (t.m_lx0 != r.left || t.m_lx1 != r.left)
            out->push_back(piece(t.m_y0, t.m_y1, t.m_lx0, t.m_lx1, r.left, r.left));
    }
    const float top = traps[(size_t)chain[(size_t)r.first]].m_y0;
    const float bottom = traps[(size_t)chain[(size_t)(r.first + r.count - 1)]].m_y1;
    out->push_back(piece(top, bottom, r.left, r.left, r.right, r.right));
    for (int k = 0; k < r.count; ++k) {
        const trapezoid& t = traps[(size_t)chain[(size_t)(r.first + k)]];
        if (t.m_rx0 != r.right || t.m_rx1 != r.right)
            out->push_back(piece(t.m_y0, t.m_y1, r.right, r.right, t.m_rx0, t.m_rx1));
    }
}

} // namespace

void cut_cores(std::vector<trapezoid>* traps, float min_core_width)
{
    if (traps->size() < 2 || !(min_core_width > 0))
        return;
    const std::vector<int> next = links(*traps);
    std::vector<bool> continues(traps->size(), false);
    for (int n : next)
        if (n >= 0)
            continues[(size_t)n] = true;
    std::vector<trapezoid> out;
    out.reserve(traps->size() * 2);
    std::vector<bool> placed(traps->size(), false);
    std::vector<int> chain;
    for (int head = 0; head < (int)traps->size(); ++head) {
        if (continues[(size_t)head])
            continue;
        chain.clear();
        for (int i = head; i >= 0; i = next[(size_t)i]) {
            chain.push_back(i);
            placed[(size_t)i] = true;
        }
        for (const run& r : plan(*traps, chain, min_core_width))
            emit(*traps, chain, r, &out);
    }
    // Links that run in a circle (only sides that are not numbers can make one) stay as they are.
    for (size_t i = 0; i < traps->size(); ++i)
        if (!placed[i])
            out.push_back((*traps)[i]);
    traps->swap(out);
}

} // namespace tesselate
} // namespace fplayer
