// A unit's growth between level scales, the level changes of kills and level-ups, and the
// level-5 timer the HUD shows for the focus hero.
#include "Game/app/MatchScreens.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuServices.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

namespace {

// A unit that counts the level-up effects it was asked for.
class GrowingFish : public GameUnit {
public:
    explicit GrowingFish(int kind = KIND_UNIT) : GameUnit(kind) {}
    // Answers no after counting, so the count alone tells on which frame a growth asked for its
    // effect.
    bool NeedTransformEffect() const override
    {
        ++m_effectsAsked;
        return false;
    }
    // Mutable because NeedTransformEffect is const.
    mutable int m_effectsAsked = 0;
};

class GameUnitGrowthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scale table is shared by all units, so these values would leak into other tests if
        // TearDown did not restore the tuning. Levels 1, 2 and 5 get different scales so that a
        // wrong level gives a wrong number.
        _fishScale[1] = 1.0f;
        _fishScale[2] = 1.5f;
        _fishScale[5] = 3.0f;
    }
    void TearDown() override
    {
        RestoreMatchTuning();
        testkit::DropActorRegistries();
        testkit::DropSingleton<TuitionParser>();
    }
    // Frames of dt ms; the scale after them.
    static float Grow(GameUnit& unit, int ms, int dt = 25)
    {
        // The last frame is cut to the time left, so the frames add up to exactly ms: 360 ms at 25
        // is 14 full frames and one of 10.
        for (int t = 0; t < ms; t += dt)
            unit.SubUpdate(std::min(dt, ms - t));
        return unit.GetScale().X;
    }
};

TEST_F(GameUnitGrowthTest, AGrowthSwellsOver750MsWithTheEffectOnTheFrameThatCrosses400)
{
    Game game(nullptr, nullptr);
    GrowingFish fish;
    fish.m_pModel = new testkit::BareModel();
    fish.Init();
    EXPECT_FLOAT_EQ(1.0f, fish.GetScale().X);
    fish.SetLevel(2);
    // SetLevel only starts the growth and the frames carry it. Half of the 750 ms gives half of
    // the way from 1.0 to 1.5.
    EXPECT_FLOAT_EQ(1.25f, Grow(fish, 375));
    EXPECT_EQ(0, fish.m_effectsAsked);
    Grow(fish, 24, 24);
    EXPECT_EQ(0, fish.m_effectsAsked) << "399 ms";
    Grow(fish, 1, 1);
    EXPECT_EQ(1, fish.m_effectsAsked) << "the frame reaching 400 ms";
    // 400 + 350 completes the 750 ms, so the scale is the level's own.
    EXPECT_FLOAT_EQ(1.5f, Grow(fish, 350));
    EXPECT_FLOAT_EQ(1.5f, fish.GetSize() / _default_fish_size);
    Grow(fish, 500);
    EXPECT_EQ(1, fish.m_effectsAsked) << "a finished growth stays";

    // The way back takes the same 750 ms, passing 1.25 at its middle.
    fish.SetLevel(1);
    EXPECT_FLOAT_EQ(1.25f, Grow(fish, 375));
    EXPECT_FLOAT_EQ(1.0f, Grow(fish, 375));
    EXPECT_EQ(1, fish.m_effectsAsked) << "a shrink shows no effect";
}

TEST_F(GameUnitGrowthTest, LevelScales)
{
    _scale_item = 0.5f;
    _player_ai_scale_ratio = 2.0f;
    // The player's 3.0 is the level scale 1.5 times the ratio 2.0, although its AI flag is off.
    // Asking for 9 ends at level 5 (3.0) and asking for -3 at level 0.
    const struct {
        int kind;
        int level;
        bool ai;
        int asked;
        float scale;
    } cases[] = {
        {KIND_UNIT, 2, false, 2, 1.5f},
        // Level 0 of a unit the server drives is an item's size, whatever is asked.
        {KIND_UNIT, 0, false, 2, 0.5f},
        {KIND_UNIT, 0, true, 2, 1.5f},
        {KIND_PLAYER, 2, false, 2, 3.0f},
        // Out of the tables' range: the nearest level.
        {KIND_UNIT, 1, false, 9, 3.0f},
        {KIND_UNIT, 1, false, -3, _fishScale[0]},
    };
    for (const auto& c : cases) {
        GameUnit unit(c.kind);
        // Written straight into the field, since SetLevel does its own range check and may refuse
        // the value.
        unit.m_level = c.level;
        unit.m_isAI = c.ai;
        EXPECT_FLOAT_EQ(c.scale, unit.GetLevelScale(c.asked)) << c.kind << " level " << c.level << " ai " << c.ai;
    }
}

TEST_F(GameUnitGrowthTest, KillsAndLevelUpsStopAtFive)
{
    Game game(nullptr, nullptr);
    GameUnit killer(KIND_PLAYER), victim(KIND_UNIT), top(KIND_UNIT);
    // One step below the top, so the first kill reaches 5 and the later one has to leave the level
    // alone.
    killer.m_level = 4;
    victim.m_level = 3;
    victim.BeKilled(&killer);
    EXPECT_TRUE(victim.m_gone);
    EXPECT_EQ(1, victim.m_deaths);
    EXPECT_EQ(5, killer.m_level);
    EXPECT_EQ(5, killer.m_newLevel);
    EXPECT_EQ(3, killer.m_killedLevelSum);
    EXPECT_EQ(1, killer.m_kills);

    victim.BeKilled(&killer);
    EXPECT_EQ(1, victim.m_deaths) << "a gone unit is not killed again";
    EXPECT_EQ(1, killer.m_kills);

    // At the top level a kill still counts, and the victim's level is still added: 3 + 1 = 4.
    top.m_level = 1;
    top.BeKilled(&killer);
    EXPECT_EQ(5, killer.m_level);
    EXPECT_EQ(2, killer.m_kills);
    EXPECT_EQ(4, killer.m_killedLevelSum);
}

TEST_F(GameUnitGrowthTest, SetLevelKeepsAPendingLevelOutsideTheTeamGrowthModes)
{
    Game game(nullptr, nullptr);
    // 6 is above the top level and -1 below the lowest, so the pending 3 stays in both cases.
    // Level 0 in mode 13 is a valid level and replaces the pending 2.
    const struct {
        int mode;
        int pending;
        int level;
        int newLevel;
    } cases[] = {
        {1, 3, 3, 3}, {1, 3, 4, 4}, {1, 3, 6, 3}, {1, 3, -1, 3}, {13, 3, 3, 3}, {13, 3, 6, 3}, {13, 2, 0, 0},
    };
    for (const auto& c : cases) {
        game.SetGameModeID(c.mode);
        GameUnit unit(KIND_UNIT);
        unit.m_newLevel = c.pending;
        unit.SetLevel(c.level);
        EXPECT_EQ(c.newLevel, unit.m_newLevel) << "mode " << c.mode << " level " << c.level;
    }
}

TEST_F(GameUnitGrowthTest, TheFocusHeroReachingFiveShowsTheTimer)
{
    Game game(nullptr, nullptr);
    TuitionParser* parser = TuitionParser::instance();
    IGM* igm = IGM::newInstance();
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    auto* hud = new DlgHUD(igm, "hud");
    // LevelUp is not given a HUD, so the dialog has to sit in this slot of the shared menu for the
    // marker to be reached.
    igm->SetDlg(IGM::DLG_HUD, hud);
    GameUnit other(KIND_PLAYER);
    other.m_level = 4;
    other.LevelUp();
    EXPECT_FALSE(hud->IsLevel5MarkerActive()) << "not the focus";
    hero->SetFocus();
    // The step from 4 to 5 is the one that starts the marker; the other unit made the same step
    // without it.
    hero->m_level = 4;
    hero->LevelUp();
    EXPECT_TRUE(hud->IsLevel5MarkerActive());
    EXPECT_FALSE(parser->m_levelChanged) << "the level was already raised";
    // Leaving level 5 takes the marker away again, and here the change does get reported to the
    // parser.
    hero->SetLevel(3);
    EXPECT_TRUE(parser->m_levelChanged);
    EXPECT_FALSE(hud->IsLevel5MarkerActive());
    // The menu is released before it is deleted, and the shared pointer is cleared afterwards so
    // that no later test follows it to freed memory.
    igm->Release();
    delete igm;
    IGM::s_instance = nullptr;
    // The exchange empties the shared pointer and hands over the old object in one step; deleting
    // a null pointer does nothing if none was made.
    delete CHudTargetMgr::s_instance.exchange(nullptr);
}

} // namespace
