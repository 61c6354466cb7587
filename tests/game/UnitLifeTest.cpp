// A unit's own life: hit reactions after their delay, transparency, the head-icon pop,
// death and revival, enemies.
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "eng/scene/CEmptySceneNode.h"
#include "support/BareModel.h"

#include <gtest/gtest.h>

namespace {

// Each row runs on a unit of its own, so a reaction started by one result cannot show up in the
// next row. The attacker id, 99, serves as the sign that a result is still stored: it reads back
// as 99 while the result waits and as 0 once it has been dropped or played.
TEST(UnitLifeTest, DefendResultsStartTheirReactionAfterTheDelay)
{
    // Pairs a defend result with the action state it should request once its delay has run out; an
    // action of 0 means that none is requested. Results 14 and 16 are already gone after the first
    // update, while 9, 0 and 13 wait out the delay like the others and then clear without an
    // action.
    const struct {
        int result;
        int action;
    } rows[] = {{14, 0},     {16, 0},     {1, 0x4800},  {0x8002, 0x5000}, {0x8003, 0x4000}, {0x8004, 0x5800},
                {7, 0x4000}, {12, 0x4000}, {9, 0},      {0, 0},           {13, 0}};
    for (const auto& row : rows) {
        GameUnit unit(KIND_NPC);
        unit.SetDefendResult(row.result, 99, 300, 0);
        unit.UpdateDefendResult(100);
        const bool dropped = row.result == 14 || row.result == 16;
        EXPECT_EQ(dropped ? 0u : 99u, unit.m_defend.attacker) << row.result;
        EXPECT_EQ(0, unit.GetStateManager()->GetNextState(STATE_TYPE_ACTION)) << row.result << " waits for its delay";
        // The two updates add up to 100 + 250 = 350, past the delay of 300. After the first one
        // 200 are still to run, which is why no action may be pending before this point.
        unit.UpdateDefendResult(250);
        EXPECT_EQ(row.action, unit.GetStateManager()->GetNextState(STATE_TYPE_ACTION)) << row.result;
        EXPECT_EQ(0u, unit.m_defend.attacker) << row.result << " cleared once played";
    }
}

TEST(UnitLifeTest, ALaterDefendResultReplacesAPendingOne)
{
    GameUnit unit(KIND_NPC);
    unit.SetDefendResult(4, 1, 300, 0);
    // The second result has a delay of 10 against the first one's 300. The update of 20 below
    // passes only the shorter one, so an action found afterwards can come only from the
    // replacement.
    unit.SetDefendResult(3, 2, 10, 0);
    unit.UpdateDefendResult(20);
    EXPECT_EQ(0x4000, unit.GetStateManager()->GetNextState(STATE_TYPE_ACTION));
}

TEST(UnitLifeTest, TheFlashAlphaStaysTransparentFor400ms)
{
    // Both renderer settings go through the same flash; only the sneaking alpha at the end differs
    // between them.
    for (bool gles1 : {false, true}) {
        TerrainTiled::s_isGles1 = gles1;
        GameUnit unit(KIND_NPC);
        EXPECT_FALSE(unit.SetUnitAlphaState(ALPHA_FLASH, true)) << "nothing without a model";
        unit.m_pModel = new Model();
        EXPECT_TRUE(unit.SetUnitAlphaState(ALPHA_FLASH, true));
        EXPECT_EQ(0, unit.GetAlphaState() & ALPHA_FLASH) << "the flash bit never stays on";
        EXPECT_EQ(-200, unit.GetAlpha());
        int elapsed = 0;
        // The flash starts at -200, and the loop stops at the first alpha that is not negative.
        // Twenty updates of 20 give the expected 400, an average climb of about 10 per update.
        while (unit.GetAlpha() < 0) {
            unit.UpdateAlpha(20);
            elapsed += 20;
            // Ends the test if the alpha stops rising, since the loop would then never finish.
            ASSERT_LE(elapsed, 1000);
        }
        EXPECT_EQ(400, elapsed);
        // A further 800 of updates is more than the climb to 255 needs, so the check that follows
        // would notice an alpha that ran past full opacity.
        for (int i = 0; i < 40; ++i)
            unit.UpdateAlpha(20);
        EXPECT_EQ(255, unit.GetAlpha()) << "no overshoot";
        // Sneaking: ES 1.1 half-transparent, ES 2.0 almost invisible.
        EXPECT_TRUE(unit.SetUnitAlphaState(ALPHA_SNEAK, true));
        // The second identical request answers false because the sneak state is already set.
        EXPECT_FALSE(unit.SetUnitAlphaState(ALPHA_SNEAK, true));
        for (int i = 0; i < 40; ++i)
            unit.UpdateAlpha(20);
        EXPECT_EQ(gles1 ? 128 : 16, unit.GetAlpha());
    }
    // The setting is static and outlives this test, so it goes back to the value the other tests
    // expect.
    TerrainTiled::s_isGles1 = false;
}

// The alpha steps write the alpha alone and only while it changes: a colour hint's tint stays
// through a fade, and a unit faded back in keeps whatever colour a hint gives it afterwards.
TEST(UnitLifeTest, TheAlphaFadeLeavesTheColourHintsAlone)
{
    using eng::video::SColor;
    GameUnit unit(KIND_NPC);
    unit.m_pModel = new testkit::BareModel();
    ASSERT_TRUE(unit.SetUnitAlphaState(ALPHA_SNEAK, true));
    for (int i = 0; i < 40; ++i)
        unit.UpdateAlpha(20);
    ASSERT_EQ(16, unit.GetAlpha());
    // The last component is the alpha. It is given as 16, the value the sneaking unit has already
    // reached, so the next update has no alpha change to write and must leave all four components
    // as they are.
    unit.m_pModel->SetFadeColor(SColor(255, 40, 40, 16)); // a red hint over the sneaking fish
    unit.UpdateAlpha(20);
    EXPECT_EQ(SColor(255, 40, 40, 16).color, unit.m_pModel->m_fadeColor.color);
    // Leaving the sneak state starts a real fade from 16 to 255. Only the last component may move:
    // (255, 40, 40, 16) has to end as (255, 40, 40, 255).
    ASSERT_TRUE(unit.SetUnitAlphaState(ALPHA_SNEAK, false));
    for (int i = 0; i < 40; ++i)
        unit.UpdateAlpha(20);
    EXPECT_EQ(SColor(255, 40, 40, 255).color, unit.m_pModel->m_fadeColor.color) << "faded in, still red";
    unit.m_pModel->SetFadeColor(SColor(40, 40, 255, 255)); // a later blue hint
    unit.UpdateAlpha(20);
    EXPECT_EQ(SColor(40, 40, 255, 255).color, unit.m_pModel->m_fadeColor.color);
}

TEST(UnitLifeTest, TheHeadIconPopsAndSettles)
{
    GameUnit unit(KIND_NPC);
    unit.StartHeadIconScale();
    unit.UpdateHeadIconScale(24);
    // The expected sizes work out to 1.228 after 24 and 1.9 after 49 in total, both above the
    // resting size of 1.2.
    EXPECT_FLOAT_EQ(1.2f + 1.4f * (1.0f / 50.0f), unit.GetHeadIconScale());
    unit.UpdateHeadIconScale(25);
    EXPECT_FLOAT_EQ(1.2f + 1.4f * (25.0f / 50.0f), unit.GetHeadIconScale());
    // Another 500 of updates lets the pop run out. The scale must then be exactly the resting size
    // and the timer 0, so that further updates change nothing until the next start.
    for (int i = 0; i < 20; ++i)
        unit.UpdateHeadIconScale(25);
    EXPECT_FLOAT_EQ(1.2f, unit.GetHeadIconScale());
    EXPECT_EQ(0, unit.m_headIconTimer);
    unit.StartHeadIconScale();
    unit.UpdateHeadIconScale(16);
    EXPECT_GT(unit.GetHeadIconScale(), 1.2f) << "it restarts";
}

TEST(UnitLifeTest, DeathAndRevival)
{
    GameUnit unit(KIND_NPC);
    GameUnit enemy(KIND_NPC);
    enemy.SetGUID(MakeGuid(KIND_NPC, 2));
    // Only the maxima are set here. The health of 90 and power of 30 checked after the revival
    // must therefore have been filled in from them by OnRevive.
    unit.SetU32Value(UNIT_MAX_HEALTH, 90);
    unit.SetU32Value(UNIT_MAX_POWER, 30);
    unit.AddEnemy(&enemy);
    unit.SetTargetGuid(enemy.GetGUID());
    unit.m_water = {4, 10.0f, 0}; // swimming, 10 below the surface
    unit.OnDead();
    EXPECT_TRUE(unit.IsDead());
    EXPECT_EQ("dead_water", unit.m_secAnm);
    EXPECT_EQ(0u, unit.GetTargetGuid());
    EXPECT_EQ(0u, unit.EnemyCount());
    // Puts a different dead pose on show and clears the requested one, so any new request made by
    // UpdateReborn would be visible. The unit is still in water, yet the ground pose must not be
    // exchanged for the water one.
    unit.m_curSecAnm = "dead_ground";
    unit.m_secAnm.clear();
    unit.UpdateReborn(16);
    EXPECT_TRUE(unit.m_secAnm.empty()) << "a dead pose already shown is kept";
    unit.OnRevive();
    EXPECT_FALSE(unit.IsDead());
    EXPECT_EQ("999", unit.m_primAnm);
    EXPECT_EQ(90u, unit.GetUInt32Value(UNIT_HEALTH));
    EXPECT_EQ(30u, unit.GetUInt32Value(UNIT_POWER));
}

TEST(UnitLifeTest, EnemiesAndRelations)
{
    GameUnit unit(KIND_NPC), other(KIND_NPC);
    other.SetGUID(5);
    unit.AddEnemy(&other);
    EXPECT_TRUE(unit.HasEnemy(&other));
    unit.SetTargetGuid(5);
    // Removing an enemy also clears the target when both are the same unit; a target left at 5
    // would still point at a unit that is no longer an enemy.
    unit.RemoveEnemy(&other);
    EXPECT_FALSE(unit.HasEnemy(&other));
    EXPECT_EQ(0u, unit.GetTargetGuid()) << "the removed enemy was the target";
    EXPECT_EQ(0, unit.GetRelationShip(&other));
    other.OnDead();
    // The same unit changes from relation 0 to 3 merely by dying, so the dead state is looked at
    // when the relation is asked for. A null unit gives 0, like the living one.
    EXPECT_EQ(3, unit.GetRelationShip(&other));
    EXPECT_EQ(0, unit.GetRelationShip(nullptr));
}

TEST(UnitLifeTest, NamePlatesWaitForAMatch)
{
    GameUnit unit(KIND_NPC);
    unit.m_nameCount = 2;
    unit.UpdateUnitName();
    EXPECT_EQ(2, unit.m_nameCount) << "no play ground, no name plate";
}

TEST(UnitLifeTest, TheNamePlateStandsOverTheNameNode)
{
    GameUnit unit(KIND_NPC);
    unit.RefreshNamePlateOffset();
    EXPECT_EQ(eng::core::vector3d<float>(), unit.GetNamePlateOffset()) << "no model, nothing to read";
    auto* model = new testkit::BareModel();
    auto* name = new eng::scene::CEmptySceneNode();
    name->setName("Dummy_Name");
    name->setPosition({1, 3, 2});
    model->GetRootNode()->addChild(name);
    // Gives up the reference held since creation. The parent took its own in addChild, so the node
    // stays alive through the model and goes with it.
    name->drop();
    // The absolute position is worked out from the parents only on request. Without this step the
    // offset would be read from a node that still seems to stand at its old place.
    model->GetRootNode()->updateAbsolutePosition(true);
    unit.m_pModel = model;
    unit.RefreshNamePlateOffset();
    EXPECT_EQ(eng::core::vector3d<float>(0, 3, 0), unit.GetNamePlateOffset()) << "only its height is kept";
    // Moves the node from height 3 to 5 without refreshing the offset. The answer stays (0, 3, 0),
    // which shows that a unit at rest uses the stored value; once gravity is set, the same call
    // gives the node's full position (1, 5, 2).
    name->setPosition({1, 5, 2});
    model->GetRootNode()->updateAbsolutePosition(true);
    EXPECT_EQ(eng::core::vector3d<float>(0, 3, 0), unit.GetNamePlateOffset());
    unit.m_physics.setGravity();
    EXPECT_EQ(eng::core::vector3d<float>(1, 5, 2), unit.GetNamePlateOffset()) << "a falling body's node is read live";
}

} // namespace
