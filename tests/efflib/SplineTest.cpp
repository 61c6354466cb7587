/*
 * Checks the nodes that CRNSpline::Create builds from a flat x, y, z array, and the positions
 * GetPos reads back from them. The tests cover end tangents, repeated points, subdivision and the
 * limits on the node count. Create's last argument is the longest segment allowed; the tests pass
 * -1 to keep segments whole.
 */
#include "EffectEditor/Efflib/CRNSpline.h"

#include <gtest/gtest.h>

namespace {

struct Point
{
    float x, y, z;
};

Point at(const CRNSpline& s, float t, int seg)
{
    // Zeroed first, so outputs that GetPos leaves untouched read as the origin.
    Point p{};
    s.GetPos(t, seg, p.x, p.y, p.z);
    return p;
}

} // namespace

TEST(SplineTest, TwoPointsGiveDoubledDirectionTangents)
{
    const float pts[] = {0, 0, 0, 3, 4, 0};
    CRNSpline s;
    ASSERT_TRUE(s.Create(2, pts, nullptr, nullptr, -1.0f));
    EXPECT_FLOAT_EQ(s.GetNode(0).length, 5.0f);
    // The unit direction of (3, 4, 0) is (0.6, 0.8, 0), and doubling gives 1.2 and 1.6. Scaled by
    // the length 5, the X tangent is the 6 in the curve below.
    EXPECT_FLOAT_EQ(s.GetNode(0).tangent.X, 1.2f);
    EXPECT_FLOAT_EQ(s.GetNode(1).tangent.Y, 1.6f);
    // x = 6 t^3 - 9 t^2 + 6 t
    EXPECT_FLOAT_EQ(at(s, 0.5f, 0).x, 1.5f);
    EXPECT_FLOAT_EQ(at(s, 1.0f, 0).x, 3.0f);
    EXPECT_FLOAT_EQ(at(s, 1.0f, 0).y, 4.0f);
    EXPECT_FLOAT_EQ(at(s, 0.0f, 0).x, 0.0f);
}

TEST(SplineTest, GivenTangentsAreDoubledToo)
{
    const float pts[] = {0, 0, 0, 1, 0, 0};
    const eng::core::vector3d<float> up(0, 1, 0);
    CRNSpline s;
    ASSERT_TRUE(s.Create(2, pts, &up, &up, -1.0f));
    EXPECT_FLOAT_EQ(s.GetNode(0).tangent.Y, 2.0f);
    EXPECT_FLOAT_EQ(s.GetNode(1).tangent.Y, 2.0f);
    EXPECT_FLOAT_EQ(at(s, 1.0f, 0).x, 1.0f);
}

// Dropping the repeated point would leave a single node, so the second one is moved by 0.1 along X
// instead.
TEST(SplineTest, EqualPointsOfTwoMoveApartAlongX)
{
    const float pts[] = {1, 1, 1, 1, 1, 1};
    CRNSpline s;
    ASSERT_TRUE(s.Create(2, pts, nullptr, nullptr, -1.0f));
    EXPECT_EQ(s.GetNodeNum(), 2);
    EXPECT_FLOAT_EQ(s.GetNode(1).pos.X, 1.1f);
    const Point mid = at(s, 0.5f, 0);
    EXPECT_NEAR(mid.x, 1.05f, 1e-5f);
    EXPECT_FLOAT_EQ(mid.y, 1.0f);
}

TEST(SplineTest, RepeatedPointIsDroppedWhenMoreThanTwoRemain)
{
    const float pts[] = {0, 0, 0, 2, 0, 0, 2, 0, 0};
    CRNSpline s;
    ASSERT_TRUE(s.Create(3, pts, nullptr, nullptr, -1.0f));
    EXPECT_EQ(s.GetNodeNum(), 2);
    EXPECT_FLOAT_EQ(s.GetPathLength(1), 2.0f);
    EXPECT_FLOAT_EQ(at(s, 1.0f, 0).x, 2.0f);
    // A caller counting the three points asks for a second segment: the end stands for it.
    EXPECT_FLOAT_EQ(at(s, 0.5f, 1).x, 2.0f);
    // A negative segment gives the start of the spline.
    EXPECT_FLOAT_EQ(at(s, 0.5f, -1).x, 0.0f);
    const CRNSpline none;
    EXPECT_FLOAT_EQ(at(none, 0.5f, 0).x, 0.0f) << "not created";
}

TEST(SplineTest, DroppedPointLetsTheNextTakeItsPlace)
{
    const float pts[] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0};
    CRNSpline s;
    ASSERT_TRUE(s.Create(4, pts, nullptr, nullptr, -1.0f));
    ASSERT_EQ(s.GetNodeNum(), 3);
    EXPECT_FLOAT_EQ(s.GetNode(2).pos.Y, 1.0f);
    EXPECT_FLOAT_EQ(s.GetPathLength(2), 2.0f);
    // The inner tangent is the normalised sum of +x and +y.
    EXPECT_NEAR(s.GetNode(1).tangent.X, 0.70710677f, 1e-6f);
    EXPECT_NEAR(s.GetNode(1).tangent.Y, 0.70710677f, 1e-6f);
    const Point end = at(s, 1.0f, 1);
    EXPECT_FLOAT_EQ(end.x, 1.0f);
    EXPECT_FLOAT_EQ(end.y, 1.0f);
}

TEST(SplineTest, LongSegmentsAreSubdividedIntoEqualParts)
{
    const float pts[] = {0, 0, 0, 2.5f, 0, 0, 5, 0, 0};
    CRNSpline s;
    ASSERT_TRUE(s.Create(3, pts, nullptr, nullptr, 1.0f));
    // Each 2.5 long segment needs three parts to stay within 1.0, so two segments give six parts
    // and seven nodes. The given points remain as nodes 0, 3 and 6.
    ASSERT_EQ(s.GetNodeNum(), 7);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(s.GetNode(i).length, 2.5f / 3.0f, 1e-5f) << i;
        EXPECT_NEAR(s.GetPathLength(i + 1), 2.5f / 3.0f * (float)(i + 1), 1e-5f) << i;
        EXPECT_NEAR(at(s, 1.0f, i).x, 2.5f / 3.0f * (float)(i + 1), 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(s.GetNode(3).pos.X, 2.5f);
    EXPECT_FLOAT_EQ(s.GetNode(6).pos.X, 5.0f);
}

TEST(SplineTest, RefusesNodeCountsOutsideTheCapacity)
{
    // Room for 65 points, so the call with one too many still has real data behind it. They lie
    // one unit apart, so none is dropped as a repeat.
    float pts[3 * 65] = {};
    for (int i = 0; i < 65; ++i)
        pts[3 * i] = (float)i;
    CRNSpline s;
    for (int n : {-1, 0, 1, 65})
    {
        EXPECT_FALSE(s.Create(n, pts, nullptr, nullptr, -1.0f)) << n;
        EXPECT_FALSE(s.HasCreated()) << n;
    }
    EXPECT_TRUE(s.Create(64, pts, nullptr, nullptr, -1.0f));
    // 63 unit segments cut in half would need 127 nodes.
    EXPECT_FALSE(s.Create(64, pts, nullptr, nullptr, 0.5f));
    // The Create before this one succeeded, so a failed call also discards the spline that was
    // there.
    EXPECT_FALSE(s.HasCreated());
}
