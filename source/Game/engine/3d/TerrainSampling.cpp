#include "Game/engine/3d/TerrainSampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace TerrainSampling {

namespace {
typedef eng::core::vector3d<float> V;

// A convex polygon clipped by planes: a quad cut by four planes keeps at most eight corners.
struct Polygon {
    std::array<V, 12> corners;
    int count = 0;
};

// Keeps the part of the polygon where side(p) >= 0; side is linear in p.
template <class Side>
Polygon Clip(const Polygon& in, Side side)
{
    Polygon out;
    for (int i = 0; i < in.count; ++i) {
        const V& a = in.corners[i];
        const V& b = in.corners[(i + 1) % in.count];
        const float da = side(a), db = side(b);
        if (da >= 0)
            out.corners[out.count++] = a;
        if ((da >= 0) != (db >= 0))
            out.corners[out.count++] = a + (b - a) * (da / (da - db));
    }
    return out;
}
} // namespace

float LevelZeroLimit(eng::video::E_TEXTURE_FILTER_TYPE minFilter)
{
    switch (minFilter) {
    case eng::video::ETFT_NEAREST_MIPMAP_NEAREST:
    case eng::video::ETFT_LINEAR_MIPMAP_NEAREST:
        return 1.41421356f / 1.125f;
    case eng::video::ETFT_NEAREST_MIPMAP_LINEAR:
    case eng::video::ETFT_LINEAR_MIPMAP_LINEAR:
        return 1 / 1.125f;
    default:
        return 0;
    }
}

float FocalPixels(const eng::core::CMatrix4<float>& projection, int width, int height)
{
    // A perspective projection divides by the view distance (w from z alone) and scales x and y only.
    const float* m = projection.pointer();
    const bool perspective = m[15] == 0 && std::fabs(m[11]) == 1 && m[3] == 0 && m[7] == 0 && m[1] == 0 &&
                             m[4] == 0 && m[2] == 0 && m[6] == 0;
    if (!perspective || width <= 0 || height <= 0)
        return 0;
    return std::min(std::fabs(m[0]) * float(width), std::fabs(m[5]) * float(height)) * 0.5f;
}

float FarthestInView2(const eng::core::CMatrix4<float>& viewProjection, const V& eye, float height, float x0,
                      float z0, float x1, float z1)
{
    Polygon ground;
    ground.corners[0] = V(x0, height, z0);
    ground.corners[1] = V(x1, height, z0);
    ground.corners[2] = V(x1, height, z1);
    ground.corners[3] = V(x0, height, z1);
    ground.count = 4;
    // Inside the sides: -w <= x <= w and -w <= y <= w in clip space, each linear in the point.
    for (int axis = 0; axis < 2 && ground.count; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            ground = Clip(ground, [&](const V& p) {
                float clip[4];
                viewProjection.transformVect(clip, p);
                return clip[3] + sign * clip[axis];
            });
            if (!ground.count)
                break;
        }
    float farthest2 = -1;
    for (int i = 0; i < ground.count; ++i)
        farthest2 = std::max(farthest2, (ground.corners[i] - eye).getLengthSQ());
    return farthest2;
}

float MaxTexelsPerPixel(const V& eye, float focal, float height, float farthest2, float texelsPerUnit)
{
    const float above = std::fabs(eye.Y - height);
    if (!(focal > 0) || !(above > 0))
        return std::numeric_limits<float>::infinity();
    return texelsPerUnit * std::max(farthest2, above * above) / (focal * above);
}

} // namespace TerrainSampling
