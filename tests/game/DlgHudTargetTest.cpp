// The target panel and its router through a match movie of the panel's groups: the groups each
// mode shows, the router showing and hiding the panel with the match and passing rank and score
// on, the rank button's touches that open the score table only while the HUD's menu bar is open,
// and the displays of the tower, boss, dodge-ball and thunder-strike modes.
#include "Game/menu/DlgHudTarget.h"

#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgIGRank.h"
#include "support/ClipTreeMovie.h"
#include "support/InMatchDialogFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace dlg_hud_target_test {

const std::string kPanel = "bgmodetarget.";
constexpr int kBossFrames = 100;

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

    testkit::UiStrings strings{2000, {{955, "Round %d of %d"}, {939, "Weapon %d"}, {956, "Score %d"}}};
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

} // namespace dlg_hud_target_test
