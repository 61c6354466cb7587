// Falls and landings over flat ground at 2: a unit stepping off a ledge falls, a fall ends in a
// run, and only a hero landing from a jump reports it (once); a hero put onto the ground at once
// reports its stop. A corpse tilts its name node down to the ground.
#include "Game/Network/CGameSession.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"
#include "support/TerrainWorld.h"
#include "eng/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using LandingVec = eng::core::vector3d<float>;

class FlatGroundPhysics : public CGamePhysics {
public:
    TerrainTiled* terrain = nullptr;

protected:
    TerrainTiled* GetTerrain() const override { return terrain; }
};

class UnitLandingTest : public ::testing::Test {
protected:
    UnitLandingTest() { world.Files().AddFlatTiles("reef", 0, 3, 0, 3, 2.0f, 128); }
    void SetUp() override
    {
        physics = new FlatGroundPhysics();
        physics->terrain = &world.Make();
        physics->terrain->UpdateTiles(LandingVec(32, 0, 32));
        physics->terrain->UpdateTiles(LandingVec(32, 0, 32));
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        CGameSession::s_instance = nullptr;
        delete session;
        CGamePhysics::s_instance = nullptr;
        delete physics;
        world.Reset();
    }
    // One collision step of a body falling from 2.5 towards 1.5 in `posture`.
    static bool FallStep(GameUnit& unit, int posture)
    {
        unit.SetPosition({10, 2.5f, 10});
        unit.m_physics.nextPosition = LandingVec(10, 1.5f, 10);
        unit.m_physics.setGravity();
        unit.GetStateManager()->SetState(posture, 0);
        unit.GetStateManager()->Update(0);
        return unit.UpdateCollision(false, false);
    }
    static int Posture(GameUnit& unit)
    {
        unit.GetStateManager()->Update(0);
        return unit.GetStateManager()->GetState(STATE_TYPE_POSTURE);
    }

    testkit::TerrainWorld world{3, 3};
    FlatGroundPhysics* physics = nullptr;
    CGameSession* session = nullptr;
    std::vector<uint16_t> sent;
};

TEST_F(UnitLandingTest, AHeroLandingFromAJumpReportsItOnce)
{
    Hero* hero = testkit::PlaceTestHero({10, 2, 10});
    FallStep(*hero, POSTURE_STATE_JUMP);
    EXPECT_FALSE(hero->m_physics.HasGravity());
    EXPECT_NEAR(hero->GetPosition().Y, 2.0f, 1e-3f);
    EXPECT_EQ(POSTURE_STATE_LANDING, Posture(*hero));
    EXPECT_EQ(std::vector<uint16_t>{340}, sent);
    // On the ground the next step lands nothing.
    hero->m_physics.nextPosition = hero->GetPosition();
    hero->UpdateCollision(false, false);
    EXPECT_EQ(std::vector<uint16_t>{340}, sent);
}

TEST_F(UnitLandingTest, AFallEndsInARunAndOtherUnitsLandSilently)
{
    const struct {
        const char* what;
        bool hero;
        int posture;
        int after;
    } cases[] = {
        {"hero falling", true, POSTURE_STATE_DROP, POSTURE_STATE_RUN},
        {"creature jumping", false, POSTURE_STATE_JUMP, POSTURE_STATE_LANDING},
        {"creature falling", false, POSTURE_STATE_DROP, POSTURE_STATE_RUN},
    };
    for (const auto& c : cases) {
        sent.clear();
        GameUnit creature(KIND_NPC);
        GameUnit& unit = c.hero ? *testkit::PlaceTestHero({10, 2, 10}) : creature;
        FallStep(unit, c.posture);
        EXPECT_FALSE(unit.m_physics.HasGravity()) << c.what;
        EXPECT_EQ(c.after, Posture(unit)) << c.what;
        EXPECT_TRUE(sent.empty()) << c.what;
        testkit::DropActorRegistries();
    }
}

TEST_F(UnitLandingTest, WalkingOffALedgeStartsAFall)
{
    GameUnit unit(KIND_NPC);
    unit.SetPosition({10, 2, 10});
    unit.SetSpeed(5);
    unit.SetSpeedDirection({1, 0, 0});
    // A step that would end 3 above the ground it reaches.
    unit.m_physics.nextPosition = LandingVec(10.2f, 5, 10);
    unit.UpdateCollision(true, false);
    EXPECT_TRUE(unit.m_physics.HasGravity());
    EXPECT_EQ(5.0f, unit.GetPosition().Y);
    EXPECT_EQ(POSTURE_STATE_DROP, Posture(unit));
}

TEST_F(UnitLandingTest, AHeroPutOntoTheGroundReportsItsStop)
{
    Hero* hero = testkit::PlaceTestHero({10, 7, 10});
    hero->SetSpeed(4);
    hero->LandOnGround();
    EXPECT_EQ(2.0f, hero->GetPosition().Y);
    EXPECT_EQ(0.0f, hero->GetSpeed());
    EXPECT_EQ(std::vector<uint16_t>{337}, sent) << "the stand, as state 13 sends it";
    sent.clear();
    GameUnit unit(KIND_NPC);
    unit.SetPosition({10, 7, 10});
    unit.LandOnGround();
    EXPECT_EQ(2.0f, unit.GetPosition().Y);
    EXPECT_TRUE(sent.empty());
}

// A server position makes a unit skip collision only while the server's move state is not its own
// (and always for a computer fish): the hero's own create leaves it colliding.
TEST_F(UnitLandingTest, ServerPositionsSkipCollisionOnlyOnAMoveStateChange)
{
    const struct {
        uint32_t kind;
        bool ai;
        uint8_t ownState;
        bool serverState;
        bool skips;
    } cases[] = {
        {KIND_HERO, false, 0, false, false}, {KIND_HERO, false, 0, true, true}, {KIND_PLAYER, false, 1, true, false},
        {KIND_PLAYER, false, 1, false, true}, {KIND_NPC, true, 0, false, true}, {KIND_NPC, false, 0, false, false},
    };
    for (const auto& c : cases) {
        GameUnit unit(c.kind);
        unit.SetU32Value(0, c.kind);
        unit.m_isAI = c.ai;
        unit.m_moveState = c.ownState;
        CNetPacket<8> empty(0);
        unit.SyncPosition({1, 2, 3}, {0, 0, 1}, {0, 0, 1}, 0, 0, c.serverState, empty);
        EXPECT_EQ(c.skips, unit.m_skipCollision) << std::hex << c.kind << " " << c.ai << " " << int(c.ownState) << " "
                                                 << c.serverState;
    }
}

// A corpse whose name node stands 1 above and 1 beside its position, over the flat ground at 2.
TEST_F(UnitLandingTest, ACorpseTiltsItsNameNodeDownToTheGround)
{
    for (uint32_t kind : {KIND_NPC, KIND_PLAYER}) {
        GameUnit unit(kind);
        auto* model = new testkit::BareModel();
        auto* name = new eng::scene::CEmptySceneNode();
        name->setName("Dummy_Name");
        name->setPosition({1, 1, 0});
        model->GetRootNode()->addChild(name);
        name->drop();
        unit.m_pModel = model;
        unit.m_bModelFlag = true;
        unit.SetPosition({10, 2, 10});
        unit.UpdateModel(0);
        model->GetRootNode()->updateAbsolutePosition(true);
        auto nameY = [&] { return model->GetAbsolutePosition().Y + model->GetChildSceneNodeOffset("Dummy_Name").Y; };
        ASSERT_NEAR(3.0f, nameY(), 1e-4f);
        unit.OnDead();
        std::vector<float> heights;
        for (int frame = 0; frame < 40; ++frame) {
            unit.UpdateReborn(16);
            heights.push_back(nameY());
        }
        if (kind == KIND_PLAYER) {
            EXPECT_NEAR(3.0f, heights.back(), 1e-4f) << "a player's corpse is not tilted";
            EXPECT_TRUE(unit.m_rotationDirty);
            continue;
        }
        // At most 0.1 radian a frame about the axis across the way to the node, until the node
        // points at the ground below it.
        EXPECT_NEAR(std::sqrt(2.0f) * std::sin(0.785398f - 0.1f) + 2.0f, heights[0], 1e-3f);
        EXPECT_FALSE(unit.m_rotationDirty);
        EXPECT_NEAR(2.0f, heights.back(), 1e-3f);
        EXPECT_FLOAT_EQ(heights[heights.size() - 2], heights.back()) << "and stays";
    }
}

} // namespace
