// The guide's reading of the portal's entry types: an offer wall is the shared prefix and the
// wall's index, 0 to 5, read as a number would be; anything else is no wall.
#include "Game/menu/DlgReefgemGuide.h"

#include <gtest/gtest.h>

#include <string>

TEST(DlgReefgemGuideTest, OfferWallTypesGiveTheirIndexWithinTheSixWalls)
{
    const std::string p = DlgReefgemGuide::kAdWallPrefix;
    ASSERT_EQ(p.size(), 5u);
    const struct {
        std::string type;
        bool wall;
        int index;
    } cases[] = {
        {p + "3", true, 3},
        {p + "0", true, 0},
        {p + "5", true, 5},
        {p, true, 0},
        {p + "6", true, -1},
        {p + "-1", true, -1},
        {p + "+2", true, 2},
        {p + "4x", true, 4},
        {p + "x", true, 0},
        {p + "99999999999999999999", true, -1},
        {p + "0000000003", true, -1},
        {"purchase", false, -1},
        {"invite", false, -1},
        {p.substr(0, 4), false, -1},
        {"", false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DlgReefgemGuide::IsAdWallType(c.type.c_str()), c.wall) << c.type;
        EXPECT_EQ(DlgReefgemGuide::GetAdWallIndex(c.type.c_str()), c.index) << c.type;
    }
    EXPECT_FALSE(DlgReefgemGuide::IsAdWallType(nullptr));
    EXPECT_EQ(DlgReefgemGuide::GetAdWallIndex(nullptr), -1);
}
