// A unit's colour hints on its model, its invisibility as the focus hero sees it, the end of
// its immortality and the hero's energy.
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

// (alpha, red, green, blue) of the model's fade colour.
struct Argb {
    unsigned a, r, g, b;
    // Lets EXPECT_EQ compare all four channels at once.
    bool operator==(const Argb&) const = default;
};

Argb FadeOf(const Model& model)
{
    const eng::video::SColor c = model.m_fadeColor;
    return {c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue()};
}

// gtest finds this operator by argument-dependent lookup and prints the channels when a comparison
// fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Argb& c)
{
    return out << "(" << c.a << ", " << c.r << ", " << c.g << ", " << c.b << ")";
}

class GameUnitHintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RestoreMatchTuning();  // the hints' periods come from the match tuning's start values
        m_unit.m_pModel = new testkit::BareModel();
    }
    void TearDown() override
    {
        RestoreMatchTuning();
        testkit::DropActorRegistries();
    }
    Model& model() { return *m_unit.m_pModel; }
    GameUnit m_unit{KIND_UNIT};
};

TEST_F(GameUnitHintsTest, TheBittenHintFlashesFiveHalfPeriodsAndEndsWhite)
{
    // 1000 ms in periods of 200: the level falls from 255 in phase 0 and rises from 0 in phase 1.
    m_unit.StartBittenHint();
    // Each dt is added to the time before it. Fractions are cut: 255 x 50 / 200 = 63.75 gives 63.
    // The 400 ms frame spans two periods but changes the phase once, so 800 ms starts a rising
    // period and 199 ms later the level is 255 x 199 / 200, cut to 253.
    const struct {
        int dt;
        unsigned level;
        bool on;
    } frames[] = {
        {100, 128, true}, {100, 0, true},   // 200 ms: phase 1 starts at 0
        {50, 63, true},   {150, 255, true}, // 400 ms: phase 0 starts at 255
        {400, 0, true},   {199, 253, true}, // 999 ms
        {1, 0, false},                      // 1000 ms: over
    };
    int t = 0;
    for (const auto& f : frames) {
        t += f.dt;
        m_unit.UpdateBittenHint(f.dt);
        EXPECT_EQ(f.on, m_unit.m_bittenHint) << t << " ms";
        if (f.on) {
            // Only red and green follow the level; blue and alpha stay full.
            EXPECT_EQ((Argb{255, f.level, f.level, 255}), FadeOf(model())) << t << " ms";
        }
    }
    EXPECT_EQ((Argb{255, 255, 255, 255}), FadeOf(model()));
    EXPECT_EQ(TECH_0, model().m_technique);
}

TEST_F(GameUnitHintsTest, ABittenHintWithoutAPeriodEndsAtOnce)
{
    // A period is a fifth of this time (1000 / 5 = 200), so 4 gives 0 in whole numbers. The hint
    // has to end here instead of dividing by that period.
    _i_protect_time_player_be_hit = 4;
    m_unit.StartBittenHint();
    m_unit.UpdateBittenHint(16);
    EXPECT_FALSE(m_unit.m_bittenHint);
}

TEST_F(GameUnitHintsTest, TheDangerHintPulsesBetween100And255UntilSwitchedOff)
{
    m_unit.SetDangerHint(true);
    m_unit.UpdateDangerHint(125);
    EXPECT_EQ((Argb{255, 178, 178, 255}), FadeOf(model())) << "falling: 255 - 125 x 155 / 250";
    EXPECT_EQ(TECH_ALPHA, model().m_technique);
    // The second 125 ms completes the 250 ms fall, so the pulse turns at its lowest level.
    m_unit.UpdateDangerHint(125);
    EXPECT_EQ((Argb{255, 100, 100, 255}), FadeOf(model())) << "rising from 100";
    // 100 + 200 x 155 / 250 = 224.
    m_unit.UpdateDangerHint(200);
    EXPECT_EQ((Argb{255, 224, 224, 255}), FadeOf(model()));
    // Switching off restores the colour and the technique at once, without waiting for another
    // update.
    m_unit.SetDangerHint(false);
    EXPECT_EQ((Argb{255, 255, 255, 255}), FadeOf(model()));
    EXPECT_NE(TECH_ALPHA, model().m_technique);

    m_unit.SetDangerHint(true);
    // Tint 0 is an inked unit. The update leaves before counting time, so the pulse does not paint
    // over the dark colour.
    m_unit.m_tint = 0;
    m_unit.UpdateDangerHint(100);
    EXPECT_EQ(0, m_unit.m_dangerElapsed) << "ink stops the hint";
}

TEST_F(GameUnitHintsTest, ImmortalityEndsOnTheFrameItRunsOutAndShowsTheModel)
{
    m_unit.SetImmortal(true, 3000);
    m_unit.UpdateImmortalAlpha(0);
    EXPECT_FALSE(model().IsVisible()) << "the blink hides a shown model first";
    // A round is 100 ms: the hidden part ends at 49 + 1 = 50 ms, while the shown part lasts the
    // full 100.
    m_unit.UpdateImmortalAlpha(49);
    EXPECT_FALSE(model().IsVisible());
    m_unit.UpdateImmortalAlpha(1);
    EXPECT_TRUE(model().IsVisible()) << "hidden for half the round";
    m_unit.UpdateImmortalAlpha(100);
    EXPECT_FALSE(model().IsVisible()) << "shown for the whole round";

    // The blink calls above used up none of the 3000 ms, so 2999 leaves exactly one.
    m_unit.UpdateImmortality(2999);
    EXPECT_TRUE(m_unit.m_immortal);
    // The blink had left the model hidden, so the end has to show it, or the unit would stay
    // unseen.
    m_unit.UpdateImmortality(1);
    EXPECT_FALSE(m_unit.m_immortal);
    EXPECT_EQ(0, m_unit.m_immortalLeft);
    EXPECT_TRUE(model().IsVisible());
    EXPECT_EQ((Argb{255, 255, 255, 255}), FadeOf(model()));
}

TEST_F(GameUnitHintsTest, TheAuraHintPulsesDownToTheLowestAlphaAndBack)
{
    m_unit.StartAuraHint(1000);
    m_unit.UpdateAuraHint(100);
    // Step per ms: (1 - 0.3) / 200.
    EXPECT_NEAR(0.65f, m_unit.m_auraAlpha, 1e-5f);
    // 0.65 x 255 = 165.75, cut to 165.
    EXPECT_EQ(165u, FadeOf(model()).a);
    EXPECT_EQ(TECH_ALPHA, model().m_technique);
    float lowest = m_unit.m_auraAlpha;
    bool rose = false;
    // Seven more frames make 800 of the 1000 ms, so the hint is still running and has 200 ms left
    // for the restarts below.
    for (int i = 0; i < 7; ++i) {
        const float before = m_unit.m_auraAlpha;
        m_unit.UpdateAuraHint(100);
        lowest = std::min(lowest, m_unit.m_auraAlpha);
        rose = rose || m_unit.m_auraAlpha > before;
        EXPECT_GE(m_unit.m_auraAlpha, 0.0f);
        EXPECT_LE(m_unit.m_auraAlpha, 1.0f);
    }
    // At most, not equal: a 100 ms frame can step past 0.3 before the pulse turns.
    EXPECT_LE(lowest, 0.3f);
    EXPECT_TRUE(rose) << "at the lowest alpha it turns";
    m_unit.StartAuraHint(150);
    EXPECT_EQ(1000, m_unit.m_auraDuration) << "a hint shorter than the 200 ms left changes nothing";
    // Longer than the 200 ms left, so it replaces the running hint and counts from 0 again.
    m_unit.StartAuraHint(500);
    EXPECT_EQ(500, m_unit.m_auraDuration);
    EXPECT_EQ(0, m_unit.m_auraElapsed);
    m_unit.UpdateAuraHint(500);
    EXPECT_FALSE(m_unit.m_auraHint);
    EXPECT_EQ((Argb{255, 255, 255, 255}), FadeOf(model()));
    EXPECT_EQ(TECH_0, model().m_technique);
}

TEST_F(GameUnitHintsTest, AnInvisibleUnitFadesWithTheFocusHerosDistance)
{
    Game game(nullptr, nullptr);
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->m_team = 1;
    m_unit.m_team = 2;
    // This bit of value 23 marks the unit invisible; clearing it below brings back full alpha.
    m_unit.SetU32Value(23, 0x100);
    // For another team alpha falls evenly from 0.4 at distance 1 to 0.2 at 10 and is held at those
    // ends: 5.5 is halfway, so 0.3. A unit of the hero's own team keeps 0.4 however far away it
    // is.
    const struct {
        float distance;
        int team;
        float alpha;
    } cases[] = {
        {5.5f, 2, 0.3f}, {0.5f, 2, 0.4f}, {1.0f, 2, 0.4f}, {10.0f, 2, 0.2f}, {40.0f, 2, 0.2f}, {40.0f, 1, 0.4f},
    };
    for (const auto& c : cases) {
        m_unit.m_team = c.team;
        m_unit.SetPosition(c.distance, 0, 0);
        m_unit.UpdateInvisibility();
        EXPECT_NEAR(c.alpha, model().m_alphaFactor, 1e-5f) << c.distance << " team " << c.team;
        // The colour stores alpha as a whole number, so it may differ by up to 1 from the exact
        // product.
        EXPECT_NEAR(c.alpha * 255.0f, float(FadeOf(model()).a), 1.0f);
        EXPECT_EQ(TECH_ALPHA, model().m_technique);
    }
    m_unit.SetU32Value(23, 0);
    m_unit.UpdateInvisibility();
    EXPECT_FLOAT_EQ(1.0f, model().m_alphaFactor);
    EXPECT_EQ(255u, FadeOf(model()).a);
}

TEST_F(GameUnitHintsTest, TheHerosEnergyDrainsWhileSprintingAndRecoversToItsCap)
{
    Game game(nullptr, nullptr);
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->m_level = 2;
    // The tables are indexed by level and hold amounts per second, so half a second of sprint
    // costs 25: 30 becomes 5.
    _fishEnergyMax[2] = 100;
    _fishEnergyCost[2] = 50;
    _fishEnergyRecovery[2] = 10;
    _fishEnergyRecoveryIdle[2] = 20;
    hero->m_energy = hero->m_energyF = 30;
    hero->m_moving = true;
    hero->m_sprintOn = true;
    hero->UpdateEnergy(500);
    EXPECT_FLOAT_EQ(5.0f, hero->m_energy);
    // Another 25 would give -20; the energy stops at 0.
    hero->UpdateEnergy(500);
    EXPECT_FLOAT_EQ(0.0f, hero->m_energy) << "emptied, the sprint ends";
    EXPECT_FLOAT_EQ(0.0f, hero->m_energyF);

    hero->m_sprintOn = false;
    hero->UpdateEnergy(1000);
    EXPECT_FLOAT_EQ(10.0f, hero->m_energy) << "moving recovery";
    hero->m_moving = false;
    hero->UpdateEnergy(1000);
    EXPECT_FLOAT_EQ(30.0f, hero->m_energy) << "idle recovery";
    // 60 s at 20 per second would add 1200, far beyond the cap.
    hero->UpdateEnergy(60000);
    EXPECT_FLOAT_EQ(100.0f, hero->m_energy);
    EXPECT_FLOAT_EQ(100.0f, hero->m_energyF) << "the exact value is capped too";
    hero->m_moving = hero->m_sprintOn = true;
    // Had m_energyF kept the surplus, this second of sprint would come out of it and the energy
    // would still read 100.
    hero->UpdateEnergy(1000);
    EXPECT_FLOAT_EQ(50.0f, hero->m_energy) << "a long rest buys no longer sprint";

    GameUnit other(KIND_PLAYER);
    other.m_energy = other.m_energyF = 7;
    other.UpdateEnergy(1000);
    EXPECT_FLOAT_EQ(7.0f, other.m_energy) << "only the hero's energy runs";
}

} // namespace
