// The big-fish modes' move line: straight to the first wall, mirrored there, never longer than
// its length, stopped by walls facing along z and by open water; and its dashes along a segment.
#include "Game/menu/HudMoveLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hud_move_line_test {

using hudline::vec3;

float Length(const hudline::Segment& s)
{
    return (s.second - s.first).getLength();
}

// A ray that meets walls at the given distances, one per call, with the given normals.
hudline::RayTest Walls(std::vector<float> distances, std::vector<vec3> normals)
{
    auto call = std::make_shared<size_t>(0);
    return [=](const vec3& from, const vec3& to, vec3& hit, vec3& normal) {
        const size_t i = (*call)++;
        if (i >= distances.size() || distances[i] > (to - from).getLength())
            return false;
        vec3 dir = to - from;
        dir.normalize();
        hit = from + dir * distances[i];
        normal = normals[i];
        return true;
    };
}

TEST(HudMoveLineTest, OpenWaterDrawsNothing)
{
    EXPECT_TRUE(hudline::MoveLinePath({0, 0, 0}, {1, 0, 0}, 90, 0, Walls({}, {})).empty());
    EXPECT_TRUE(hudline::MoveLinePath({0, 0, 0}, {1, 0, 0}, 90, 0, Walls({350}, {{-1, 0, 0}})).empty())
        << "a wall beyond 300 is not looked for";
}

// A wall 50 ahead takes 50 of the 90; the rest runs back along the mirrored direction up to the
// next wall, cut to what is left.
TEST(HudMoveLineTest, AWallAheadBouncesTheRestOfTheLine)
{
    const auto path = hudline::MoveLinePath({0, 0, 0}, {1, 0, 0}, 90, -2, Walls({50, 60}, {{-1, 0, 0}, {1, 0, 0}}));
    ASSERT_EQ(2u, path.size());
    EXPECT_FLOAT_EQ(50, Length(path[0]));
    EXPECT_FLOAT_EQ(40, Length(path[1]));
    EXPECT_FLOAT_EQ(50, path[1].first.X);
    EXPECT_FLOAT_EQ(-2, path[1].first.Y) << "bounces at the floor's height";
    EXPECT_FLOAT_EQ(10, path[1].second.X) << "mirrored back along x";

    const auto open = hudline::MoveLinePath({0, 0, 0}, {1, 0, 0}, 90, 0, Walls({50}, {{-1, 0, 0}}));
    ASSERT_EQ(1u, open.size()) << "the mirrored part needs a wall of its own";
    const auto far = hudline::MoveLinePath({0, 0, 0}, {1, 0, 0}, 90, 0, Walls({120}, {{-1, 0, 0}}));
    ASSERT_EQ(1u, far.size());
    EXPECT_FLOAT_EQ(90, Length(far[0]));
}

TEST(HudMoveLineTest, WallsAlongZStopTheLineAndItHasAtMostFourParts)
{
    const auto stopped = hudline::MoveLinePath({0, 0, 0}, {0, 0, 1}, 90, 0, Walls({30, 30}, {{0, 0, -1}, {0, 0, 1}}));
    EXPECT_EQ(1u, stopped.size());
    const vec3 slanted(-0.6f, 0, -0.8f);
    const auto corridor = hudline::MoveLinePath({0, 0, 0}, {0.6f, 0, 0.8f}, 90, 0,
                                                Walls({5, 5, 5, 5, 5, 5}, {slanted, slanted, slanted, slanted, slanted, slanted}));
    EXPECT_EQ(4u, corridor.size());
}

TEST(HudMoveLineTest, DashesStayInsideTheirSegmentAndAreBounded)
{
    const auto dashes = hudline::DashStarts({0, 0, 0}, {10, 0, 0}, 2, 2);
    ASSERT_EQ(3u, dashes.size());
    EXPECT_FLOAT_EQ(8, dashes[2].X);
    EXPECT_EQ(size_t(hudline::kMaxDashes), hudline::DashStarts({0, 0, 0}, {1000, 0, 0}, 2, 2).size());
    EXPECT_TRUE(hudline::DashStarts({1, 1, 1}, {1, 1, 1}, 2, 2).empty());
    EXPECT_TRUE(hudline::DashStarts({0, 0, 0}, {1, 0, 0}, 2, 2).empty());
}

} // namespace hud_move_line_test
