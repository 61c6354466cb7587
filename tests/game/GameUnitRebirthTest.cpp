// A unit leaving play by a kill and coming back by rebirth.
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/DlgDeathAndReborn.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/IGM.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"

#include <gtest/gtest.h>

namespace {

// The tests write shared state, such as _immortal_time_npc_spawn and _fishEnergyMax, and put
// actors in the registries, so the cleanup sits in TearDown, which gtest also runs after a failed
// expectation. The in-match menu is not covered here: a test that makes one must free it itself.
class GameUnitRebirthTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        RestoreMatchTuning();
        testkit::DropActorRegistries();
    }
};

// A killed unit only leaves play: no fade-out, no name or physics teardown of a vanished body.
TEST_F(GameUnitRebirthTest, AKilledUnitIsOnlyMarkedGone)
{
    Game game(nullptr, nullptr);
    GameUnit killer(KIND_PLAYER), victim(KIND_UNIT);
    // The fade state is read through m_pModel below, so the victim needs a model even though
    // nothing is drawn.
    victim.m_pModel = new testkit::BareModel();
    victim.BeKilled(&killer);
    EXPECT_TRUE(victim.m_gone);
    EXPECT_FALSE(victim.IsDisappear());
    EXPECT_EQ(0, victim.m_pModel->FadeState());
    EXPECT_TRUE(victim.IsVisible());
}

// BeKilled is reached through the base for units that count kills their own way.
TEST_F(GameUnitRebirthTest, BeKilledIsTheUnitsOwn)
{
    // The override does not call the base version, so m_gone staying false shows that the call
    // through GameUnit& ran only this body.
    struct Counting : GameUnit {
        Counting() : GameUnit(KIND_NPC) {}
        void BeKilled(GameUnit*) override { ++calls; }
        int calls = 0;
    } unit;
    GameUnit& base = unit;
    base.BeKilled(nullptr);
    EXPECT_EQ(1, unit.calls);
    EXPECT_FALSE(unit.m_gone);
}

TEST_F(GameUnitRebirthTest, ARebornUnitIsBackShownWholeAndImmortalForItsKindsTime)
{
    Game game(nullptr, nullptr);
    // Differs from the 3000 expected for KIND_PLAYER, so a player given the spawn time of the
    // other kinds would fail its row.
    _immortal_time_npc_spawn = 700;
    const struct {
        int kind;
        int immortalMs;
    } cases[] = {{KIND_PLAYER, 3000}, {KIND_NPC, 700}, {KIND_UNIT, 700}};
    for (const auto& c : cases) {
        GameUnit unit(c.kind);
        unit.m_pModel = new testkit::BareModel();
        GameUnit killer(KIND_PLAYER);
        // These steps spoil the state that Reborn has to reset, so that no expectation below holds
        // merely because of a fresh unit's defaults. The model is hidden after the fake death
        // starts, because starting one can show the model again.
        unit.BeKilled(&killer);
        unit.EnterFakeDeathCinematic(0, false);
        unit.m_pModel->m_alphaFactor = 0.4f;
        unit.m_pModel->SetVisible(false);
        unit.m_fakeDeathWhenPlaying = true;
        unit.StartAuraHint(1000);

        unit.Reborn();
        EXPECT_FALSE(unit.m_gone) << c.kind;
        EXPECT_FALSE(unit.IsDead()) << c.kind;
        EXPECT_FALSE(unit.IsInFakeDeathCinematic()) << c.kind;
        EXPECT_FALSE(unit.m_fakeDeathWhenPlaying) << c.kind;
        EXPECT_FALSE(unit.m_auraHint) << c.kind;
        EXPECT_TRUE(unit.m_immortal) << c.kind;
        // No frame is run after Reborn, so the full time must still be left, for example 700 for
        // KIND_NPC.
        EXPECT_EQ(c.immortalMs, unit.m_immortalLeft) << c.kind;
        EXPECT_TRUE(unit.IsVisible()) << c.kind;
        EXPECT_TRUE(unit.m_pModel->IsVisible()) << c.kind;
        EXPECT_FLOAT_EQ(1.0f, unit.m_pModel->m_alphaFactor) << c.kind;
        EXPECT_EQ(0xFFFFFFFFu, unit.m_pModel->m_fadeColor.color) << c.kind;
        EXPECT_EQ(TECH_MC, unit.m_pModel->m_technique) << c.kind;
    }
}

TEST_F(GameUnitRebirthTest, TheRebornHeroTakesTheFocusFullEnergyAndStopsTheDeathCountDown)
{
    Game game(nullptr, nullptr);
    IGM* igm = IGM::newInstance();
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    // Made after the hero, whose making sets up the in-match menu's own dialogs.
    igm->SetDlg(IGM::DLG_DEATH_AND_REBORN, new DlgDeathAndReborn(igm, "death"));
    // The ended count-down gives the HUD its action buttons back.
    auto* hud = new DlgHUD(igm, "hud");
    igm->SetDlg(IGM::DLG_HUD, hud);
    // A bare body in place of the one the registry built, which goes first.
    hero->UnloadModel();
    hero->m_pModel = new testkit::BareModel();
    GameUnit other(KIND_PLAYER);
    // The focus starts on another unit, so finding it on the hero later proves that Reborn moved
    // it.
    other.SetFocus();
    hero->m_level = 3;
    // Full energy is looked up by level: at level 3 the entry is 80, so both energy fields must
    // climb from 5 to 80.
    _fishEnergyMax[3] = 80;
    hero->m_energy = hero->m_energyF = 5;
    hero->m_gone = true;

    hero->Reborn();
    EXPECT_FLOAT_EQ(80.0f, hero->m_energy);
    EXPECT_FLOAT_EQ(80.0f, hero->m_energyF);
    EXPECT_EQ(hero, ObjectMgr::s_instance->GetFocusUnit());
    EXPECT_TRUE(hud->m_actionButtonsAllowed);

    // Cleared by hand after the hero's rebirth set it, so that the flag would show if the other
    // unit's rebirth also gave the buttons back.
    hud->SetSpeedUpAndAutoUseItemBtnVisible(false);
    other.Reborn();
    EXPECT_EQ(hero, ObjectMgr::s_instance->GetFocusUnit()) << "another fish leaves the focus";
    EXPECT_FALSE(hud->m_actionButtonsAllowed);
    // The singleton pointer is cleared after the delete so that a later test cannot pick up a
    // dangling menu. An ASSERT failing above would return before this point, whereas EXPECT
    // carries on to it.
    igm->Release();
    delete igm;
    IGM::s_instance = nullptr;
}

TEST_F(GameUnitRebirthTest, AFakeDeathStartsOnceAndAnImmortalUnitLosesItsImmortality)
{
    GameUnit unit(KIND_UNIT);
    unit.m_pModel = new testkit::BareModel();
    unit.SetImmortal(true, 3000);
    // Hidden first, so the visible model below must be the work of the fake death's start.
    unit.m_pModel->SetVisible(false);
    unit.EnterFakeDeathCinematic(7, true);
    EXPECT_FALSE(unit.m_immortal);
    EXPECT_TRUE(unit.m_pModel->IsVisible());
    EXPECT_TRUE(unit.m_gone);
    EXPECT_TRUE(unit.IsDead());
    EXPECT_EQ(7u, unit.m_fakeDeathKillerGuid);
    // A different killer guid makes a repeated start detectable: 9 would replace 7 if the call
    // were not ignored.
    unit.EnterFakeDeathCinematic(9, true);
    EXPECT_EQ(7u, unit.m_fakeDeathKillerGuid) << "a second start is ignored";
}

} // namespace
