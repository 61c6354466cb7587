// The bound on texels per pixel for flat ground, held against rays cast through every pixel of a
// view, the part of the ground a view shows, and the focal length read from projections.
#include "Game/engine/3d/TerrainSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

typedef eng::core::vector3d<float> V;

// A camera as the scene's: `focal` pixels from the eye to the image plane of width x height pixels,
// looking from eye to target with +y up; its view and projection matrices match its rays.
struct Pinhole {
    V eye, forward, right, up;
    float focal;
    int width, height;

    Pinhole(const V& from, const V& to, float f, int w, int h) : eye(from), focal(f), width(w), height(h)
    {
        forward = (to - from).normalize();
        right = V(0, 1, 0).crossProduct(forward).normalize();
        up = forward.crossProduct(right);
    }
    // Where the ray through the image point (x, y) meets the ground y = level, if it does ahead.
    std::optional<V> Ground(double x, double y, float level) const
    {
        const V dir = forward * focal + right * float(x - width / 2.0) + up * float(y - height / 2.0);
        if (std::fabs(dir.Y) < 1e-9f)
            return std::nullopt;
        const float t = (level - eye.Y) / dir.Y;
        if (t <= 0)
            return std::nullopt;
        return eye + dir * t;
    }
    eng::core::CMatrix4<float> ViewProjection() const
    {
        eng::core::CMatrix4<float> view, projection, out;
        for (int i = 0; i < 16; ++i)
            view[i] = projection[i] = 0;
        const V axes[3] = {right, up, forward};
        for (int k = 0; k < 3; ++k) {
            view[k] = axes[k].X;
            view[4 + k] = axes[k].Y;
            view[8 + k] = axes[k].Z;
            view[12 + k] = -axes[k].dotProduct(eye);
        }
        view[15] = 1;
        projection[0] = 2 * focal / float(width);
        projection[5] = 2 * focal / float(height);
        projection[10] = 1.001f;
        projection[11] = 1;
        projection[14] = -0.1f;
        eng::core::CMatrix4<float>::setbyproduct_nocheck(out.pointer(), projection.pointer(), view.pointer());
        return out;
    }
};

struct Rect {
    float x0, z0, x1, z1;
    bool Holds(const V& p) const { return p.X >= x0 && p.X <= x1 && p.Z >= z0 && p.Z <= z1; }
};

// Over the pixels whose rays meet the rectangle: the largest step in texels to a neighbouring
// pixel's ground, and the farthest ground from the eye, squared.
std::pair<float, float> CastRays(const Pinhole& cam, float level, const Rect& r, float texelsPerUnit)
{
    float largest = 0, farthest2 = -1;
    for (int y = 0; y < cam.height; ++y)
        for (int x = 0; x < cam.width; ++x) {
            const std::optional<V> p = cam.Ground(x + 0.5, y + 0.5, level);
            if (!p || !r.Holds(*p))
                continue;
            farthest2 = std::max(farthest2, (*p - cam.eye).getLengthSQ());
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const std::optional<V> q = cam.Ground(x + 0.5 + dx, y + 0.5 + dy, level);
                if (q)
                    largest = std::max(largest, float(std::hypot(q->X - p->X, q->Z - p->Z)) * texelsPerUnit);
            }
        }
    return {largest, farthest2};
}

TEST(TerrainSamplingTest, TheBoundHoldsForEveryPixelThatSeesTheGround)
{
    const struct {
        V eye, target;
        float focal, level;
        Rect ground;
    } views[] = {
        // Steeply down on a chunk; at a slant over a tile reaching past the view's sides; nearly
        // grazing along a strip; from below the ground; past the view's top edge.
        {{4, 6, -2}, {4, 0, 4}, 300, 0, {0, 0, 9, 9}},
        {{32, 30, -20}, {32, 0, 30}, 480, -2, {-40, 0, 100, 64}},
        {{0, 1.5f, 0}, {0, 1, 40}, 400, 0, {-20, 2, 20, 60}},
        {{10, -8, 10}, {12, 0, 14}, 200, 0, {0, 0, 24, 24}},
        {{0, 10, 0}, {0, 0, 10}, 150, 0, {-30, 0, 30, 400}},
    };
    for (const auto& v : views) {
        const Pinhole cam(v.eye, v.target, v.focal, 160, 120);
        const Rect& r = v.ground;
        const float farthest2 =
            TerrainSampling::FarthestInView2(cam.ViewProjection(), v.eye, v.level, r.x0, r.z0, r.x1, r.z1);
        const float bound = TerrainSampling::MaxTexelsPerPixel(v.eye, v.focal, v.level, farthest2, 4.0f);
        const auto [largest, seen2] = CastRays(cam, v.level, r, 4.0f);
        SCOPED_TRACE(testing::Message() << "eye " << v.eye.X << "," << v.eye.Y << "," << v.eye.Z);
        ASSERT_GT(largest, 0) << "the view sees the ground";
        EXPECT_LE(largest, bound);
        // The part in view is found: its farthest point lies within a pixel or two of the rays' farthest.
        EXPECT_GE(farthest2, seen2);
        EXPECT_LE(std::sqrt(farthest2), std::sqrt(seen2) + 2 * largest / 4.0f + 0.05f);
    }
}

TEST(TerrainSamplingTest, GroundOutOfViewHasNoFarthestPoint)
{
    const Pinhole cam(V(0, 10, 0), V(0, 0, 10), 150, 160, 120);
    const eng::core::CMatrix4<float> vp = cam.ViewProjection();
    EXPECT_LT(TerrainSampling::FarthestInView2(vp, cam.eye, 0, -20, -60, 20, -30), 0) << "behind the eye";
    EXPECT_LT(TerrainSampling::FarthestInView2(vp, cam.eye, 0, 300, 0, 340, 40), 0) << "far off to the side";
    EXPECT_LT(TerrainSampling::FarthestInView2(vp, cam.eye, 20, -20, 0, 20, 40), 0) << "above the eye, looking down";
}

TEST(TerrainSamplingTest, TheBoundGrowsWithDistanceAndRefusesTheGroundsPlane)
{
    // Eye 10 above the ground with its farthest point sqrt(300) away: 300 / (100 * 10) texels per unit.
    EXPECT_FLOAT_EQ(TerrainSampling::MaxTexelsPerPixel(V(0, 10, 0), 100, 0, 300, 1), 0.3f);
    EXPECT_FLOAT_EQ(TerrainSampling::MaxTexelsPerPixel(V(0, -10, 0), 100, 0, 300, 2), 0.6f);
    // Never less than straight below.
    EXPECT_FLOAT_EQ(TerrainSampling::MaxTexelsPerPixel(V(0, 10, 0), 100, 0, 1, 1), 0.1f);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(TerrainSampling::MaxTexelsPerPixel(V(0, 3, 0), 100, 3, 300, 1), inf);
    EXPECT_EQ(TerrainSampling::MaxTexelsPerPixel(V(0, 10, 0), 0, 0, 300, 1), inf);
}

TEST(TerrainSamplingTest, LevelZeroHoldsFurtherForTheNearestLevelThanForTwoBlended)
{
    using namespace eng::video;
    for (E_TEXTURE_FILTER_TYPE f : {ETFT_NEAREST_MIPMAP_NEAREST, ETFT_LINEAR_MIPMAP_NEAREST}) {
        EXPECT_GT(TerrainSampling::LevelZeroLimit(f), 1) << f;
        EXPECT_LT(TerrainSampling::LevelZeroLimit(f), std::sqrt(2.0f)) << f;
    }
    for (E_TEXTURE_FILTER_TYPE f : {ETFT_NEAREST_MIPMAP_LINEAR, ETFT_LINEAR_MIPMAP_LINEAR}) {
        EXPECT_GT(TerrainSampling::LevelZeroLimit(f), 0) << f;
        EXPECT_LT(TerrainSampling::LevelZeroLimit(f), 1) << f;
    }
    EXPECT_EQ(TerrainSampling::LevelZeroLimit(ETFT_LINEAR), 0);
    EXPECT_EQ(TerrainSampling::LevelZeroLimit(ETFT_NEAREST), 0);
}

TEST(TerrainSamplingTest, OnlyPerspectiveProjectionsHaveAFocalLength)
{
    // The camera's perspective: 1 / tan(fovy / 2) over the aspect across, that up, w from z.
    const float f = 1.0f / std::tan(0.5f);
    eng::core::CMatrix4<float> perspective;
    for (int i = 0; i < 16; ++i)
        perspective[i] = 0;
    perspective[0] = f / 1.5f;
    perspective[5] = f;
    perspective[10] = 1.001f;
    perspective[11] = 1;
    perspective[14] = -1.001f;
    // The smaller of the two axes: 480 * f / 1.5 across, 320 * f up; a wider or taller viewport
    // stretches one axis only.
    EXPECT_NEAR(TerrainSampling::FocalPixels(perspective, 960, 640), 320 * f, 1e-3f);
    EXPECT_NEAR(TerrainSampling::FocalPixels(perspective, 1200, 640), 320 * f, 1e-3f);
    EXPECT_NEAR(TerrainSampling::FocalPixels(perspective, 960, 1000), 320 * f, 1e-3f);
    EXPECT_EQ(TerrainSampling::FocalPixels(perspective, 0, 640), 0);
    // Mirrored across (a reflection's view) it keeps its focal length.
    eng::core::CMatrix4<float> mirrored = perspective;
    mirrored[0] = -mirrored[0];
    EXPECT_NEAR(TerrainSampling::FocalPixels(mirrored, 960, 640), 320 * f, 1e-3f);
    eng::core::CMatrix4<float> ortho = perspective;
    ortho[11] = 0;
    ortho[15] = 1;
    EXPECT_EQ(TerrainSampling::FocalPixels(ortho, 960, 640), 0);
}

} // namespace
