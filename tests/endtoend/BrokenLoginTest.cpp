// The first game-server connection broken at each step of the login, through the test kit's
// damaging proxy in front of the local server's game service: the client reports the lost
// connection, the player confirms, the client logs in again over a sound connection and then
// stays at home like after a first login (no wait left over from the broken connection, no
// time-out message): the home screen's requests wait for the new room, and none waits for a
// request that could not go. A flipped byte or a slow server ends at home the same way, with or
// without the loss on the way.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "support/DamagingProxy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using testkit::DamagingProxy;
using testkit::EndToEndRun;

namespace {

struct BrokenLoginCase {
    const char* name;
    DamagingProxy::Damage damage;
    // The game server's block (1 = its first after the handshake) that is damaged.
    unsigned block;
    // The damage always ends the connection (a flipped byte may be read as data; a delay ends
    // nothing).
    bool breaks = true;
    uint32_t seed = 7;
    unsigned delayMs = 0;
};

// By name: printed as raw bytes, the case's pointer would make its ctest name change from build to build.
void PrintTo(const BrokenLoginCase& c, std::ostream* out) { *out << c.name; }

// The login's game-server blocks: the room login's answer, the account, the fish list, the
// character login and map, and the home screen's requests that follow.
const BrokenLoginCase kBrokenLogins[] = {
    {"CutAtBlock1", DamagingProxy::Damage::Cut, 1},
    {"CutAtBlock2", DamagingProxy::Damage::Cut, 2},
    {"CutAtBlock3", DamagingProxy::Damage::Cut, 3},
    {"CutAtBlock5", DamagingProxy::Damage::Cut, 5},
    {"CutAtBlock8", DamagingProxy::Damage::Cut, 8},
    {"OversizedAtBlock4", DamagingProxy::Damage::Oversize, 4},
    {"OversizedAtBlock6", DamagingProxy::Damage::Oversize, 6},
    {"OversizedAtBlock10", DamagingProxy::Damage::Oversize, 10},
    {"FlippedAtBlock2", DamagingProxy::Damage::Flip, 2, false, 11},
    {"FlippedAtBlock4", DamagingProxy::Damage::Flip, 4, false, 29},
    {"DelayedFromBlock3", DamagingProxy::Damage::Delay, 3, false, 1, 1500},
};

class EndToEndBrokenLogin : public testing::TestWithParam<BrokenLoginCase> {};

// Simulated frames a server wait (the client's over-time bound) runs on the runs' frames
// before it runs out, and a second more for its message to show.
uint64_t PastLoginWaitFrames()
{
    return uint64_t(g_iOverTime) / testkit::kFrameMs + 1 + 30;
}

int ShownState()
{
    InterruptMgr* interrupts = InterruptMgr::s_instance.get();
    return interrupts ? interrupts->m_lastState : -2;
}

} // namespace

TEST_P(EndToEndBrokenLogin, TheClientLogsInAgainAndStaysAtHome)
{
    const BrokenLoginCase& c = GetParam();
    DamagingProxy proxy;
    ASSERT_NE(proxy.Port(), 0);
    EndToEndRun run;
    run.AddServerArgs({"--join-game-port", std::to_string(proxy.Port())});
    ASSERT_TRUE(run.StartInEnglish());
    proxy.SetTarget(run.GamePort());
    proxy.Arm({c.damage, 1, c.block, c.seed, c.delayMs});
    // What a damaged stream may make the client say.
    for (const char* part : {"ends inside its fields", "protocol error", "inflate"})
        run.AllowError(part);

    constexpr uint64_t kLastFrame = 2600;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    testkit::ClipTap confirm;
    uint64_t lostFrame = 0, homeAgainFrame = 0, endFrame = 0;
    std::vector<int> statesAfterHome;
    bool restAtEnd = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (!toHome.Login(now.number) || endFrame)
            return;
        if (!lostFrame && ShownState() == 6)
            lostFrame = now.number;
        if (lostFrame && !confirm.released) {
            confirm.Step(now.number, testkit::ShownMessageButton());
            return;
        }
        if (!homeAgainFrame) {
            CGameSession* session = CGameSession::s_instance.get();
            if ((lostFrame || !c.breaks) && proxy.Damaged() && session && session->m_online && testkit::HomeAtRest())
                homeAgainFrame = now.number;
            return;
        }
        const int state = ShownState();
        if (state != 6 && state != -1 && (statesAfterHome.empty() || statesAfterHome.back() != state))
            statesAfterHome.push_back(state);
        if (now.number >= homeAgainFrame + PastLoginWaitFrames()) {
            restAtEnd = testkit::HomeAtRest();
            endFrame = now.number;
        }
    });
    run.StopWhen([&] { return endFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(proxy.Damaged()) << c.name << ": the login has fewer blocks; the proxy saw "
                                 << testing::PrintToString(proxy.Events());
    if (c.breaks) {
        ASSERT_NE(lostFrame, 0u) << "the broken connection was never reported; " << testing::PrintToString(proxy.Events());
    }
    if (lostFrame) {
        ASSERT_TRUE(confirm.released) << "the lost connection's message offered no button";
        EXPECT_GE(proxy.Connections(), 2u);
    }
    ASSERT_NE(homeAgainFrame, 0u) << "the client did not log in again; the server's log:\n"
                                  << testing::PrintToString(lines);
    EXPECT_TRUE(statesAfterHome.empty()) << "messages after the new login: " << testing::PrintToString(statesAfterHome);
    EXPECT_TRUE(restAtEnd) << "the home screen did not stay at rest after the new login";
    // The home screen's lottery request went out once the new room was joined.
    EXPECT_NE(testkit::LineWith(lines, {"ASK_LOTTO_INFO"}), "") << testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(Faults, EndToEndBrokenLogin, testing::ValuesIn(kBrokenLogins),
                         [](const testing::TestParamInfo<BrokenLoginCase>& info) { return std::string(info.param.name); });
