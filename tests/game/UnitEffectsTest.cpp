// What a unit shows around itself: the ring and splashes at the water surface, the landing
// puff on dry ground, one-shot effects on its model, the hit flash of a wounding blow, and the
// model's aura that goes with the model.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/SpellRows.h"
#include "Game/game/Spell/SpellEffect.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Unit.h"
#include "support/ModelTestFixture.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using UnitFxV3 = eng::core::vector3d<float>;

// These names both create the files in SetUp and are compared with what the unit loaded, so they
// must match the paths it asks for exactly.
const char* const kRing = "Effects/character/buff/character_swim_circle.beff";
const char* const kLavaRing = "Effects/character/buff/character_swim_lava_circle.beff";
const char* const kJumpDown = "Effects/character/buff/character_swim_jumpdown.beff";
const char* const kLavaJumpDown = "Effects/character/buff/character_swim_lava_jumpdown.beff";
const char* const kJumpUp = "Effects/character/buff/character_swim_jumpup.beff";

// Uses the real effect and spell managers, which are shared between tests, so checks count only
// what a test adds itself. Most tests place the unit with Frame and then read the live effects
// back by file name.
class UnitEffectsTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the effect library is started on its device;
        // TearDown ends with it for the same reason.
        ModelTestFixture::SetUp();
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        effects = EffectManager::newInstance();
        spells = SpellEffectMgr::newInstance();
        ObjectServer::instance()->AddClient(ObjectMgr::instance());
        for (const char* file : {kRing, kLavaRing})
            WriteEffect(file, -1);
        for (const char* file : {kJumpDown, kLavaJumpDown, kJumpUp, "Effects/character/buff/character_swim_lava_jumpup.beff",
                                 "fx/puff.beff"})
            WriteEffect(file, 500);
        WriteFish();
        // Taken before the unit exists, so anything the unit makes counts as new and leftovers of
        // earlier tests do not.
        before = LiveEffects();
        CNetPacket<64> empty;
        unit = ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_UNIT, 1), empty, true);
        // A fatal failure here skips the test body, so tests may use the unit without checking it.
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->LoadModel("model/fish/shark_h.bdae", nullptr, false, false));
    }
    void TearDown() override
    {
        spells->DeInit();
        testkit::DropActorRegistries();
        DatabaseMgr::GetTable<SpellVisual>(false, true);
        DatabaseMgr::GetTable<SpellVisualState>(false, true);
        DatabaseMgr::GetTable<SpellVisualEffect>(false, true);
        ModelTestFixture::TearDown();
    }
    // Puts the unit in a posture at a height over water of a liquid, and runs its effects.
    void Frame(int posture, float y, int waterState = 3, int liquid = 0)
    {
        // The surface is always at height 10; the tests vary only the unit's own height, the water
        // state and the liquid.
        unit->m_water = {waterState, 10.0f, liquid};
        unit->SetPosition({4, y, -2});
        StateManager* states = unit->GetStateManager();
        // Setting the same posture again would enter it anew, so a repeated Frame leaves it
        // running. The check that a jump splashes only as it begins depends on this.
        if (states->GetState(STATE_TYPE_POSTURE) != posture)
            states->SetState(posture, 0);
        // Applies the queued posture without letting time pass; the effects are updated only after
        // it, so that they see the new one.
        states->Update(0);
        ASSERT_EQ(states->GetState(STATE_TYPE_POSTURE), posture);
        unit->UpdateEffect(33);
    }
    std::string Name(int handle) const
    {
        // An unknown handle may have no name, and building a string from null is undefined.
        const char* name = effects->GetEffectName(handle);
        return name ? name : "";
    }
    // Every live effect this test made (the manager outlives the tests).
    std::vector<int> LiveEffects() const
    {
        std::vector<int> handles;
        // A handle holds the slot in its upper bits and a serial from 1 to 65,535 below, so slot 2
        // with serial 5 is 131,077. Trying every combination finds effects whose handles were
        // never returned to the test. The order is by slot and then serial, so two lists of the
        // same effects compare equal.
        for (int slot = 0; slot < k_maxEffectInstances; ++slot)
            for (int serial = 1; serial <= 0xFFFF; ++serial)
                if (const int handle = slot << 16 | serial;
                    effects->IsAlive(handle) && std::find(before.begin(), before.end(), handle) == before.end())
                    handles.push_back(handle);
        return handles;
    }
    // Every live effect but the unit's ring, by file.
    std::vector<std::string> OneShots() const
    {
        std::vector<std::string> names;
        for (int handle : LiveEffects())
            if (handle != unit->GetWaterEffect())
                names.push_back(Name(handle));
        return names;
    }
    bool HasAura(unsigned visual) const
    {
        // Persistent effects of other owners may share the visual, so both owner and visual must
        // match.
        for (SpellEffect* effect : spells->GetPersistentEffects())
            if (effect->GetOwnerGuid() == unit->GetGUID() && effect->GetVisualId() == visual)
                return true;
        return false;
    }

    EffectManager* effects = nullptr;
    SpellEffectMgr* spells = nullptr;
    Unit* unit = nullptr;
    std::vector<int> before;
};

TEST_F(UnitEffectsTest, ARingFollowsAUnitSwimmingAtTheSurfaceAndChangesWithTheLiquid)
{
    Frame(POSTURE_STATE_SWIM, 9.5f);
    const int ring = unit->GetWaterEffect();
    ASSERT_TRUE(effects->IsAlive(ring));
    EXPECT_EQ(Name(ring), kRing);
    EXPECT_TRUE(effects->IsVisible(ring));
    // The ring takes x and z from the unit but sits 0.1 above the surface at 10.
    EXPECT_EQ(effects->GetAbsolutePosition(ring), UnitFxV3(4, 10.1f, -2)) << "on the surface, not at the body";
    Frame(POSTURE_STATE_SWIM, 8.3f);
    EXPECT_EQ(unit->GetWaterEffect(), ring) << "kept while alive and of the same liquid";

    const struct {
        float y;
        int waterState;
        int liquid;
        bool shown;
    } rows[] = {{8.1f, 3, 0, false}, {10.0f, 3, 0, false}, {9.5f, 2, 0, false}, {9.5f, 4, 2, false}, {9.5f, 4, 0, true}};
    for (const auto& row : rows) {
        Frame(POSTURE_STATE_SWIM, row.y, row.waterState, row.liquid);
        EXPECT_EQ(effects->IsVisible(unit->GetWaterEffect()), row.shown) << row.y << " " << row.waterState << " "
                                                                          << row.liquid;
    }
    Frame(POSTURE_STATE_SWIM, 9.5f, 3, 1);
    EXPECT_FALSE(effects->IsAlive(ring));
    EXPECT_EQ(Name(unit->GetWaterEffect()), kLavaRing);
    // Shows that the old ring was removed and not left beside the new one.
    EXPECT_TRUE(OneShots().empty());

    unit->UnLoadModelsAndAnimations();
    // With the handle at -1 nothing is left out of the one-shots, so an empty list below means
    // that no effect is alive at all.
    EXPECT_EQ(unit->GetWaterEffect(), -1);
    EXPECT_TRUE(OneShots().empty()) << "the ring goes with the model";
}

TEST_F(UnitEffectsTest, JumpsInAndOutOfTheWaterSplashAndADryLandingPuffs)
{
    Frame(POSTURE_STATE_SWIM, 9.5f, 3, 1);
    const int ring = unit->GetWaterEffect();
    Frame(POSTURE_STATE_JUMP, 9.5f, 3, 1);
    EXPECT_EQ(OneShots(), std::vector<std::string>{"Effects/character/buff/character_swim_lava_jumpup.beff"})
        << "a jump out splashes as it begins";
    EXPECT_EQ(unit->GetWaterEffect(), ring);
    // The posture is unchanged, so there is no new splash even though the liquid is now 0.
    Frame(POSTURE_STATE_JUMP, 9.5f);
    EXPECT_EQ(OneShots().size(), 1u) << "and not while it goes on";
    Frame(POSTURE_STATE_LANDING, 9.5f);
    const std::vector<std::string> splashes = OneShots();
    // Counted instead of compared as a whole, since the splash from the jump out may still be
    // alive beside it.
    EXPECT_EQ(std::count(splashes.begin(), splashes.end(), kJumpDown), 1) << "falling back in";
    // The ring was made over liquid 1 and is meant to last. Every other effect must remove itself
    // when finished, because no one keeps its handle.
    for (int handle : LiveEffects())
        if (Name(handle) != kLavaRing) {
            EXPECT_TRUE(effects->Find(handle)->m_destroyWhenFinish) << Name(handle);
        }
    EXPECT_FALSE(HasAura(20));

    // Leaves the landing posture and the water, so that the second landing is entered afresh and
    // on dry ground.
    Frame(POSTURE_STATE_LANDSTAND, 9.5f);
    Frame(POSTURE_STATE_STAND, 0.0f, 0, 0);
    Frame(POSTURE_STATE_JUMP, 0.0f, 0, 0);
    Frame(POSTURE_STATE_LANDING, 0.0f, 0, 0);
    EXPECT_TRUE(HasAura(20)) << "a landing on dry ground";
    EXPECT_EQ(OneShots(), splashes) << "and no splash";
}

TEST_F(UnitEffectsTest, AOneShotEffectHangsOnTheModelAndEndsByItself)
{
    unit->PlayEffect("fx/puff.beff", nullptr);
    // Frame has not been called, so there is no ring and the single live effect is the one just
    // played.
    ASSERT_EQ(LiveEffects().size(), 1u);
    unit->PlayEffect("fx/missing.beff", nullptr);
    ASSERT_EQ(LiveEffects().size(), 1u) << "a missing file makes nothing";
    const int handle = LiveEffects().front();
    // Hanging on the root node makes the effect move with the model.
    EXPECT_EQ(effects->GetParentNode(handle), unit->GetModel()->GetRootNode());
    EXPECT_TRUE(effects->IsVisible(handle));
    EXPECT_TRUE(effects->Find(handle)->m_destroyWhenFinish);
}

TEST_F(UnitEffectsTest, WoundingBlowsFlashAndTheModelsAuraGoesWithTheModel)
{
    // The flash is looked up through three tables: visual 5 names state 50 in c1_9[3], the state
    // names effect 51 in c1_10[1], and the effect names the file.
    SpellVisual flash;
    flash.id = 5;
    flash.c1_9[3] = 50;
    DatabaseMgr::GetTable<SpellVisual>(false)->AddEntry(&flash);
    SpellVisualState state;
    state.id = 50;
    state.c1_10[1] = 51;
    DatabaseMgr::GetTable<SpellVisualState>(false)->AddEntry(&state);
    SpellVisualEffect effect;
    effect.id = 51;
    effect.c1_2[1] = Abs("fx/puff.beff");
    effect.c6_9[0] = 100;
    DatabaseMgr::GetTable<SpellVisualEffect>(false)->AddEntry(&effect);

    // Results 3, 5, 6 and 7 flash. The 0x8000 bit makes no difference: 0x8003 behaves like 3, and
    // 0x8004 like 4.
    const struct {
        int result;
        bool flashes;
    } rows[] = {{3, true},       {5, true},       {6, true},       {7, true},  {0x8003, true}, {0x8007, true},
                {1, false},      {2, false},      {4, false},      {12, false}, {0x8004, false}, {14, false}};
    for (const auto& row : rows) {
        // Clears the flash of the previous row, which would otherwise still be found and make a
        // row without one fail.
        spells->DeInit();
        unit->SetDefendResult(row.result, 99, 0, 0);
        // The result is only stored by the call before; the flash starts when the update handles
        // it.
        unit->UpdateDefendResult(10);
        EXPECT_EQ(HasAura(5), row.flashes) << row.result;
    }

    spells->DeInit();
    // Both auras have the same owner, so losing only 22 shows that unloading picks the model's
    // aura by its visual and leaves the unit's others running.
    spells->AddAurasEffect(unit->GetGUID(), unit->GetGUID(), 22, -1);
    spells->AddAurasEffect(unit->GetGUID(), unit->GetGUID(), 23, -1);
    unit->UnLoadModelsAndAnimations();
    EXPECT_FALSE(HasAura(22));
    EXPECT_TRUE(HasAura(23));
}

} // namespace
