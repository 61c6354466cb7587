// Creatures and a thrown item in a match on the kit's sea map: the server brings two creatures
// beside the hero, one patrolling its path and one chasing the hero; the second player throws an
// item at the hero, which flies its arc, lands on the hero and is reported with 2406, then 2397;
// the server's two quick hits on the creature show their combat texts one after the other. Two
// coins and two beans lie beside the start: the coins spin together, the beans hold neighbouring
// frames of their animation. A robot comes with the creatures: a computer fish the server moves by
// position, which swims along its way at the arena's floor, turned to the hero it is locked on,
// until the server stops it a little further on.
#include "EndToEndRun.h"
#include "QuietNetwork.h"
#include "RoadToMap.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/engine/3d/Model.h"
#include "content_kit/KitFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kPatrolCreature = 0x180A00000101ULL;
constexpr uint64_t kChaseCreature = 0x180A00000102ULL;
constexpr uint64_t kRobot = 0x180A00000103ULL;
// The scenario's pickups (from 0x180A00000020): two coins, then two beans.
constexpr uint64_t kPickups[] = {0x180A00000020ULL, 0x180A00000021ULL, 0x180A00000022ULL, 0x180A00000023ULL};

float FlatDistance(const eng::core::vector3d<float>& a, const eng::core::vector3d<float>& b)
{
    return std::hypot(a.X - b.X, a.Z - b.Z);
}

struct CreaturesSeen {
    uint64_t askedFrame = 0;
    uint64_t createdFrame = 0;
    int patrolEntry = 0;
    eng::core::vector3d<float> patrolStart;
    float chaseStartDistance = 0;
    uint64_t bulletFrame = 0;
    float bulletStartDistance = 0; // from the hero, when it was thrown
    bool bulletFlightEffect = false; // its effect flies with it
    float bulletLeastDistance = 1e9f;
    uint64_t bulletGoneFrame = 0;
    uint64_t checkedFrame = 0;
    float patrolMoved = 0;      // from its start, along its path
    float patrolDistanceToSecond = 1e9f;
    float chaseEndDistance = 1e9f;
    // The robot: its row and whether it is computer-driven, where it came, and at the check where
    // it is, its height against the floor's, and how far its facing is off the way to the hero.
    int robotEntry = 0;
    bool robotComputer = false;
    eng::core::vector3d<float> robotStart;
    eng::core::vector3d<float> robotAt;
    float floorY = 0;
    float robotFacingToHero = -2;
    // The longest step it made in one frame (a glide, not a jump), and its last position.
    float robotLongestStep = 0;
    eng::core::vector3d<float> robotLast;
    bool captured = false;
    size_t mostLogs = 0;         // combat texts waiting at once
    uint64_t firstLogShownFrame = 0;
    uint64_t allLogsShownFrame = 0;
    // The pickups: their bodies, the coins' turn at two moments, the beans' held frames.
    bool pickupBodies = false;
    float coinYaw[2][2] = {};
    int beanPhase[2] = {-1, -1};
    int beanLoop = 0; // the beans' animation length in ms
};

// The position of the line holding `part` among `lines`, or the line count.
size_t LineIndex(const std::vector<std::string>& lines, const std::string& part)
{
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.find(part) != std::string::npos; });
    return size_t(it - lines.begin());
}

} // namespace

TEST(EndToEnd, CreaturesPathsAndBullets)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../creatures.scenario";
    {
        std::ofstream out(scenario);
        out << "match.creatures_after = 154\nmatch.creature_speed = 3\n"
            << "match.robot_after = 154\nmatch.robot_speed = 1\n"
            << "match.robot_stop_after = 2397\nmatch.robot_stop_dz = 3\n"
            << "match.pickups = " << kit::kKitCoinEntry << ":10:8:-6," << kit::kKitCoinEntry << ":10:-8:-6,"
            << kit::kKitBeanEntry << ":18:4:-10," << kit::kKitBeanEntry << ":18:-4:-10\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    // The creatures are asked for once the count-down (3 s) is over; they walk 120 frames (match units
    // step 30 ms a frame: 3.6 s, about 11 units at 3 a second). At 90 frames the chase's closing came out
    // at 4.95 units against the 5 checked once on a loaded machine.
    constexpr uint64_t kAskAfterPlay = 120;
    // The frame play begins on follows the terrain's loading thread, while the coins turn from a
    // fixed frame on: asked on a fixed frame, the creatures come and the picture is taken on the
    // same frames in every run, whatever the loading took.
    constexpr uint64_t kAskFrame = 260;
    constexpr uint64_t kWalkFrames = 120;
    // The creatures' walks follow the server's clock, so the frame waits until both are at rest:
    // the chase on the hero, the patrol at its path's end (20 units at 3 a second).
    constexpr uint64_t kRestAfterCreation = 270;
    testkit::RoadSeen road;
    CreaturesSeen seen;
    testkit::RgbaImage frameAtRest;
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, 2000, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        Hero* hero = session.GetHero();
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        if (!road.playFrame || !hero || !objects)
            return;
        // The pickups, some frames into play and ten frames later.
        for (int sample = 0; sample < 2; ++sample) {
            if (frame.number != road.playFrame + 30 + 10 * uint64_t(sample))
                continue;
            auto pickup = [](int i) { return dynamic_cast<GameNPC*>(ObjectServer::FindUnit(kPickups[i])); };
            seen.pickupBodies = true;
            for (int i = 0; i < 4; ++i)
                seen.pickupBodies = seen.pickupBodies && pickup(i) && pickup(i)->GetModel();
            if (!seen.pickupBodies)
                continue;
            for (int coin = 0; coin < 2; ++coin)
                seen.coinYaw[sample][coin] = pickup(coin)->m_physics.yaw;
            for (int bean = 0; bean < 2; ++bean)
                seen.beanPhase[bean] = pickup(2 + bean)->m_beanPhase;
            seen.beanLoop = pickup(2)->GetModel()->GetCurLoopAnimLength();
        }
        if (!seen.askedFrame && frame.number >= std::max(road.playFrame + kAskAfterPlay, kAskFrame)) {
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
            seen.askedFrame = frame.number;
        }
        auto* patrol = dynamic_cast<GameNPC*>(ObjectServer::FindUnit(kPatrolCreature));
        Unit* chase = ObjectServer::FindUnit(kChaseCreature);
        auto* robot = dynamic_cast<GameNPC*>(ObjectServer::FindUnit(kRobot));
        if (!seen.createdFrame && patrol && chase && robot) {
            seen.createdFrame = frame.number;
            seen.robotEntry = int(robot->m_entry);
            seen.robotComputer = robot->m_isAI;
            seen.robotStart = seen.robotLast = robot->GetPosition();
            seen.patrolEntry = int(patrol->m_entry);
            seen.patrolStart = patrol->GetPosition();
            seen.chaseStartDistance = FlatDistance(chase->GetPosition(), hero->GetPosition());
        }
        if (!seen.bulletFrame && objects->BulletCount() > 0) {
            seen.bulletFrame = frame.number;
            if (GameItemBullet* bullet = objects->GetGameItemBullet(1)) {
                seen.bulletStartDistance = FlatDistance(bullet->m_pos, hero->GetPosition());
                EffectManager* effects = EffectManager::s_instance.get();
                seen.bulletFlightEffect = effects && effects->IsAlive(bullet->m_flightEffect);
            }
        }
        if (seen.bulletFrame && !seen.bulletGoneFrame) {
            if (GameItemBullet* bullet = objects->GetGameItemBullet(1))
                seen.bulletLeastDistance =
                    std::min(seen.bulletLeastDistance, FlatDistance(bullet->m_pos, hero->GetPosition()));
            else
                seen.bulletGoneFrame = frame.number;
        }
        if (CombatLogMgr* logs = CombatLogMgr::s_instance.get(); logs && seen.bulletFrame) {
            const size_t waiting = logs->Count();
            seen.mostLogs = std::max(seen.mostLogs, waiting);
            if (seen.mostLogs == 2 && waiting < 2 && !seen.firstLogShownFrame)
                seen.firstLogShownFrame = frame.number;
            if (seen.mostLogs == 2 && waiting == 0 && !seen.allLogsShownFrame)
                seen.allLogsShownFrame = frame.number;
        }
        if (robot && seen.createdFrame && !seen.checkedFrame) {
            seen.robotLongestStep = std::max(seen.robotLongestStep, FlatDistance(robot->GetPosition(), seen.robotLast));
            seen.robotLast = robot->GetPosition();
        }
        // At rest, and once the match has begun (its count-down ends on the run's clock).
        if (seen.createdFrame && !seen.captured && frame.number >= seen.createdFrame + kRestAfterCreation &&
            testkit::MatchHasBegun())
            seen.captured = frame.read(frameAtRest);
        if (seen.createdFrame && !seen.checkedFrame && frame.number >= seen.createdFrame + kWalkFrames && patrol &&
            chase) {
            seen.checkedFrame = frame.number;
            seen.patrolMoved = FlatDistance(patrol->GetPosition(), seen.patrolStart);
            seen.patrolDistanceToSecond = FlatDistance(patrol->GetPosition(), seen.patrolStart + eng::core::vector3d<float>(10, 0, 0));
            seen.chaseEndDistance = FlatDistance(chase->GetPosition(), hero->GetPosition());
            if (robot) {
                seen.robotAt = robot->GetPosition();
                seen.floorY = _ground_y;
                eng::core::vector3d<float> toHero = hero->GetPosition() - seen.robotAt;
                toHero.Y = 0;
                seen.robotFacingToHero = robot->GetDirection().dotProduct(toHero.normalize());
            }
        }
    });
    // Each frame waits for the replies to what the frame before sent and to the server's clock step:
    // the pickups', creatures' and robot's coming, their moves and the hits then land on the same
    // frame in every run, however loaded the machine, and so do the coins' turn and the creatures'
    // poses in the picture. The second look gives the server's clock-file poll (2 ms) its turn.
    testkit::QuietNetwork network(run);
    run.EachFrame(1, 2000, [&network](testkit::EndToEndRun::Frame&) { network.Wait(std::chrono::milliseconds(10)); });
    run.StopWhen([&] {
        return seen.checkedFrame != 0 && seen.bulletGoneFrame != 0 && seen.allLogsShownFrame != 0 && seen.captured;
    });
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started to play";
    ASSERT_TRUE(seen.pickupBodies) << "the pickups did not all come with their bodies";
    EXPECT_EQ(seen.coinYaw[0][0], seen.coinYaw[0][1]) << "the coins spin together";
    EXPECT_EQ(seen.coinYaw[1][0], seen.coinYaw[1][1]);
    EXPECT_NE(seen.coinYaw[0][0], seen.coinYaw[1][0]) << "the coins did not spin";
    // A bean holds one of the loop's 33 ms frames; the bean loaded next holds the frame after.
    const int beanFrames = seen.beanLoop / int(testkit::kFrameMs) + 1;
    EXPECT_GT(beanFrames, 1);
    ASSERT_GE(seen.beanPhase[0], 0);
    EXPECT_TRUE(seen.beanPhase[1] == (seen.beanPhase[0] + 1) % beanFrames ||
                seen.beanPhase[0] == (seen.beanPhase[1] + 1) % beanFrames)
        << "the beans hold frames " << seen.beanPhase[0] << " and " << seen.beanPhase[1];
    ASSERT_NE(seen.createdFrame, 0u) << "the creatures never came";
    EXPECT_EQ(seen.patrolEntry, 7001);
    ASSERT_NE(seen.checkedFrame, 0u);
    // Along the path's first leg (10 units along x), about to turn at its end.
    EXPECT_GT(seen.patrolMoved, 5.0f) << "the patrolling creature stood still";
    EXPECT_LT(seen.patrolDistanceToSecond, 5.0f) << "the patrolling creature left its path";
    EXPECT_LT(seen.chaseEndDistance, seen.chaseStartDistance - 5.0f) << "the chasing creature did not close in";
    EXPECT_EQ(seen.robotEntry, 7020);
    EXPECT_TRUE(seen.robotComputer);
    // At 1 unit a second along +z until the hero's report of the item's effect, then gliding to
    // where the server stopped it, 3 units from its start; never a jump (a jump would cover the
    // last 1.5 units at once).
    EXPECT_NEAR(seen.robotAt.X, seen.robotStart.X, 0.01f) << "the robot left its way";
    EXPECT_NEAR(seen.robotAt.Z - seen.robotStart.Z, 3.0f, 0.01f) << "the robot did not stop where the server said";
    EXPECT_GT(seen.robotLongestStep, 0.0f) << "the robot never swam";
    EXPECT_LT(seen.robotLongestStep, 0.5f) << "the robot jumped instead of swimming";
    EXPECT_FLOAT_EQ(seen.robotAt.Y, seen.floorY) << "the robot is not at the arena's floor (the server puts it 4 above)";
    EXPECT_GT(seen.robotFacingToHero, 0.95f) << "the robot does not face the hero";

    ASSERT_NE(seen.bulletFrame, 0u) << "no thrown item flew";
    EXPECT_GT(seen.bulletStartDistance, 20.0f);
    EXPECT_TRUE(seen.bulletFlightEffect) << "no effect flew with the thrown item";
    EXPECT_LT(seen.bulletLeastDistance, 1.0f) << "the thrown item never reached the hero";
    EXPECT_NE(seen.bulletGoneFrame, 0u);
    const std::vector<std::string> lines = run.ServerLines();
    const size_t hit = LineIndex(lines, "0x0966 HIT_BULLET"), effect = LineIndex(lines, "0x095D TRIGGER_ITEM_EFFECT");
    ASSERT_LT(hit, lines.size()) << "the hero never reported the hit";
    ASSERT_LT(effect, lines.size()) << "the hero never reported the item's effect";
    EXPECT_LT(hit, effect) << "2406 goes before 2397";
    EXPECT_NE(lines[hit].find("item=52"), std::string::npos) << lines[hit];
    EXPECT_NE(lines[effect].find("item=52"), std::string::npos) << lines[effect];
    // The server's verdict on the report: the hit, then the item's effect.
    ASSERT_LT(hit + 2, lines.size());
    EXPECT_NE(lines[hit + 1].find("-> 0x0967"), std::string::npos) << lines[hit + 1];
    EXPECT_NE(lines[hit + 2].find("-> 0x095E"), std::string::npos) << lines[hit + 2];

    EXPECT_EQ(seen.mostLogs, 2u) << "the two hits' combat texts never waited together";
    ASSERT_NE(seen.allLogsShownFrame, 0u) << "the combat texts never went";
    EXPECT_LT(seen.firstLogShownFrame, seen.allLogsShownFrame) << "two texts of one unit showed at once";

    ASSERT_TRUE(seen.captured);
    const std::string mismatch = testkit::matchReference(frameAtRest, testkit::ReferencePath("creatures_bullets.png"),
                                                         "creatures_bullets", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
