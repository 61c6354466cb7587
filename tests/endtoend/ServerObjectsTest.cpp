// The objects the local server makes in a match, through the wire into both registries: the
// second player, a pickup and an ethereal visual with the map, two creatures and a thrown item on
// request. They spawn as their kinds, the drawn-object manager takes them in by distance, the
// creatures walk and animate, a value update and a status change their health, the frame shows
// them with their shadows, and their removal leaves no trace in either registry.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/EtherealObject.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace {

constexpr uint64_t kSpawnedOther = 0x480A00000006ULL;
constexpr uint64_t kSpawnedPickup = 0x180A00000007ULL;
constexpr uint64_t kSpawnedPatrol = 0x180A00000101ULL;
constexpr uint64_t kSpawnedChase = 0x180A00000102ULL;
constexpr uint64_t kSpawnedUnits[] = {kSpawnedOther, kSpawnedPickup, kSpawnedPatrol, kSpawnedChase};
// The game packets the script sends to have the server update and remove its objects.
constexpr uint16_t kAskUpdate = 2435;
constexpr uint16_t kAskRemoval = 2436;

// The script's steps: the creatures are asked for some frames after the play ground began to play;
// the rest follows their arrival. The frame is taken once both have ended their walks.
constexpr uint64_t kAskCreaturesAfterPlay = 100;
enum SpawnStep : uint64_t {
    STEP_CAPTURE = 270,
    STEP_ASK_UPDATE = 280,
    STEP_ASK_REMOVAL = 300,
};

struct SpawnSeen {
    bool mapObjectsSeen = false; // the second player, the pickup and the ethereal visual are there
    bool kinds = false;          // each unit is of its class
    bool etherealMade = false;
    uint64_t creaturesFrame = 0; // the creatures arrived
    uint64_t admittedFrame = 0;  // the drawn-object manager held every unit
    bool bulletFlew = false;
    bool bulletDrawn = false;    // it flew with the item's model
    eng::core::vector3d<float> patrolStart;
    float patrolWalked = 0;
    std::set<std::string> patrolAnimations;
    uint32_t patrolHealth = 0, patrolMaxHealth = 0, otherHealth = 0, otherMaxHealth = 0;
    bool shadowsReady = false;
    bool captured = false;
    uint64_t capturedStep = 0;
    uint64_t removalFrame = 0;
    uint64_t goneFrame = 0;
    size_t unitsLeft = 0, npcsLeft = 0, playersLeft = 0, etherealsLeft = 0;
};

bool AllAdmitted()
{
    for (uint64_t guid : kSpawnedUnits)
        if (!ObjectMgr::FindUnit(guid) || ObjectMgr::FindUnit(guid) != ObjectServer::FindUnit(guid))
            return false;
    return true;
}

bool NoneLeft()
{
    for (uint64_t guid : kSpawnedUnits)
        if (ObjectServer::FindUnit(guid) || ObjectMgr::FindUnit(guid))
            return false;
    return ObjectServer::s_instance->EtherealCount() == 0;
}

} // namespace

TEST(EndToEnd, ServerObjectsSpawnAndDraw)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    // The second player and the pickup (with a body, the thrown item's row) come near enough to
    // the hero to be seen with it.
    ASSERT_TRUE(run.StartServerWithScenario("objects.scenario",
                                            "match.other_offset = 12\n"
                                            "match.pickup_entry = 52\nmatch.creatures_after = 154\n"
                                            "match.objects_update_after = " + std::to_string(kAskUpdate) + "\n" +
                                                "match.objects_remove_after = " + std::to_string(kAskRemoval) + "\n",
                                            error))
        << error;

    testkit::RoadSeen road;
    SpawnSeen seen;
    testkit::RgbaImage spawnedFrame;
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, 2000, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        if (!road.playFrame || !session.GetHero() || !ObjectMgr::s_instance || !ObjectServer::s_instance)
            return;
        const uint64_t sincePlay = frame.number - road.playFrame;
        ObjectMgr& objects = *ObjectMgr::s_instance;
        if (sincePlay == kAskCreaturesAfterPlay)
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
        // What comes with the map may reach a loaded machine some frames after the play began.
        if (!seen.mapObjectsSeen && sincePlay < kAskCreaturesAfterPlay && ObjectServer::FindUnit(kSpawnedOther) &&
            ObjectServer::FindUnit(kSpawnedPickup) && ObjectServer::s_instance->EtherealCount() > 0) {
            seen.mapObjectsSeen = true;
            seen.kinds = dynamic_cast<Player*>(ObjectServer::FindUnit(kSpawnedOther)) != nullptr &&
                         dynamic_cast<GameNPC*>(ObjectServer::FindUnit(kSpawnedPickup)) != nullptr;
            seen.etherealMade = ObjectServer::s_instance->EtherealCount() == 1;
        }
        Unit* patrol = ObjectServer::FindUnit(kSpawnedPatrol);
        if (!seen.creaturesFrame && patrol && ObjectServer::FindUnit(kSpawnedChase)) {
            seen.creaturesFrame = frame.number;
            seen.kinds = seen.kinds && dynamic_cast<GameNPC*>(patrol) &&
                         dynamic_cast<GameNPC*>(ObjectServer::FindUnit(kSpawnedChase));
            seen.patrolStart = patrol->GetPosition();
        }
        if (seen.creaturesFrame && !seen.admittedFrame && AllAdmitted())
            seen.admittedFrame = frame.number;
        seen.bulletFlew = seen.bulletFlew || objects.BulletCount() > 0;
        if (GameItemBullet* bullet = objects.GetGameItemBullet(1))
            seen.bulletDrawn = seen.bulletDrawn || bullet->GetModel() != nullptr;
        if (!seen.creaturesFrame)
            return;
        const uint64_t step = frame.number - seen.creaturesFrame;
        if (patrol && step < STEP_ASK_REMOVAL) {
            seen.patrolWalked = std::hypot(patrol->GetPosition().X - seen.patrolStart.X,
                                           patrol->GetPosition().Z - seen.patrolStart.Z);
            if (!patrol->m_curPrimAnm.empty())
                seen.patrolAnimations.insert(patrol->m_curPrimAnm);
        }
        // The picture waits for the count-down's end (wall-clock), and the update waits for the picture.
        if (step >= STEP_CAPTURE && !seen.captured && testkit::MatchHasBegun()) {
            seen.shadowsReady = ObjectMgr::s_shadowMesh != nullptr;
            seen.captured = frame.read(spawnedFrame);
            seen.capturedStep = step;
        }
        if (seen.captured && step == seen.capturedStep + (STEP_ASK_UPDATE - STEP_CAPTURE))
            session.SendChangeDungeonScript(0);
        // What the update and the status changed, as long as the objects are there.
        if (step > STEP_ASK_UPDATE && !seen.removalFrame) {
            if (patrol) {
                seen.patrolHealth = patrol->GetUInt32Value(UNIT_HEALTH);
                seen.patrolMaxHealth = patrol->GetUInt32Value(UNIT_MAX_HEALTH);
            }
            if (Unit* other = ObjectServer::FindUnit(kSpawnedOther)) {
                seen.otherHealth = other->GetUInt32Value(UNIT_HEALTH);
                seen.otherMaxHealth = other->GetUInt32Value(UNIT_MAX_HEALTH);
            }
        }
        // The removal is asked for once the update has come (bounded by the run's frames).
        if (step >= STEP_ASK_REMOVAL && !seen.removalFrame && seen.patrolHealth == 60 && seen.otherHealth == 70) {
            session.SendFinishGame(0);
            seen.removalFrame = frame.number;
        }
        if (seen.removalFrame && !seen.goneFrame && NoneLeft()) {
            seen.goneFrame = frame.number;
            seen.unitsLeft = objects.UnitCount();
            seen.npcsLeft = objects.GetNpcList().size();
            seen.playersLeft = objects.GetPlayerList().size();
            seen.etherealsLeft = ObjectServer::s_instance->EtherealCount();
        }
    });
    run.StopWhen([&] { return seen.goneFrame != 0; }, 10);
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started to play";
    ASSERT_TRUE(seen.mapObjectsSeen) << "the objects that come with the map never came";
    EXPECT_TRUE(seen.etherealMade) << "the ethereal visual was not made with the map";
    ASSERT_NE(seen.creaturesFrame, 0u) << "the creatures never came";
    EXPECT_TRUE(seen.kinds) << "a unit was not made as its kind's class";
    // The distance pass runs once a second (30 to 34 frames).
    ASSERT_NE(seen.admittedFrame, 0u) << "the drawn-object manager never held every unit";
    EXPECT_LE(seen.admittedFrame - seen.creaturesFrame, 40u);
    EXPECT_TRUE(seen.bulletFlew) << "the second player's throw never flew";
    EXPECT_TRUE(seen.bulletDrawn) << "the thrown item flew without its model";
    EXPECT_GT(seen.patrolWalked, 3.0f) << "the patrolling creature did not walk";
    EXPECT_FALSE(seen.patrolAnimations.empty()) << "the patrolling creature played no animation";

    EXPECT_EQ(seen.patrolHealth, 60u) << "the value update did not reach the creature";
    EXPECT_EQ(seen.patrolMaxHealth, 100u);
    EXPECT_EQ(seen.otherHealth, 70u) << "the status did not reach the second player";
    EXPECT_EQ(seen.otherMaxHealth, 120u);

    ASSERT_NE(seen.goneFrame, 0u) << "the removed objects stayed";
    EXPECT_LE(seen.goneFrame - seen.removalFrame, 30u);
    EXPECT_EQ(seen.unitsLeft, 1u) << "the drawn-object manager kept more than the hero";
    // The display lists hold the others, never the hero.
    EXPECT_EQ(seen.npcsLeft, 0u);
    EXPECT_EQ(seen.playersLeft, 0u);
    EXPECT_EQ(seen.etherealsLeft, 0u);

    EXPECT_TRUE(seen.shadowsReady) << "the shadow pass had no disc";
    ASSERT_TRUE(seen.captured);
    const std::string mismatch = testkit::matchReference(spawnedFrame, testkit::ReferencePath("units_spawned.png"),
                                                         "units_spawned", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
