// The target panel and its router through a match movie of the panel's groups: the groups each
// mode shows, the router showing and hiding the panel with the match and passing rank and score
// on, the rank button's touches that open the score table only while the HUD's menu bar is open,
// and the displays of the tower, boss, dodge-ball and thunder-strike modes.
#include "Game/menu/DlgHudTarget.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/WorldRows.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgIGRank.h"
#include "Game/menu/MenuServices.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/InMatchDialogFixture.h"
#include "support/TutorialScript.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace dlg_hud_target_test {

const std::string kPanel = "bgmodetarget.";
constexpr int kBossFrames = 100;
constexpr int kLevelFrames = 80;
// The story target's digit hooks: the round's hooks are numbered on from them.
constexpr int kTargetHooks = 5;

std::string PanelMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("bgmodetarget", 0, 0, 960, 640);
    m.Box(kPanel + "bgtip", 300, 100, 660, 140, 24).Text(kPanel + "bgtip.text", 310, 110);
    m.Box(kPanel + "bgTowerScore", 700, 60, 940, 160).Text(kPanel + "bgTowerScore.bgscoregroup.bgTower.txtnumber", 710, 70);
    m.Text(kPanel + "bgTowerScore.bgscoregroup.txtScore", 710, 100);
    m.Text(kPanel + "bgTowerScore.bombrank.txtlv02", 710, 130).Text(kPanel + "bgTowerScore.bombrank.txtlv02_01", 710, 130);
    m.Box(kPanel + "bgpvescore", 700, 60, 940, 160).Box(kPanel + "bgpvescore.bgblue", 700, 60, 940, 70, 10);
    m.Box(kPanel + "bgpvescore.bgscore", 700, 80, 940, 100);
    m.Box(kPanel + "bgpvescore.bgscore.bgscoreNum", 700, 80, 760, 100, 8);
    m.Box(kPanel + "bgpvescore.bglv", 400, 10, 600, 50).Box(kPanel + "bgpvescore.bglv.animlv", 400, 10, 600, 30, kLevelFrames);
    m.Box(kPanel + "bgpvescore.bglv.animlv.bglight", 400, 10, 600, 30, 5).Box(kPanel + "bgpvescore.bglv.bghp", 400, 30, 600, 50, 11);
    m.Box(kPanel + "bgpvescore.bglv.bgexpbar", 420, 10, 580, 30);
    m.Box(kPanel + "bgpvescore.bgscoreIcon", 700, 120, 740, 160, 4).Box(kPanel + "bgpvescore.bgscoreIcon.btnscore", 700, 120, 740, 160, 2);
    const std::string rank = kPanel + "rank.";
    m.Box(rank + "playerrank", 700, 200, 940, 260).Box(rank + "playerrank.rank_hide", 700, 200, 720, 260, 6);
    m.Box(rank + "playerrank.bgblue", 700, 260, 940, 270);
    m.Box(rank + "playerrank.btnplayerrank", 720, 200, 760, 260, 2).Box(rank + "playerrank.animetrankme", 760, 200, 800, 260, 5);
    m.Text(rank + "playerrank.animetrankme.txtPlayerRankme01", 760, 200).Text(rank + "playerrank.animetrankme.txtPlayerRankme02", 760, 230);
    m.Text(rank + "playerrank.txtPlayerRanknumber", 800, 200).Text(rank + "playerrank.txtScore", 800, 230);
    m.Box(rank + "teamrank", 700, 200, 940, 260).Box(rank + "teamrank.teamrank_hide", 700, 200, 720, 260, 6);
    m.Box(rank + "teamrank.btnteamrank", 720, 200, 760, 260, 2);
    m.Text(rank + "teamrank.txtteamblue", 760, 200).Text(rank + "teamrank.txtteamred", 760, 230);
    m.Box(rank + "eggrank", 700, 200, 940, 260).Box(rank + "bgeatfish", 700, 270, 940, 300).Box(rank + "bgeatfish.bgwin", 700, 270, 740, 300, 3);
    m.Box(kPanel + "bgSurvival", 700, 300, 940, 340);
    for (int i = 1; i <= DlgHudTarget::kFishIcons; ++i)
        m.Box(kPanel + "bgSurvival.bgfish0" + std::to_string(i), 700 + i * 20, 300, 715 + i * 20, 320, 2);
    m.Box(kPanel + "bgreward", 700, 350, 940, 390).Text(kPanel + "bgreward.txtnumber", 710, 355).Text(kPanel + "bgreward.text", 800, 355);
    for (const char* boss : {"bgboss", "bgboss01"}) {
        m.Box(kPanel + boss, 300, 20, 660, 60);
        for (const char* bar : {".bgbos", ".bgbos01", ".bgbos02"}) {
            const std::string b = kPanel + boss + bar;
            m.Box(b, 300, 20, 660, 40, kBossFrames);
            for (const char* band : {".bgtiao.bgbosslan", ".bgtiao.bgbosshuang", ".bgtiao.bgbossred", ".bgtiao.bgbosslv"})
                m.Box(b + band, 300, 20, 310, 30);
        }
    }
    const std::string lv = kPanel + "bgguanka.";
    m.Box(kPanel + "bgguanka", 0, 0, 300, 200).Box(lv + "bgmax", 0, 0, 10, 10);
    m.Box(lv + "bgjindan", 0, 0, 200, 40).Box(lv + "bgjindan.displayCallback", 0, 0, 40, 40);
    for (int i = 1; i <= kTargetHooks; ++i)
        m.Box(lv + "bgjindan.displayCallback0" + std::to_string(i), 40 + 20 * i, 0, 60 + 20 * i, 40);
    m.Box(lv + "bgjindan01", 0, 40, 200, 80);
    for (int i = 1; i <= 2; ++i)
        m.Box(lv + "bgjindan01.displayCallback0" + std::to_string(i), 40 + 20 * i, 40, 60 + 20 * i, 80);
    for (const char* coins : {"bgjinbi01", "bgjinbi"}) {
        m.Box(lv + coins, 0, 80, 200, 120);
        for (int i = 1; i <= 5; ++i)
            m.Box(lv + coins + ".displayCallback0" + std::to_string(i), 20 * i, 80, 20 + 20 * i, 120);
    }
    m.Box(lv + "bgdaojishi", 0, 120, 200, 160).Box(lv + "bgdaojishi.bgtime", 0, 120, 20, 160, 2);
    for (int i = 1; i <= 3; ++i)
        m.Box(lv + "bgdaojishi.displayCallback0" + std::to_string(i), 20 * i, 120, 20 + 20 * i, 160);
    for (const char* combo : {"bgcombo01", "bgcombo02"})
        m.Box(lv + combo, 200, 0, 300, 40).Text(lv + combo + ".text_score", 210, 10);
    m.Box(lv + "bgtutiontarget", 0, 160, 300, 200).Text(lv + "bgtutiontarget.text", 10, 170);
    m.Box(kPanel + "bgpvescore.bgtutiontarget", 700, 160, 940, 200).Text(kPanel + "bgpvescore.bgtutiontarget.text", 710, 170);
    m.Box(rank + "playerrank.bg", 700, 200, 940, 260);
    m.Box("modelrank", 100, 60, 860, 580);
    m.Box("dlgHud", 0, 0, 10, 10).Box("dlgHud.btnshows", 0, 0, 10, 10, 2);
    return m.Bytes();
}

class DlgHudTargetTest : public testkit::InMatchDialogFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        EnterMatch(PanelMovie());
        game->SetGameModeID(1);
        OpenMenus();
        panel = MatchDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET);
        router = CHudTargetMgr::s_instance.get();
        ASSERT_NE(nullptr, panel);
        ASSERT_NE(nullptr, router);
    }
    // The mode the match plays, set up as the key-unit message does it.
    void Mode(int mode, std::vector<uint32_t> keyUnits = {})
    {
        game->SetGameModeID(mode);
        router->m_keyUnits = std::move(keyUnits);
        panel->Init();
    }
    bool Shown(const std::string& path) { return Visible(kPanel + path); }
    void Click(fplayer::character* ch) { panel->onClicked(nullptr, ch, 0, RoradeVO::Cursor()); }

    testkit::UiStrings strings{2000,
                               {{955, "Round %d of %d"}, {939, "Weapon %d"}, {956, "Score %d"}, {1680, "Eat five"},
                                {1681, "Use it"}, {1682, "Pick it"}, {1683, "Use %s"}, {1684, "Score %d"},
                                {1685, "Survive %d of %d"}, {1687, "Gain %d of %d"}, {1697, "the bomb"}}};
    DlgHudTarget* panel = nullptr;
    CHudTargetMgr* router = nullptr;
};

// What each mode shows: a mode of no set its player or team ranking with the language's "bgwin"
// frame; the boss modes their one or two boss bars; the tower, egg, thunder-strike and dodge-ball
// modes their own groups.
TEST_F(DlgHudTargetTest, InitShowPicksTheGroupsOfTheMode)
{
    const struct {
        int mode;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    } cases[] = {
        {1, {"rank.playerrank"}, {"rank.teamrank", "bgboss", "bgTowerScore", "bgtip"}},
        {10, {"rank.teamrank"}, {"rank.playerrank"}},
        {38, {"bgboss", "bgboss.bgbos01", "bgboss.bgbos02", "bgtip"}, {"bgboss.bgbos", "bgpvescore", "rank.playerrank"}},
        {40, {"bgboss", "bgboss.bgbos"}, {"bgboss.bgbos01", "bgboss.bgbos02", "bgpvescore"}},
        {19, {"bgTowerScore", "bgtip"}, {"bgboss", "rank.playerrank"}},
        {7, {"rank.eggrank"}, {"rank.playerrank", "rank.teamrank"}},
        {37, {"bgSurvival"}, {"rank.playerrank"}},
        {36, {"rank.playerrank"}, {"bgSurvival"}},
        {35, {"rank.bgeatfish"}, {"rank.playerrank"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Mode(c.mode);
        EXPECT_EQ(c.mode, panel->GetMode());
        for (const char* path : c.shown)
            EXPECT_TRUE(Shown(path)) << path;
        for (const char* path : c.hidden)
            EXPECT_FALSE(Shown(path)) << path;
    }
    CStringManager::m_nLanguage = 2;
    Mode(1);
    EXPECT_EQ(2, Frame(kPanel + "rank.bgeatfish.bgwin"));
    CStringManager::m_nLanguage = 0;
}

// The router shows the panel once the match runs and hides it at game over; it routes rank and
// score to the tower score only in tower modes, to the rankings otherwise.
TEST_F(DlgHudTargetTest, RouterShowsThePanelWithTheMatchAndRoutesScores)
{
    EXPECT_FALSE(panel->IsShow());
    router->Update(16);
    EXPECT_FALSE(panel->IsShow()) << "the match has not begun";
    Ground().m_matchBegun = true;
    router->Update(16);
    EXPECT_TRUE(panel->IsShow());
    router->SetRankScore(3, 8, 1200);
    EXPECT_EQ("3", Text(kPanel + "rank.playerrank.animetrankme.txtPlayerRankme01"));
    EXPECT_EQ("/8", Text(kPanel + "rank.playerrank.txtPlayerRanknumber"));
    EXPECT_EQ("1200", Text(kPanel + "rank.playerrank.txtScore"));
    Ground().m_gameOver = true;
    router->Update(16);
    EXPECT_FALSE(panel->IsShow());

    Mode(19);
    router->SetRankScore(1, 4, 77);
    EXPECT_EQ("Score 77", Text(kPanel + "bgTowerScore.bgscoregroup.txtScore"));
    EXPECT_EQ("", Text(kPanel + "rank.playerrank.animetrankme.txtPlayerRankme01")) << "rankings untouched";
}

// The tower texts change only while the tower group shows, the stored weapon level too.
TEST_F(DlgHudTargetTest, TowerInfoOnlyWhileTheTowerGroupShows)
{
    Mode(1);
    router->SetTowerRound(2, 5, 3);
    EXPECT_EQ("", Text(kPanel + "bgTowerScore.bgscoregroup.bgTower.txtnumber"));
    EXPECT_EQ(0, panel->GetTowerLevel());
    Mode(19);
    router->SetTowerRound(2, 5, 3);
    EXPECT_EQ("Round 2 of 5", Text(kPanel + "bgTowerScore.bgscoregroup.bgTower.txtnumber"));
    EXPECT_EQ("Weapon 4", Text(kPanel + "bgTowerScore.bombrank.txtlv02"));
    EXPECT_EQ(3, panel->GetTowerLevel());
}

// The rank button presses in, and a click opens the score table over the HUD only while the HUD's
// menu bar is open; otherwise the click is taken and nothing opens. Its release closes the table.
TEST_F(DlgHudTargetTest, RankButtonOpensTheTableOnlyWithTheMenuBarOpen)
{
    Mode(1);
    fplayer::character* button = panel->GetPlayerRankBtn();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(2, Frame(kPanel + "rank.playerrank.rank_hide")) << "the tab rests half way";
    auto* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
    auto* table = MatchDlg<DlgIGRank>(IGM::DLG_IG_RANK);
    ASSERT_TRUE(hud->IsMenuBarOpen());
    panel->onPressed(nullptr, button, 0, RoradeVO::Cursor());
    EXPECT_EQ(1, Frame(kPanel + "rank.playerrank.btnplayerrank"));
    Click(button);
    EXPECT_TRUE(table->IsShow());
    EXPECT_EQ(hud, table->GetLastDlg());
    panel->onReleased(nullptr, button, 0, RoradeVO::Cursor());
    EXPECT_FALSE(table->IsShow());
    EXPECT_EQ(0, Frame(kPanel + "rank.playerrank.btnplayerrank"));

    hud->onClicked(nullptr, Clip("dlgHud.btnshows"), 0, RoradeVO::Cursor());
    ASSERT_FALSE(hud->IsMenuBarOpen());
    EXPECT_TRUE(panel->onClicked(nullptr, button, 0, RoradeVO::Cursor()));
    EXPECT_FALSE(table->IsShow());
}

// The ranking's tab slides in with the HUD's menu bar and out again when the bar closes, its
// companion showing only while the bar is closed.
TEST_F(DlgHudTargetTest, TheRankingSlidesWithTheMenuBar)
{
    Mode(1);
    auto* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
    fplayer::character* tab = panel->GetRankTab();
    ASSERT_NE(nullptr, tab);
    ASSERT_EQ(Clip(kPanel + "rank.playerrank.bgblue"), panel->GetRankBlue());
    ASSERT_TRUE(hud->IsMenuBarOpen());
    hud->UpdateIGMBtnVisible(16);
    EXPECT_TRUE(tab->m_visible);
    EXPECT_FALSE(Shown("rank.playerrank.bgblue"));

    hud->onClicked(nullptr, Clip("dlgHud.btnshows"), 0, RoradeVO::Cursor());
    ASSERT_FALSE(hud->IsMenuBarOpen());
    hud->UpdateIGMBtnVisible(16);
    EXPECT_TRUE(Shown("rank.playerrank.bgblue"));
    EXPECT_TRUE(tab->m_visible) << "still closing";
    StopClipOnFrame(tab, 0);
    hud->UpdateIGMBtnVisible(16);
    EXPECT_FALSE(tab->m_visible) << "closed: hidden";

    hud->onClicked(nullptr, Clip("dlgHud.btnshows"), 0, RoradeVO::Cursor());
    hud->UpdateIGMBtnVisible(16);
    EXPECT_TRUE(tab->m_visible);
    EXPECT_FALSE(Shown("rank.playerrank.bgblue"));
}

// The HUD's elements take the ranking with them, which the teaching mode never shows.
TEST_F(DlgHudTargetTest, TheRankingFollowsTheHudsElementsButNotInTheTeachingMode)
{
    auto* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
    for (const int mode : {1, 9}) {
        SCOPED_TRACE(mode);
        Mode(mode);
        hud->SetHUDElementsVisible(false);
        EXPECT_FALSE(Shown("rank"));
        hud->SetHUDElementsVisible(true);
        EXPECT_EQ(mode != 9, Shown("rank"));
    }
}

// The boss bar by the boss's health: the colour bands end at frames 34 and 69, the music pitch
// changes once per entry into the blue or red band, and a boss below 10,000 maximum health gets
// its bar shown but never moved.
TEST_F(DlgHudTargetTest, BossBarsFollowHealthInColourBands)
{
    Mode(40, {77});
    GameNPC boss;
    boss.SetGUID(MakeGuid(KIND_NPC, 77));
    boss.SetU32Value(UNIT_MAX_HEALTH, 99000);
    const struct {
        int health;
        int frame;
        const char* band;
        int bossBand;
    } cases[] = {
        {99000 - 34000, 34, "bgtiao.bgbosslan", 2},
        {99000 - 35000, 35, "bgtiao.bgbosshuang", 2},
        {99000 - 69000, 69, "bgtiao.bgbosshuang", 2},
        {99000 - 70000, 70, "bgtiao.bgbossred", 3},
        {-5, 99, "bgtiao.bgbossred", 3},
    };
    const std::string bar = kPanel + "bgboss.bgbos.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        boss.SetU32Value(UNIT_HEALTH, uint32_t(c.health));
        panel->SetBossHp(&boss);
        EXPECT_EQ(c.frame, Frame(kPanel + "bgboss.bgbos"));
        for (const char* band : {"bgtiao.bgbosslan", "bgtiao.bgbosshuang", "bgtiao.bgbossred"})
            EXPECT_EQ(std::string(band) == c.band, Visible(bar + band)) << band;
        EXPECT_EQ(c.bossBand, panel->GetBossBand());
    }

    Mode(40, {77});
    boss.SetU32Value(UNIT_MAX_HEALTH, 9999);
    boss.SetU32Value(UNIT_HEALTH, 10);
    panel->SetBossHp(&boss);
    EXPECT_TRUE(Visible(kPanel + "bgboss.bgbos"));
    EXPECT_EQ(0, Frame(kPanel + "bgboss.bgbos"));
    GameNPC other;
    other.SetGUID(MakeGuid(KIND_NPC, 78));
    other.SetU32Value(UNIT_MAX_HEALTH, 99000);
    panel->SetBossHp(&other);
    EXPECT_EQ(0, Frame(kPanel + "bgboss.bgbos")) << "not a key unit";
}

// The dodge-ball rate reaches the panel only when the focus hero's rate changes; the thunder-strike
// time counts down to 0 and never below.
TEST_F(DlgHudTargetTest, DodgeBallRateAndThunderTime)
{
    Mode(36);
    ObjectMgr::s_instance->SetFocusHeroGuid(hero);
    router->m_dodgeBallRates = {{hero->GetGUID(), 1}, {99, 7}};
    router->UpdateShowInfo();
    EXPECT_FALSE(Shown("bgreward")) << "a rate equal to the last one";
    router->m_dodgeBallRates[0].rate = 4;
    router->UpdateShowInfo();
    EXPECT_TRUE(Shown("bgreward"));
    EXPECT_EQ("4", Text(kPanel + "bgreward.txtnumber"));

    Mode(37);
    panel->RefreshThunderStrikeTime(2500);
    panel->Update(1000);
    EXPECT_EQ("1", Text(kPanel + "bgreward.txtnumber"));
    panel->Update(5000);
    EXPECT_EQ(0, panel->GetThunderTime());
    EXPECT_EQ("0", Text(kPanel + "bgreward.txtnumber"));
}

// The team ranking shows the own team first: the teams' scores, or in the eat-fish race (mode 3
// with a kill target) the teams' eat counts.
TEST_F(DlgHudTargetTest, TheTeamRankingShowsScoresOrTheEatCountsOfTheRace)
{
    const int savedKills = _i_kill_fish_times_to_finish_game;
    Ground().m_seatValues[0] = 40;
    Ground().m_seatValues[1] = 70;
    Ground().m_seatKills[0] = 3;
    Ground().m_seatKills[1] = 5;
    hero->m_team = 1;
    const struct {
        int mode, kills;
        const char* blue;
        const char* red;
    } cases[] = {{10, 20, "70", "40"}, {3, 20, "5", "3"}, {3, 0, "70", "40"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Mode(c.mode);
        _i_kill_fish_times_to_finish_game = c.kills;
        panel->RefreshMultiModeScore();
        EXPECT_EQ(c.blue, Text(kPanel + "rank.teamrank.txtteamblue")) << c.kills;
        EXPECT_EQ(c.red, Text(kPanel + "rank.teamrank.txtteamred")) << c.kills;
    }
    _i_kill_fish_times_to_finish_game = savedKills;
}

// The experience bar of an experience mode with health attributes: the first figures only set the
// bar, a gain plays it on until the head passes the new goal, a level beyond the table changes
// nothing, and a wrap from the top level back to 1 replays the score number six times before it
// rests. The bar's centre, in screen pixels, is where the flying effects go.
TEST_F(DlgHudTargetTest, TheExperienceBarStopsAtItsGoalsAndTheTopLevelWrapShakesTheScore)
{
    _b_active_hp_attribute = true;
    for (int& exp : _level_up_exp)
        exp = 100;
    _level_up_exp[3] = 0;
    Mode(11);
    ASSERT_NE(nullptr, panel->GetBarInUse());
    EXPECT_EQ(Clip(kPanel + "bgpvescore.bglv"), panel->GetBarInUse()->root);
    EXPECT_FLOAT_EQ(500 * scaling_X_swf, panel->GetEffectTarget().X);
    EXPECT_FLOAT_EQ(20 * scaling_Y_swf, panel->GetEffectTarget().Y);
    fplayer::character* anim = Clip(kPanel + "bgpvescore.bglv.animlv");
    const auto playing = [](fplayer::character* clip) { return clip->get_play_state() == fplayer::character::PLAY; };
    // The movie's play head reaching a frame.
    const auto reach = [](fplayer::character* clip, int frame) {
        clip->goto_frame(frame);
        clip->set_play_state(fplayer::character::PLAY);
    };

    panel->SetExpInLevel(2, 50);
    panel->UpdateExpInLevel(16);
    EXPECT_TRUE(anim->m_visible);
    EXPECT_EQ(9 + 50 * 15 / 100, anim->get_current_frame()) << "first figures: straight to the goal";
    EXPECT_FALSE(playing(anim));

    panel->SetExpInLevel(2, 100);
    panel->UpdateExpInLevel(16);
    EXPECT_TRUE(playing(anim)) << "a gain plays on";
    for (int frame : {20, 24}) {
        reach(anim, frame);
        panel->UpdateExpInLevel(16);
        EXPECT_TRUE(playing(anim)) << frame;
    }
    reach(anim, 25);
    panel->UpdateExpInLevel(16);
    EXPECT_FALSE(playing(anim));
    EXPECT_EQ(24, anim->get_current_frame()) << "stopped on the goal it passed";

    panel->SetExpInLevel(7, 0);
    panel->UpdateExpInLevel(16);
    EXPECT_EQ(24, anim->get_current_frame()) << "a level beyond the table";
    panel->SetExpInLevel(3, 0);
    panel->UpdateExpInLevel(16);
    EXPECT_EQ(44, anim->get_current_frame()) << "no experience to reach level 3: its stage frame";

    fplayer::character* score = Clip(kPanel + "bgpvescore.bgscore.bgscoreNum");
    panel->SetExpInLevel(5, 0);
    panel->UpdateExpInLevel(16);
    EXPECT_FALSE(playing(score));
    panel->SetExpInLevel(1, 0);
    panel->UpdateExpInLevel(16);
    ASSERT_TRUE(playing(score)) << "the wrap replays the score";
    for (int pass = 1; pass <= DlgHudTarget::kScoreShakeTimes; ++pass) {
        reach(score, score->get_frame_count() - 1);
        panel->UpdateExpInLevel(16);
        EXPECT_EQ(pass < DlgHudTarget::kScoreShakeTimes, playing(score)) << pass;
    }
    EXPECT_EQ(0, score->get_current_frame());
}

// Outside the experience modes the bar does not move.
TEST_F(DlgHudTargetTest, TheExperienceBarRestsOutsideTheExperienceModes)
{
    _b_active_hp_attribute = true;
    Mode(8);
    panel->SetExpInLevel(2, 50);
    panel->UpdateExpInLevel(16);
    EXPECT_FALSE(Shown("bgpvescore.bglv.animlv"));
    EXPECT_EQ(0, Frame(kPanel + "bgpvescore.bglv.animlv"));
}

// The player ranking answers the tutorial step that points at it.
TEST_F(DlgHudTargetTest, ThePlayerRankingIsTheRankTutorialsResponseArea)
{
    TuitionMgr* tuition = TuitionMgr::newInstance();
    Mode(1);
    const tuition_data* area = tuition->GetTuition(6)->FindRecord(8);
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(Clip(kPanel + "rank.playerrank.bg"), area->focus.focusCh);
    EXPECT_EQ(std::vector<fplayer::character*>{area->focus.focusCh}, area->focus.responseChs);
    EXPECT_EQ(panel, area->focus.dlg);
    EXPECT_FLOAT_EQ(4.0f, area->focus.maskScale.X);
    EXPECT_FLOAT_EQ(14.0f, area->focus.maskScale.Y);
}

// A story level made current before the panel is set up: the panel is in level mode.
class DlgHudTargetStoryTest : public DlgHudTargetTest {
protected:
    void SetUp() override
    {
        DlgHudTargetTest::SetUp();
        GameLevelRecord row;
        row.id = 1001;
        row.Col(GameLevelRecord::COL_STORY_TYPE) = 2;
        row.Col(GameLevelRecord::COL_SEQUENCE) = 1;
        row.Col(GameLevelRecord::COL_PARENT) = -1;
        DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
        delete game->m_pGameLevelMgr;
        game->m_pGameLevelMgr = new GameLevelMgr();
        game->m_pGameLevelMgr->SetGameLevelStoryTypeAndIdx(2, 1);
        level = game->m_pGameLevelMgr->GetCurGameLevel();
        ASSERT_NE(nullptr, level);
        savedTimeLimit = g_bHasMatchTimeLimitMode;
        g_bHasMatchTimeLimitMode = false;
        Mode(12);
        ASSERT_TRUE(panel->IsLevelMode());
    }
    void TearDown() override
    {
        g_bHasMatchTimeLimitMode = savedTimeLimit;
        DlgHudTargetTest::TearDown();
        DatabaseMgr::GetTable<GameLevel>(false, true);
    }
    // The level data's first record: the target's type and value, its amount and the progress.
    void Target(int type, int value, int amount, int progress)
    {
        router->SetTarget(value, type);
        Progress(type, amount, progress);
    }
    void Progress(int type, int amount, int progress)
    {
        level->slotValue1[type] = amount;
        level->slotValue2[type] = progress;
        panel->UpdateLevelModeTarget();
    }
    std::string Image(int id) { return panel->GetLevelHookImage(id); }
    std::vector<std::string> Images(int first, int count)
    {
        std::vector<std::string> images;
        for (int id = first; id < first + count; ++id)
            images.push_back(Image(id));
        return images;
    }

    GameLevelRecord* level = nullptr;
    bool savedTimeLimit = false;
};

const std::string kDigits = "texture/2d/number/";

// Progress 7 of 20 is drawn 7, slash, 2, 0; once reached the progress digits take the "%03d"
// images. The round's digits follow the target's hooks; the bomb hook draws its icon.
TEST_F(DlgHudTargetStoryTest, TheTargetShowsProgressOverAmountAndMarksItReached)
{
    Target(3, 0, 20, 7);
    EXPECT_TRUE(Shown("bgguanka.bgjindan"));
    EXPECT_FALSE(Shown("bgguanka.bgmax"));
    EXPECT_EQ((std::vector<int>{7, 10, 2, 0}), panel->GetLevelGroup().digits);
    EXPECT_EQ((std::vector<std::string>{kDigits + "shuzi7.png", kDigits + "shuzi0_1.png", kDigits + "shuzi2.png",
                                        kDigits + "shuzi0.png", ""}),
              Images(100, kTargetHooks));
    Progress(3, 20, 20);
    EXPECT_EQ((std::vector<std::string>{kDigits + "shuzi002.png", kDigits + "shuzi000.png", kDigits + "shuzi0_1.png",
                                        kDigits + "shuzi2.png", kDigits + "shuzi0.png"}),
              Images(100, kTargetHooks));
    Progress(3, 0, 4);
    EXPECT_TRUE(panel->GetLevelGroup().digits.empty()) << "no amount: nothing to count";

    panel->SetLevelModeRound(12);
    EXPECT_TRUE(Shown("bgguanka.bgjindan01"));
    EXPECT_EQ((std::vector<std::string>{kDigits + "shuzi1.png", kDigits + "shuzi2.png"}), Images(100 + kTargetHooks, 2));
    EXPECT_EQ(kDigits + "zhadan.png", Image(2));

    Target(8, 0, 5, 1);
    EXPECT_TRUE(Shown("bgguanka.bgmax"));
    EXPECT_TRUE(panel->GetLevelGroup().digits.empty()) << "the hero's own model has no count";
}

// The target's icon by type; other targets draw their creature's model.
TEST_F(DlgHudTargetStoryTest, TheTargetDrawsAnIconOrTheCreaturesModel)
{
    const struct {
        int type, value;
        const char* icon;
    } cases[] = {
        {1, 0, "time.png"}, {2, 0, "fish02.png"}, {2, 17, nullptr}, {4, 0, "score.png"}, {5, 0, nullptr}, {3, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Target(c.type, c.value, 10, 0);
        EXPECT_EQ(c.icon != nullptr, panel->GetLevelGroup().drawIcon);
        EXPECT_EQ(c.icon ? kDigits + c.icon : "", panel->GetLevelGroup().iconPath);
    }
}

// Coins 123 are drawn 0, 0, 1, 2, 3 with the "%03d" images: in the timed box when the match has a
// time limit, else in the other; a score target shows no coins.
TEST_F(DlgHudTargetStoryTest, CoinsFillFiveDigitsFromTheRight)
{
    Target(3, 0, 10, 0);
    panel->SetLevelModeCoinNum(123);
    const std::vector<std::string> coins{kDigits + "shuzi000.png", kDigits + "shuzi000.png", kDigits + "shuzi001.png",
                                         kDigits + "shuzi002.png", kDigits + "shuzi003.png"};
    EXPECT_EQ(coins, Images(200, 5));
    EXPECT_TRUE(Shown("bgguanka.bgjinbi01"));
    EXPECT_FALSE(Shown("bgguanka.bgjinbi"));

    g_bHasMatchTimeLimitMode = true;
    panel->SetLevelModeCoinNum(123);
    EXPECT_EQ(coins, Images(205, 5));
    EXPECT_FALSE(Shown("bgguanka.bgjinbi01"));
    EXPECT_TRUE(Shown("bgguanka.bgjinbi"));

    Target(4, 0, 10, 0);
    panel->SetLevelModeCoinNum(5);
    EXPECT_FALSE(Shown("bgguanka.bgjinbi01"));
    EXPECT_FALSE(Shown("bgguanka.bgjinbi"));
}

// The countdown's digits; a fall from 45 to 29 in one step leaves the digits plain, one from 35 to 29
// turns on the warning digits. The time only falls, unless it ran out.
TEST_F(DlgHudTargetStoryTest, TheCountdownWarnsOnlyWhenItCrossesThirtySecondsInOneStep)
{
    g_bHasMatchTimeLimitMode = true;
    Target(3, 0, 10, 0);
    ASSERT_TRUE(Shown("bgguanka.bgdaojishi"));
    panel->SetLevelModeTime(45);
    panel->SetLevelModeTime(29);
    EXPECT_FALSE(panel->IsCountDownWarning());
    EXPECT_EQ((std::vector<std::string>{kDigits + "shuzi00.png", kDigits + "shuzi02.png", kDigits + "shuzi09.png"}),
              Images(300, 3));
    panel->SetLevelModeTime(40);
    EXPECT_EQ(29, panel->GetLevelModeTime());

    panel->SetLevelModeTime(0);
    panel->SetLevelModeTime(35);
    EXPECT_EQ((std::vector<std::string>{kDigits + "shuzi00.png", kDigits + "shuzi03.png", kDigits + "shuzi05.png"}),
              Images(300, 3));
    panel->SetLevelModeTime(29);
    EXPECT_TRUE(panel->IsCountDownWarning());
    EXPECT_EQ(1, Frame(kPanel + "bgguanka.bgdaojishi.bgtime"));
    EXPECT_EQ((std::vector<std::string>{kDigits + "shuzi0000.png", kDigits + "shuzi0002.png", kDigits + "shuzi0009.png"}),
              Images(300, 3));
}

// A survive level's target is its time: the second countdown stays hidden, also when the match
// timer showed the level time before the panel knew the target; other timed targets keep it.
TEST_F(DlgHudTargetStoryTest, ASurviveLevelShowsNoSecondCountdown)
{
    g_bHasMatchTimeLimitMode = true;
    level->Col(GameLevelRecord::COL_GOAL_COUNT) = 1;
    level->Col(GameLevelRecord::COL_GOAL_KIND) = 1;
    panel->SetLevelModeTimeVisible(true);
    panel->UpdateLevelModeTarget();
    EXPECT_EQ(1, router->m_levelTargetType);
    EXPECT_FALSE(Shown("bgguanka.bgdaojishi"));
    panel->SetLevelModeTimeVisible(true);
    EXPECT_FALSE(Shown("bgguanka.bgdaojishi"));

    Target(3, 0, 10, 0);
    EXPECT_TRUE(Shown("bgguanka.bgdaojishi"));
}

// The combo shows in the first box, or in the second while the round or the timed coins show.
TEST_F(DlgHudTargetStoryTest, TheComboMovesToTheSecondBoxBesideTheRound)
{
    panel->SetLevelModeCombo(true, 7);
    EXPECT_TRUE(Shown("bgguanka.bgcombo01"));
    EXPECT_EQ("7", Text(kPanel + "bgguanka.bgcombo01.text_score"));
    panel->SetLevelModeRound(2);
    panel->SetLevelModeCombo(true, 9);
    EXPECT_FALSE(Shown("bgguanka.bgcombo01"));
    EXPECT_TRUE(Shown("bgguanka.bgcombo02"));
    EXPECT_EQ("9", Text(kPanel + "bgguanka.bgcombo02.text_score"));
    panel->SetLevelModeCombo(false, 0);
    EXPECT_FALSE(Shown("bgguanka.bgcombo02"));
}

// The tutorial step's text by its condition; without a step, the story level's own condition.
TEST_F(DlgHudTargetStoryTest, TheTutorialTextFollowsTheRunningStep)
{
    TuitionMgr::newInstance();
    TuitionParser* step = TuitionParser::instance();
    testkit::StartTutorial(9);
    const int savedScore = g_hero_newest_score;
    g_hero_newest_score = 150;
    const struct {
        int condition, subType, target, startScore;
        const char* text;
    } cases[] = {
        {10, 0, 5, 0, "Eat five"},     {10, 0, 4, 0, ""},          {15, 1, 300, 0, "Score 300"},
        {15, 2, 100, 100, "Gain 50 of 100"}, {15, 2, 100, 200, "Gain 0 of 100"}, {15, 3, 100, 0, ""},
        {22, 3, 0, 0, "Use the bomb"}, {22, 94, 0, 0, ""},        {23, 0, 0, 0, "Pick it"},
        {23, 0, 2, 0, "Use it"},       {23, 0, 1, 0, ""},          {27, 0, 5000, 0, "Survive 0 of 5"},
        {25, 999, 3, 0, ""},           {99, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition * 1000 + c.subType);
        step->m_hudTarget[0] = c.condition;
        step->m_hudTarget[1] = c.subType;
        step->m_hudTarget[2] = c.target;
        step->m_scoreAtStepStart = c.startScore;
        panel->SetTuitionTarget();
        EXPECT_TRUE(Shown("bgguanka.bgtutiontarget"));
        EXPECT_EQ(c.text, Text(kPanel + "bgguanka.bgtutiontarget.text"));
    }
    g_hero_newest_score = savedScore;
    testkit::DropSingleton<TuitionParser>();
}

} // namespace dlg_hud_target_test
