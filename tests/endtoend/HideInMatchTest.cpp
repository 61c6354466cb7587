// The player switches away from the client during a match (the window loses the focus) and
// comes back: the server is told where the hero is, by a move sent on the game thread on the
// first frame the game runs again, well before the hero's next once-a-second move.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Common/thread/GameThreadId.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/app/UiDispatcher.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace hideinmatch {

constexpr uint16_t kUnitMove = 2375;
constexpr uint16_t kUnitMoveWithTarget = 2377;
// The hero reports itself once a second (about 30 frames): the hide comes 5 frames after one
// report, and its move must come well before the next.
constexpr uint64_t kHideAfterReport = 5;
constexpr uint64_t kMoveWithin = 12;

struct SentMove {
    uint16_t opcode;
    uint64_t frame;
    bool onGameThread;
};

struct Moves {
    std::mutex lock;
    std::vector<SentMove> sent;
    std::atomic<uint64_t> frame{0};

    void Record(uint16_t opcode)
    {
        std::lock_guard<std::mutex> hold(lock);
        sent.push_back({opcode, frame.load(), IsGameThread()});
    }
    uint64_t LastFrame()
    {
        std::lock_guard<std::mutex> hold(lock);
        return sent.empty() ? 0 : sent.back().frame;
    }
};

} // namespace hideinmatch

TEST(EndToEnd, SwitchingAwayInAMatchTellsTheServerWhereTheHeroIsFromTheGameThread)
{
    using namespace hideinmatch;
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;

    constexpr uint64_t kLastFrame = 5000;
    testkit::RoadSeen seen;
    Moves moves;
    uint64_t playFrame = 0, hideFrame = 0;
    bool tapped = false;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &seen,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        moves.frame = frame.number;
        if (!playFrame) {
            if (!testkit::MatchHasBegun())
                return;
            playFrame = frame.number;
            session.m_sendTap = [&moves](const INetPacket& p) {
                if (p.GetOpcode() == kUnitMove || p.GetOpcode() == kUnitMoveWithTarget)
                    moves.Record(p.GetOpcode());
            };
            tapped = true;
            return;
        }
        const uint64_t report = moves.LastFrame();
        if (hideFrame || frame.number < playFrame + 40 || !report || frame.number != report + kHideAfterReport)
            return;
        hideFrame = frame.number;
        // The shell's focus loss and return, on the UI thread as the window's events come.
        UiDispatcher::Instance().Post([] {
            ApplicationWillResignActive();
            ApplicationDidBecomeActive();
        });
    });
    run.StopWhen([&] { return hideFrame != 0; }, kMoveWithin + 10);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_sendTap = nullptr;

    ASSERT_NE(playFrame, 0u) << "the match never played";
    ASSERT_TRUE(tapped);
    ASSERT_NE(hideFrame, 0u) << "the hero never reported itself in the match";
    std::vector<SentMove> afterHide;
    for (const SentMove& move : moves.sent)
        if (move.frame >= hideFrame && move.frame <= hideFrame + kMoveWithin)
            afterHide.push_back(move);
    ASSERT_EQ(afterHide.size(), 1u) << "one move, and only that, goes out right after the hide";
    EXPECT_EQ(afterHide[0].opcode, kUnitMove);
    EXPECT_TRUE(afterHide[0].onGameThread) << "the move was sent from the UI thread, racing the session";
    for (const SentMove& move : moves.sent)
        EXPECT_TRUE(move.onGameThread) << "a move at frame " << move.frame << " went out off the game thread";
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"UNIT_MOVE"}), "");
}
