// Servers whose handshake (mode 1) wants none back: the requests the client queued while that
// handshake was on its way still leave when it arrives, so a first start's quick login ends at
// home as it does with the usual mode 2.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EndToEnd, AServerHandshakeOfModeOneLetsTheLoginThrough)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("mode one", "stream.mode = 1\n"));
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, nullptr, ""},
    });
    constexpr uint64_t kFrames = 900;
    ASSERT_EQ(run.WalkRoad(road, kFrames, [&] { return road.Done(); }), 0);
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_NE(testkit::LineWith(lines, {"handshake mode=2"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"CL_LOGIN_1"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"CG_LOGIN"}), "");
}
