// The bodies of the local server's creatures in a match: once they come in beside the hero, the
// patrolling one turns at its body's turn rate (never at once) whenever its path bends, its
// movement state follows its walk, and the drawn-object manager takes both in and keeps them.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/StateManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kBodyPatrol = 0x180A00000101ULL;
constexpr uint64_t kBodyChase = 0x180A00000102ULL;
// Frames watched from the creatures' arrival: the first leg (10 units at 3 a second) and the bend.
constexpr size_t kBodyFrames = 150;

struct BodyFrame {
    float heading = 0; // degrees in the x-z plane
    int movement = 0;
    bool drawn = false;
};

} // namespace

TEST(EndToEnd, CreatureBodiesTurnAtTheirRateAndWalkInTheirStates)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../bodies.scenario";
    {
        std::ofstream out(scenario);
        out << "match.creatures_after = 154\nmatch.creature_speed = 3\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    testkit::RoadSeen road;
    uint64_t askedFrame = 0;
    std::vector<BodyFrame> frames;
    const std::string discovery = "http://127.0.0.1:" + std::to_string(run.HttpPort()) + "/lobby";
    testkit::ScriptRoadToMap(run, discovery, 2000, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        if (!road.playFrame || !session.GetHero())
            return;
        if (!askedFrame && frame.number >= road.playFrame + 120) {
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
            askedFrame = frame.number;
        }
        Unit* patrol = ObjectServer::FindUnit(kBodyPatrol);
        if (!patrol || !ObjectServer::FindUnit(kBodyChase) || frames.size() >= kBodyFrames)
            return;
        const auto dir = patrol->GetDirection();
        frames.push_back({std::atan2(dir.X, dir.Z) * 57.29578f,
                          patrol->GetStateManager()->GetState(STATE_TYPE_MOVEMENT),
                          ObjectMgr::FindUnit(kBodyPatrol) == patrol && ObjectMgr::FindUnit(kBodyChase) != nullptr});
    });
    run.StopWhen([&] { return frames.size() >= kBodyFrames; });
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_EQ(frames.size(), kBodyFrames) << "the creatures did not stay long enough";
    size_t turning = 0, walking = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const float step = std::fabs(std::remainder(frames[i].heading - frames[i - 1].heading, 360.0f));
        // 720 degrees a second over a frame of at most 34 ms.
        EXPECT_LE(step, 720.0f * 0.034f) << "frame " << i;
        turning += step > 0.01f ? 1 : 0;
        walking += frames[i].movement == MOVEMENT_STATE_FORWARD ? 1 : 0;
    }
    EXPECT_GE(turning, 2u) << "the patrolling creature never turned over more than a frame";
    EXPECT_GT(walking, kBodyFrames / 2) << "its movement state did not follow its walk";
    // Taken in by the drawn-object manager's distance pass (once a second), then kept.
    size_t firstDrawn = 0;
    while (firstDrawn < frames.size() && !frames[firstDrawn].drawn)
        ++firstDrawn;
    EXPECT_LE(firstDrawn, 40u) << "the drawn-object manager never took the creatures in";
    for (size_t i = firstDrawn; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i].drawn) << "the drawn-object manager let a creature go at frame " << i;
}
