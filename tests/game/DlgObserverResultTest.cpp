// The observer's result through a match movie of its clips: the pair layouts, the watched
// player's rank and the watched team's outcome, the buttons by mode and room, the count-down, and
// the way to the ranking.
#include "Game/menu/DlgObserverResult.h"

#include "support/ClipTreeMovie.h"
#include "support/MatchEndFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace dlg_observer_result_test {

const std::string kObs = "moudelobserveresult.";

std::string ObserverMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("moudelobserveresult", 0, 0, 960, 640);
    for (const char* head : {"bghead01", "bghead02"}) {
        const std::string h = kObs + head;
        m.Box(h, 100, 100, 300, 200).Text(h + ".txtname").Box(h + ".displaycallback", 100, 100, 160, 160);
        m.Box(h + ".bgvip", 100, 100, 120, 120);
    }
    for (const char* text : {"txtscore01", "txtscore02", "txtrank", "txtrank01", "txtscore", "txtnewscore",
                             "txtNicework", "txtNicework01"})
        m.Text(kObs + text);
    m.Box(kObs + "pvpscore", 100, 300, 400, 340).Text(kObs + "pvpscore.txtsettlementscoreinfo");
    m.Text(kObs + "pvpscore.txtsettlementscoreinfo01");
    m.Box(kObs + "pvescore", 100, 350, 400, 390).Text(kObs + "pvescore.txtscore03");
    m.Box(kObs + "bggameresult", 100, 400, 400, 440);
    m.Box(kObs + "bgtime", 800, 20, 900, 60).Text(kObs + "bgtime.txttime");
    m.Box(kObs + "btncamera", 20, 550, 120, 620, 4);
    int x = 120;
    for (const char* button : {"btnnextgame01", "btnnextgame02", "btnnextgame03", "btnnextgame04"}) {
        const std::string b = kObs + button;
        m.Box(b, x, 520, x + 150, 580).Box(b + ".bg", x, 520, x + 150, 580, 4).Text(b + ".txtnextgame");
        x += 180;
    }
    m.Box("HUD_PAIMING", 0, 0, 960, 640);
    return m.Bytes();
}

class DlgObserverResultTest : public testkit::MatchEndFixture {
protected:
    DlgObserverResultTest() : MatchEndFixture({{175, "rank %d"}}) {}
    void SetUp() override
    {
        SetUpMatchEnd(ObserverMovie());
        result = MatchDlg<DlgObserverResult>(IGM::DLG_OBSERVER_RESULT);
        ASSERT_NE(nullptr, result);
        Observe();
    }

    DlgObserverResult* result = nullptr;
};

// One pair row fills head 2 and shows the single score; three rows fill both heads from the rows
// of room members and show the pair's team counter.
TEST_F(DlgObserverResultTest, PairLayouts)
{
    game->SetGameModeID(11);
    ObjectMgr::s_instance->SetFocusHeroGuid(hero);
    AddRow(31, 0, 1200, "Ann");
    result->Show(true);
    EXPECT_FALSE(Visible(kObs + "bghead01"));
    EXPECT_TRUE(Visible(kObs + "bghead02"));
    EXPECT_EQ("1,200", Text(kObs + "txtscore02"));
    EXPECT_TRUE(Visible(kObs + "pvpscore"));
    EXPECT_FALSE(Visible(kObs + "pvescore"));
    EXPECT_TRUE(result->IconUser(1) == "31");
    EXPECT_TRUE(result->IconUser(2) == "31") << "both icons draw the single row's user";
    result->Show(false);

    ScoreBoardMember stranger;
    stranger.userId = 40u;
    Ground().m_scoreBoard.insert(Ground().m_scoreBoard.begin(), stranger);
    AddRow(32, 0, 800, "Bo");
    Ground().m_seatValues[0] = 2000;
    result->Show(true);
    EXPECT_EQ("1,200", Text(kObs + "txtscore01")) << "the stranger's row fills no head";
    EXPECT_EQ("800", Text(kObs + "txtscore02"));
    EXPECT_TRUE(Visible(kObs + "pvescore"));
    EXPECT_FALSE(Visible(kObs + "pvpscore"));
    EXPECT_EQ("2,000", Text(kObs + "pvescore.txtscore03"));
}

// The watched player's rank outside team modes; the watched team's outcome in them.
TEST_F(DlgObserverResultTest, RankOrTeamOutcome)
{
    const struct {
        const char* what;
        int mode;
        int32_t team0, team1;
        std::string line;
        bool panel;
    } cases[] = {
        {"free match, second place", 1, 0, 0, "rank 2", false},
        {"team match lost 2 to 4", 7, 2, 4, "ui173", true},
        {"team match won", 7, 4, 2, "ui171", true},
    };
    ObjectMgr::s_instance->SetFocusHeroGuid(hero);
    uint32_t id = 31;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->SetGameModeID(c.mode);
        Ground().m_scoreBoard.clear();
        AddRow(id++, 0, 950, "Watched", hero->GetGUID());
        Ground().m_seatValues[0] = c.team0;
        Ground().m_seatValues[1] = c.team1;
        Ground().m_seatRanks[0] = 1;
        result->Show(true);
        EXPECT_EQ(c.line, Text(kObs + "txtNicework"));
        EXPECT_EQ(c.line, Text(kObs + "txtNicework01"));
        EXPECT_EQ(c.panel, Visible(kObs + "bggameresult"));
        EXPECT_TRUE(Visible(kObs + "pvpscore")) << "shown with rows, in team modes too";
        EXPECT_EQ("950", Text(kObs + "pvpscore.txtsettlementscoreinfo"));
        EXPECT_TRUE(Visible(kObs + "bghead02")) << "the watched player's head";
        result->Show(false);
    }
}

// The in-match menus outlive a match: the next match's result watches its own player.
TEST_F(DlgObserverResultTest, AnotherMatchWatchesItsOwnPlayer)
{
    game->SetGameModeID(1);
    ObjectMgr::s_instance->SetFocusHeroGuid(hero);
    AddRow(31, 0, 950, "First", hero->GetGUID());
    result->Show(true);
    EXPECT_TRUE(result->IconUser(2) == "31");
    result->Show(false);
    Ground().m_scoreBoard.clear();
    AddRow(41, 0, 700, "Second", hero->GetGUID());
    result->Show(true);
    EXPECT_TRUE(result->IconUser(2) == "41") << "not the player of the match before";
}

// Mode 5 ends on the ranking's button alone, mode 14 on the three leave buttons; a matched room
// disables the way back to it, and its click only resets the turn.
TEST_F(DlgObserverResultTest, ButtonsByModeAndRoom)
{
    const struct {
        int mode;
        bool matched;
        bool leave;
        int roomFrame;
    } cases[] = {{5, false, false, 0}, {14, false, true, 0}, {14, true, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " matched " << c.matched);
        game->SetGameModeID(c.mode);
        game->SetMatchState(c.matched);
        result->Show(true);
        for (const char* b : {"btnnextgame01", "btnnextgame02", "btnnextgame03"})
            EXPECT_EQ(c.leave, Visible(kObs + b)) << b;
        EXPECT_EQ(!c.leave, Visible(kObs + "btnnextgame04"));
        EXPECT_EQ(c.roomFrame, Frame(kObs + "btnnextgame03.bg"));
        EXPECT_EQ("ui1082", Text(kObs + "btnnextgame03.txtnextgame")) << "an observer's way back";
        sent.clear();
        result->onClicked(nullptr, Clip(kObs + "btnnextgame03"), 0, RoradeVO::Cursor());
        EXPECT_EQ(!c.matched, Sent(41)) << "back to the room logs the fish out";
        result->Show(false);
    }
}

// D = -999 still shows "0"; from -1,000 on the count-down stays as it was.
TEST_F(DlgObserverResultTest, TheCountDownEndsAtMinus1000)
{
    result->Show(true);
    Ground().m_sinceGameOver = _default_result_wait_time + 999;
    result->Update(16);
    EXPECT_EQ("0", Text(kObs + "bgtime.txttime"));
    RoradeVO::SetText(Clip(kObs + "bgtime.txttime"), "x", false);
    Ground().m_sinceGameOver = _default_result_wait_time + 1000;
    result->Update(16);
    EXPECT_EQ("x", Text(kObs + "bgtime.txttime"));
}

// The ranking's button opens the ranking with this screen to come back to.
TEST_F(DlgObserverResultTest, TheRankingButtonOpensTheRanking)
{
    game->SetGameModeID(5);
    result->Show(true);
    result->onClicked(nullptr, Clip(kObs + "btnnextgame04"), 0, RoradeVO::Cursor());
    EXPECT_FALSE(result->IsShow());
    DlgBase* ranking = igm->GetDlg(IGM::DLG_GAME_RANK);
    EXPECT_TRUE(ranking->IsShow());
    EXPECT_EQ(result, ranking->GetLastDlg());
}

} // namespace dlg_observer_result_test
