// The local server goes away while the player is at home and comes back on other ports, with the
// data's configuration naming its new region service (as scripts/demo-run.sh starts it): the
// running client's next login asks the region service again, as its first did, and finds it.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_ServerNewPorts {

using testkit::EndToEndRun;

TEST(EndToEnd, AServerBackOnNewPortsIsFoundByTheNextLogin)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    const uint16_t oldHttp = run.HttpPort(), oldLobby = run.LobbyPort();
    testkit::QuickLoginHome login;
    testkit::ClipTap confirm;
    uint64_t homeFrame = 0, movedFrame = 0;
    bool moved = false, loginsSeen = false, homeAgain = false;
    std::string restartError, screens;
    constexpr uint64_t kFrames = 3000;
    run.PaceFrames(1, kFrames);
    run.EachFrame(1, kFrames, [&](EndToEndRun::Frame& now) {
        screens = testkit::ShownScreens();
        if (!homeFrame) {
            if (login.Login(now.number) && login.AtHome(now.number, 30) && testkit::HomeAtRest())
                homeFrame = now.number;
            return;
        }
        if (!moved) {
            // The server moves: other ports, and the data names its new region service.
            run.StopServer();
            moved = run.StartServer(restartError) && run.PointClientAtServer();
            movedFrame = now.number;
            return;
        }
        // Every message on the way is confirmed, as a person does.
        if (confirm.pressed && !confirm.released) {
            confirm.Step(now.number, nullptr);
            return;
        }
        if (fplayer::character* button = testkit::ShownMessageButton()) {
            confirm = testkit::ClipTap();
            confirm.Step(now.number, button);
            return;
        }
        if (testkit::OfferedQuickLogin()) {
            confirm = testkit::ClipTap();
            confirm.Step(now.number, testkit::OfferedQuickLogin());
        }
        loginsSeen = loginsSeen || !testkit::LineWith(run.ServerLines(), {"CL_LOGIN_0"}).empty();
        homeAgain = loginsSeen && testkit::HomeAtRest();
    });
    run.StopWhen([&] { return homeAgain; }, 10);
    ASSERT_EQ(run.RunClient(kFrames), 0);
    ASSERT_TRUE(homeFrame) << "never home: " << screens;
    ASSERT_TRUE(moved) << restartError;
    EXPECT_NE(run.HttpPort(), oldHttp);
    EXPECT_NE(run.LobbyPort(), oldLobby);
    EXPECT_TRUE(loginsSeen) << "the moved server saw no login; shown: " << screens;
    EXPECT_TRUE(homeAgain) << "not home again (moved at frame " << movedFrame << "): " << screens;
}

} // namespace test_ServerNewPorts
} // namespace
