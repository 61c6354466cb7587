// The HUD's marks over single units: the egg arrow's labels and the eggs' play flags in the
// common overlay, the temper loops, the rescue count-down, the fever timer and the boss bar.
#include "Game/menu/DlgHUD.h"

#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "fplayer/src/fplayer/geometry.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/InMatchDialogFixture.h"
#include "support/OverlayMovie.h"
#include "support/ScopedScreenSize.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace dlg_hud_unit_marks_test {

constexpr int kLastSurprise = 59, kRescueFrames = 10, kFeverFrames = 100, kBossFrames = 20;

std::string UnitMarksMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 640);
    m.Timeline("dlgHud.animbiaohan", kLastSurprise + 1).Timeline("dlgHud.animhappy", 50).Timeline("dlgHud.animtanhao", 40);
    m.Box("dlgHud.bgcountdownline", 0, 0, 40, 4, kRescueFrames);
    m.Box("dlgHud.animeenergy", 0, 0, 40, 40, kFeverFrames);
    m.Box("dlgHud.bgenemy", 300, 0, 660, 40);
    m.Box("dlgHud.bgenemy.bganimyellow", 300, 0, 660, 20, kBossFrames);
    m.Box("dlgHud.bgenemy.bganimblue", 300, 0, 660, 20, kBossFrames);
    m.Box("dlgHud.bgenemy.bgpearl", 300, 20, 320, 40).Text("dlgHud.bgenemy.text", 320, 20);
    m.Box("dlgHud.bgenemy.displaycallback", 620, 0, 660, 40);
    return m.Bytes();
}

class DlgHUDUnitMarksTest : public testkit::InMatchDialogFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        StartMatch(UnitMarksMovie());
        hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
        ASSERT_NE(nullptr, hud);
        DlgHUD::blueplay = DlgHUD::redplay = 0;
    }
    fplayer::character* Overlay(const std::string& path)
    {
        return cgm->GetMovie()->Find(("CGM.bganimegroup." + path).c_str());
    }
    fplayer::character* Hud(const std::string& path) { return Clip("dlgHud." + path); }
    static float PlacedX(fplayer::character* clip) { return clip->get_matrix()->m_[0][2] / 20.0f; }

    testkit::UiStrings strings{2000, {{1864, "Boss %s!"}}};
    testkit::ScopedScreenSize screen{960, 640};
    testkit::ScopedSwfScale scale;
    DlgHUD* hud = nullptr;
};

// At 0 and 180 degrees the label points back into the screen from the side the arrow stands
// on; at 90 it is always the left one, at other angles the right one.
TEST_F(DlgHUDUnitMarksTest, TheEggArrowsLabelFollowsTheAngleAndTheScreenSide)
{
    const struct {
        float angle, x;
        bool right;
    } cases[] = {{0, 100, true}, {0, 800, false}, {180, 100, true}, {180.004f, 800, false},
                 {90, 100, false}, {90, 800, false}, {45, 800, true}, {0.01f, 800, true}};
    fplayer::character* arrow = Overlay("bgtip");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " at " << c.x);
        hud->DisplayEggInfo(true, {c.x, 300}, c.angle, false, false, false);
        EXPECT_TRUE(arrow->m_visible);
        EXPECT_FLOAT_EQ(c.x, PlacedX(arrow));
        EXPECT_EQ(c.right, Overlay("bgtip.textright")->m_visible);
        EXPECT_EQ(!c.right, Overlay("bgtip.textleft")->m_visible);
        EXPECT_FALSE(Overlay("bgtip.texttop")->m_visible);
        EXPECT_FALSE(Overlay("bgtip.textbottom")->m_visible);
    }
    EXPECT_FALSE(Overlay("bgBlueEggGroup")->m_visible) << "an egg off screen shows only the arrow";
    hud->SetEggInfoVisible(true);
    hud->DisplayEggInfo(true, {0, 0}, 0, true, true, true);
    for (const char* clip : {"bgtip", "bgBlueEggGroup", "bgRedEggGroup"})
        EXPECT_FALSE(Overlay(clip)->m_visible) << clip;
}

// An egg on screen starts its animation once and keeps it running while asked to play; asked to
// stand, it stops on frame 0. Each colour keeps its own flag.
TEST_F(DlgHUDUnitMarksTest, EggsOnScreenStartTheirAnimationOnce)
{
    fplayer::character* blue = Overlay("bgBlueEggGroup");
    fplayer::character* red = Overlay("bgRedEggGroup");
    hud->DisplayEggInfo(true, {200, 100}, 0, true, true, false);
    EXPECT_TRUE(blue->m_visible);
    EXPECT_FLOAT_EQ(200, PlacedX(blue));
    EXPECT_EQ(0, blue->get_current_frame());
    EXPECT_EQ(1, DlgHUD::blueplay);
    EXPECT_EQ(0, DlgHUD::redplay);
    EXPECT_FALSE(red->m_visible);
    blue->goto_frame(5);
    hud->DisplayEggInfo(true, {210, 100}, 0, true, true, false);
    EXPECT_EQ(5, blue->get_current_frame()) << "a playing egg is not restarted";
    hud->DisplayEggInfo(true, {210, 100}, 0, false, true, false);
    EXPECT_EQ(0, blue->get_current_frame());
    EXPECT_EQ(fplayer::character::STOP, blue->get_play_state());
    EXPECT_EQ(0, DlgHUD::blueplay);
    hud->DisplayEggInfo(false, {300, 100}, 0, true, true, false);
    EXPECT_TRUE(red->m_visible);
    EXPECT_EQ(1, DlgHUD::redplay);
}

TEST_F(DlgHUDUnitMarksTest, TheGhostMarkAndTheMarkGroupFollowTheirRequests)
{
    hud->DisplayGhostMark({320, 200}, true);
    EXPECT_TRUE(Overlay("bgghost")->m_visible);
    EXPECT_FLOAT_EQ(320, PlacedX(Overlay("bgghost")));
    hud->DisplayGhostMark({0, 0}, false);
    EXPECT_FALSE(Overlay("bgghost")->m_visible);
    fplayer::character* group = cgm->GetMovie()->Find("CGM.bganimegroup");
    auto* tuition = dynamic_cast<DlgTuition*>(cgm->GetDlg(CGM::DLG_TUITION));
    ASSERT_NE(nullptr, tuition);
    // A level with a tutorial shows its page.
    Game::getInstance()->m_bTutorialLevel = true;
    tuition->DlgBase::Show(true);
    hud->Show(false);
    EXPECT_FALSE(group->m_visible) << "the overlay's marks go with the HUD";
    EXPECT_FALSE(tuition->IsShow()) << "so does the tutorial's page";
    hud->Show(true);
    EXPECT_TRUE(tuition->IsShow()) << "the page comes back as it was";
    Game::getInstance()->m_bTutorialLevel = false;
}

// A temper clip plays from its start once, then loops over its second part only.
TEST_F(DlgHUDUnitMarksTest, TemperAnimationsLoopOverTheirSecondPart)
{
    const struct {
        int temper;
        const char* clip;
        int end, loop;
    } cases[] = {{0, "animbiaohan", kLastSurprise, 13}, {1, "animhappy", 44, 12}, {2, "animtanhao", 32, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        fplayer::character* clip = Hud(c.clip);
        hud->SetAnimTemper(hero, c.temper);
        EXPECT_TRUE(clip->m_visible);
        EXPECT_EQ(0, clip->get_current_frame());
        EXPECT_EQ(fplayer::character::PLAY, clip->get_play_state());
        clip->goto_frame(c.end - 1);
        hud->SetAnimTemper(hero, c.temper);
        EXPECT_EQ(c.end - 1, clip->get_current_frame());
        clip->goto_frame(c.end);
        hud->SetAnimTemper(hero, c.temper);
        EXPECT_EQ(c.loop, clip->get_current_frame());
        hud->SetAnimTemper(nullptr, c.temper);
        EXPECT_FALSE(clip->m_visible);
        EXPECT_EQ(0, clip->get_current_frame());
    }
    hud->SetAnimTemper(hero, 3);
    hud->SetAnimTemper(hero, -1);
    for (const auto& c : cases)
        EXPECT_FALSE(Hud(c.clip)->m_visible) << "an unknown temper shows nothing";
}

TEST_F(DlgHUDUnitMarksTest, TheRescueLineShowsTheShareOfTheRescueTime)
{
    fplayer::character* line = Hud("bgcountdownline");
    const struct {
        float fraction;
        int frame;
    } cases[] = {{0, 0}, {0.5f, 5}, {0.94f, 9}, {1.0f, kRescueFrames - 1}, {3.0f, kRescueFrames - 1}, {-1.0f, 0}};
    for (const auto& c : cases) {
        hud->ShowRecuseHint(true, hero, c.fraction);
        EXPECT_TRUE(line->m_visible);
        EXPECT_EQ(c.frame, line->get_current_frame()) << "fraction " << c.fraction;
    }
    hud->ShowRecuseHint(true, nullptr, 0.5f);
    EXPECT_FALSE(line->m_visible) << "no unit to rescue";
    hud->ShowRecuseHint(true, hero, 0.5f);
    hud->ShowRecuseHint(false, hero, 0.5f);
    EXPECT_FALSE(line->m_visible);
}

// The timer runs over the top level's fever time at the fish's percentage; without any fever
// time it shows its last frame rather than dividing by zero.
TEST_F(DlgHUDUnitMarksTest, TheFeverTimerRunsOverTheTopLevelsTime)
{
    const int saved = _fever_time[5];
    _fever_time[5] = 10000;
    fplayer::character* timer = Hud("animeenergy");
    hero->SetU32Value(31, 100);
    hero->SetLevel(5);
    hud->ShowHeroLevel5Timer(true);
    EXPECT_TRUE(timer->m_visible);
    EXPECT_EQ(10000, hud->GetLevel5TimeLeft());
    hud->UpdateHeroLevel5Timer();
    EXPECT_EQ(0, timer->get_current_frame());

    hero->SetU32Value(31, 200); // the same time left of a doubled total: half way
    hud->UpdateHeroLevel5Timer();
    EXPECT_EQ(49, timer->get_current_frame());
    hero->SetU32Value(31, 0);
    hud->UpdateHeroLevel5Timer();
    EXPECT_EQ(99, timer->get_current_frame());

    hero->SetU32Value(31, 200);
    ObjectServer::s_instance->GetPlayGround()->m_gameOver = true;
    hud->UpdateHeroLevel5Timer();
    EXPECT_EQ(99, timer->get_current_frame()) << "the timer stands once the match is over";
    ObjectServer::s_instance->GetPlayGround()->m_gameOver = false;

    hud->ShowHeroLevel5Timer(false);
    EXPECT_FALSE(timer->m_visible);
    EXPECT_EQ(0, hud->GetLevel5TimeLeft());
    timer->goto_frame(3);
    hud->UpdateHeroLevel5Timer();
    EXPECT_EQ(3, timer->get_current_frame()) << "a hidden timer is left alone";
    _fever_time[5] = saved;
}

// The bar comes up at the tip's first active frame, fills over its length in the modes with a
// bar, and goes with the tip; the named modes show the boss's name, the pearl only the others.
TEST_F(DlgHUDUnitMarksTest, TheBossBarFillsOverTheTipsLength)
{
    PlayGround* ground = ObjectServer::s_instance->GetPlayGround();
    ASSERT_NE(nullptr, ground);
    PlayGround::_st_enemyTip& tip = ground->m_enemyTips[0];
    fplayer::character* boss = Hud("bgenemy");

    game->SetGameModeID(12);
    hud->BindBossBar();
    fplayer::character* bar = Hud("bgenemy.bganimyellow");
    tip.setEnemyTipInfo(true, 7, 1000, 0);
    hud->UpdateEnemyTip(0);
    EXPECT_TRUE(tip.shown);
    EXPECT_TRUE(boss->m_visible);
    EXPECT_TRUE(Hud("bgenemy.bgpearl")->m_visible);
    EXPECT_FALSE(Hud("bgenemy.bganimblue")->m_visible);
    EXPECT_EQ("", Text("dlgHud.bgenemy.text"));
    EXPECT_EQ(0, bar->get_current_frame());
    hud->UpdateEnemyTip(500);
    EXPECT_EQ(kBossFrames / 2, bar->get_current_frame());
    hud->UpdateEnemyTip(600);
    EXPECT_EQ(kBossFrames - 1, bar->get_current_frame());
    tip.setEnemyTipInfo(false, 0, 0, 0);
    hud->UpdateEnemyTip(16);
    EXPECT_FALSE(boss->m_visible);

    game->SetGameModeID(11);
    hud->BindBossBar();
    tip.setEnemyTipInfo(true, 0, 0, 0);
    hud->UpdateEnemyTip(300);
    EXPECT_TRUE(boss->m_visible);
    EXPECT_FALSE(Hud("bgenemy.bgpearl")->m_visible);
    EXPECT_EQ("Boss !", Text("dlgHud.bgenemy.text")) << "a prototype without a row has no name";
    EXPECT_EQ(0, Hud("bgenemy.bganimblue")->get_current_frame()) << "a tip without length stays empty";
}

// Each dash start away from the focused fish counts as a dot.
TEST_F(DlgHUDUnitMarksTest, TheDottedLineCountsItsDots)
{
    const int before = DlgHUD::pointIdx;
    hud->draw3DDottedLine({1000, 0, 0}, {1010, 0, 0}, 2, 2, eng::video::SColor(0, 255, 0, 255));
    EXPECT_EQ(before + 3, DlgHUD::pointIdx);
    game->SetGameModeID(2);
    hud->RenderMoveLine();
    EXPECT_EQ(before + 3, DlgHUD::pointIdx) << "no line outside the big-fish modes";
}

} // namespace dlg_hud_unit_marks_test
