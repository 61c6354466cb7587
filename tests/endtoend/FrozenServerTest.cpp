// A game server that goes silent mid-match, through the test kit's damaging proxy frozen in front
// of the local server's game service: the client notices within the match's silence bound, tells
// the player the connection was lost and ends every wait, as for a connection that closed.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "support/DamagingProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace frozen_server_test {

using testkit::DamagingProxy;
using Clock = std::chrono::steady_clock;

TEST(EndToEnd, AGameServerFrozenMidMatchIsNoticedWithinItsSilenceBound)
{
    DamagingProxy proxy;
    ASSERT_NE(proxy.Port(), 0);
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    run.AddServerArgs({"--join-game-port", std::to_string(proxy.Port())});
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;
    proxy.SetTarget(run.GamePort());
    run.AllowError("game server silent for");

    constexpr uint64_t kLastFrame = 12000;
    // The silence bound is wall time: frames at the client's own pace keep the match's road from
    // ending before the bound has passed on a quiet machine.
    run.PaceFrames(1, kLastFrame);
    testkit::RoadSeen road;
    uint64_t frozenFrame = 0, lostFrame = 0;
    Clock::time_point frozenAt, lostAt;
    bool waitsAfterLoss = true;
    std::string lostText;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game&) {
        if (!road.playFrame || lostFrame)
            return;
        if (!frozenFrame) {
            if (frame.number < road.playFrame + 30)
                return;
            // The server's next block and everything after it are held: the server is silent.
            proxy.Arm({DamagingProxy::Damage::Freeze, proxy.Connections(), proxy.BlocksSeen() + 1, 3, 0});
            frozenFrame = frame.number;
            frozenAt = Clock::now();
            return;
        }
        InterruptMgr* interrupts = InterruptMgr::s_instance.get();
        if (!interrupts || interrupts->m_lastState != 6)
            return;
        lostFrame = frame.number;
        lostAt = Clock::now();
        lostText = CStringManager::GetString(interrupts->TextOf(6));
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        waitsAfterLoss = waits && waits->IsWaiting();
    });
    run.StopWhen([&] { return lostFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never played";
    ASSERT_NE(frozenFrame, 0u);
    EXPECT_TRUE(proxy.Damaged()) << testing::PrintToString(proxy.Events());
    ASSERT_NE(lostFrame, 0u) << "the silent server was never noticed";
    const auto silentMs = std::chrono::duration_cast<std::chrono::milliseconds>(lostAt - frozenAt).count();
    EXPECT_LE(silentMs, CGameSession::kMatchSilenceMs + 2000) << "noticed late";
    EXPECT_GE(silentMs, CGameSession::kMatchSilenceMs - 6000) << "a server that answered was given up";
    EXPECT_EQ(lostText, "The connection to the server was lost.");
    EXPECT_FALSE(waitsAfterLoss);
    EXPECT_NE(testkit::LineWith(run.ClientLines(), {"game server silent for"}), "");
}

} // namespace frozen_server_test
