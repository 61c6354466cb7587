// How a frame applies a unit's new level: rises wait for a one-shot animation, the top level's
// danger hint, and the fever bonus of the local fish falling from the top.
#include "Game/app/MatchScreens.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/IGM.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"

#include <gtest/gtest.h>

extern int _g_hero_score_before_max_level;

namespace {

class GameUnitLevelsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        RestoreMatchTuning();
        testkit::DropActorRegistries();
        _g_hero_score_before_max_level = 0;
    }
};

TEST_F(GameUnitLevelsTest, ARiseWaitsForAOneShotAnimationAFallDoesNot)
{
    Game game(nullptr, nullptr);
    GameUnit unit(KIND_UNIT);
    unit.m_level = unit.m_newLevel = 2;
    unit.m_primPlaying = true;
    unit.SetLevel(3);
    unit.UpdateLevelChange();
    EXPECT_EQ(2, unit.m_level);
    unit.m_primPlaying = false;
    unit.m_primAnm = "eat";
    unit.UpdateLevelChange();
    EXPECT_EQ(2, unit.m_level) << "a requested animation holds it too";
    unit.m_primAnm.clear();
    unit.UpdateLevelChange();
    EXPECT_EQ(3, unit.m_level);
    unit.m_primPlaying = true;
    unit.SetLevel(1);
    unit.UpdateLevelChange();
    EXPECT_EQ(1, unit.m_level);
}

TEST_F(GameUnitLevelsTest, TheTopLevelRaisesTheDangerHintUntilTheUnitFalls)
{
    Game game(nullptr, nullptr);
    GameUnit unit(KIND_UNIT);
    unit.m_pModel = new testkit::BareModel();
    unit.m_level = unit.m_newLevel = 4;
    unit.SetLevel(5);
    unit.UpdateLevelChange();
    EXPECT_TRUE(unit.m_dangerHint);
    EXPECT_TRUE(unit.m_reachedTop);
    unit.SetLevel(2);
    unit.UpdateLevelChange();
    EXPECT_FALSE(unit.m_dangerHint);
    EXPECT_TRUE(unit.m_reachedTop) << "the unit did reach the top once";
}

TEST_F(GameUnitLevelsTest, TheFeverBonusOfAFallFromTheTopCountsByMode)
{
    const struct {
        int mode;
        int to;
        bool bonus;
        bool rank;
    } cases[] = {
        {27, 1, true, true},    // an invincible mode
        {16, 1, true, true},    // a fever music mode
        {28, 1, true, false},   // a pair mode keeps its HUD rank
        {2, 1, false, false},   // no bonus outside the fever modes
        {27, 2, false, false},  // only a fall to level 1 pays
    };
    for (const auto& c : cases) {
        Game game(nullptr, nullptr);
        game.SetGameModeID(c.mode);
        IGM* igm = IGM::newInstance();
        PlayGround ground;
        Hero* hero = testkit::PlaceTestHero({0, 0, 0});
        // Made after the hero, whose making sets up the in-match menu's own dialogs.
        auto* hud = new DlgHUD(igm, "hud");
        igm->SetDlg(IGM::DLG_HUD, hud);
        hero->m_userId = _UserId("u42");
        hero->SetPlayGround(&ground);
        ScoreBoardMember other, own;
        other.userId = _UserId("u7");
        own.userId = _UserId("u42");
        own.score = 150;
        ground.m_scoreBoard = {other, own};
        _g_hero_score_before_max_level = 100;
        hero->m_level = hero->m_newLevel = 5;
        hero->SetLevel(c.to);
        hero->UpdateLevelChange();
        EXPECT_EQ(c.to, hero->m_level) << c.mode;
        EXPECT_EQ(c.bonus ? 0 : 100, _g_hero_score_before_max_level) << c.mode << " to " << c.to;
        if (c.rank) {
            EXPECT_EQ(2, hud->m_rank) << c.mode;
            EXPECT_EQ(2, hud->m_rankMembers) << c.mode;
            EXPECT_EQ(150, hud->m_rankValue) << c.mode;
        } else {
            EXPECT_EQ(-1, hud->m_rank) << c.mode << " to " << c.to;
        }
        hero->SetPlayGround(nullptr);
        testkit::DropActorRegistries();
        igm->Release();
        delete igm;
        IGM::s_instance = nullptr;
        delete CHudTargetMgr::s_instance.exchange(nullptr);
    }
}

} // namespace
