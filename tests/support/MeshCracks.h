#pragma once
// Cracks in a triangle mesh over a grid: a grid point that some triangle uses and that lies
// strictly inside an edge of another triangle is a T-junction.
#include <array>
#include <cstdlib>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace testkit {

typedef std::pair<int, int> GridPoint;
typedef std::array<GridPoint, 3> GridTriangle;

inline int TJunctions(const std::vector<GridTriangle>& triangles)
{
    std::set<GridPoint> used;
    for (const GridTriangle& t : triangles)
        used.insert(t.begin(), t.end());
    int found = 0;
    for (const GridTriangle& t : triangles) {
        for (int v = 0; v < 3; ++v) {
            const GridPoint a = t[v], b = t[(v + 1) % 3];
            const int dx = b.first - a.first, dz = b.second - a.second;
            const int g = std::gcd(std::abs(dx), std::abs(dz));
            for (int i = 1; i < g; ++i)
                found += used.count({a.first + dx / g * i, a.second + dz / g * i}) ? 1 : 0;
        }
    }
    return found;
}

} // namespace testkit
