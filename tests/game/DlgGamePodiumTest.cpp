// The podium through a match movie of its clips: which side stands on it and its sound, the names
// of the places, the jumps one after another, the count-down, the share prompt of a winner, and
// the next button.
#include "Game/menu/DlgGamePodium.h"

#include "Game/engine/3d/Model.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dlg_game_podium_test {

const std::string kPodium = "dlgpodium";

std::string PodiumMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box(kPodium, 0, 0, 960, 640);
    const struct {
        const char* podium;
        int places;
    } podiums[] = {{"bgfree", 3}, {"bgteam", 4}};
    for (const auto& p : podiums) {
        const std::string podium = kPodium + "." + p.podium;
        m.Box(podium, 60, 90, 900, 500);
        for (int i = 1; i <= p.places; ++i) {
            const std::string item = podium + ".Item0" + std::to_string(i);
            m.Box(item, 80 * i, 100, 80 * i + 70, 400).Text(item + ".txtname").Box(item + ".displaycallback", 80 * i,
                                                                                   100, 80 * i + 70, 300);
        }
    }
    m.Box(kPodium + ".bgtime", 820, 70, 940, 110).Text(kPodium + ".bgtime.txttime");
    m.Box(kPodium + ".btncamera", 20, 550, 120, 620, 4);
    m.Box(kPodium + ".bgcamera", 20, 500, 240, 540).Text(kPodium + ".bgcamera.text");
    m.Box(kPodium + ".bgopen01", 130, 560, 480, 610).Text(kPodium + ".bgopen01.txtopenroom");
    m.Box(kPodium + ".btnnextgame01", 760, 550, 940, 620).Box(kPodium + ".btnnextgame01.bg", 760, 550, 940, 620, 4);
    m.Text(kPodium + ".btnnextgame01.txtnextgame");
    for (const char* screen : {"modulesettlement", "moudelobserveresult"})
        m.Box(screen, 100, 100, 860, 540);
    return m.Bytes();
}

class DlgGamePodiumTest : public testkit::MatchEndFixture {
protected:
    void SetUp() override
    {
        SetUpMatchEnd(PodiumMovie());
        podium = MatchDlg<DlgGamePodium>(IGM::DLG_GAME_PODIUM);
        ASSERT_NE(nullptr, podium);
        g_bStartGameOverTimerCount = true;
    }
    void TearDown() override
    {
        g_bStartGameOverTimerCount = false;
        MatchEndFixture::TearDown();
    }
    fplayer::character* PodiumClip(const std::string& path) { return Clip(kPodium + "." + path); }
    std::string Name(const char* podium, int place)
    {
        return Text(kPodium + "." + podium + ".Item0" + std::to_string(place) + ".txtname");
    }
    // A room member's row on the board of that team, with a fish model kept for it.
    Model* AddFishRow(uint32_t id, int team, const std::string& name)
    {
        const ScoreBoardMember& row = AddRow(id, team, 0, name);
        auto* model = new Model();
        Ground().AddFishModel(row.userId, model);
        return model;
    }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }

    DlgGamePodium* podium = nullptr;
};

// Team 1 won 5 to 3, seen from team 0: the losing sound, team 1's members in board order, no
// prompt. A tie keeps the names on the own team, and an observer's own team is 0.
TEST_F(DlgGamePodiumTest, TheWinningTeamStandsOnThePodium)
{
    const struct {
        const char* what;
        int32_t team0, team1;
        int heroTeam;
        bool observe;
        int sound;
        std::string first, second;
    } cases[] = {
        {"team 1 won, seen from team 0", 3, 5, 0, false, 72, "Bea", "Dan"},
        {"a tie keeps the own team", 4, 4, 1, false, 71, "Bea", "Dan"},
        {"an observer of a tie sees team 0", 4, 4, 1, true, 71, "Al", "Cy"},
    };
    game->SetGameModeID(7);
    AddFishRow(1, 0, "Al");
    AddFishRow(2, 1, "\x12" "Bea\x13");
    AddFishRow(3, 0, "Cy");
    AddFishRow(4, 1, "Dan");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ground().m_seatValues[0] = c.team0;
        Ground().m_seatValues[1] = c.team1;
        hero->m_team = c.heroTeam;
        if (c.observe)
            Observe();
        testkit::UiSoundTable::TakeQueued();
        podium->Show(true);
        EXPECT_EQ(std::vector<int>{c.sound}, testkit::UiSoundTable::TakeQueued());
        EXPECT_TRUE(PodiumClip("bgteam")->m_visible);
        EXPECT_FALSE(PodiumClip("bgfree")->m_visible);
        EXPECT_EQ(c.first, Name("bgteam", 1));
        EXPECT_EQ(c.second, Name("bgteam", 2));
        EXPECT_EQ("", Name("bgteam", 3));
        // The prompt comes once per screen: the first case, a loss, decides it.
        if (&c == &cases[0]) {
            for (int t = 0; t < 30; ++t)
                podium->Update(100);
            EXPECT_TRUE(podium->m_sharePromptDone);
            EXPECT_TRUE(Box()->GetQueue().empty()) << "no share prompt for the losing side";
        }
        podium->Show(false);
    }
}

// Two rows fill two of the three places; the first jumps 1,000 ms after the showing, the second
// when the first has landed, the empty third never.
TEST_F(DlgGamePodiumTest, ThePlacesJumpOneAfterAnother)
{
    Model* first = AddFishRow(22, 0, "Me");
    Model* second = AddFishRow(23, 0, "Other");
    podium->Show(true);
    EXPECT_EQ("Me", Name("bgfree", 1));
    EXPECT_EQ("Other", Name("bgfree", 2));
    EXPECT_EQ("", Name("bgfree", 3));
    const std::vector<DlgGamePodium::_st_order_data>& places = podium->m_freePlaces;
    for (Model* model : {first, second})
        model->SetFlags(model->GetFlags() & ~Model::MF_MAIN_ENDED);
    podium->UpdateAnim(999);
    podium->UpdateAnim(1);
    EXPECT_FALSE(places[0].jumpStarted) << "still waiting at 1,000 ms";
    podium->UpdateAnim(16);
    EXPECT_TRUE(places[0].jumpStarted);
    podium->UpdateAnim(16);
    EXPECT_FALSE(places[0].landed) << "in the air until its jump is over";
    EXPECT_FALSE(places[1].jumpStarted);
    first->SetFlags(first->GetFlags() | Model::MF_MAIN_ENDED);
    podium->UpdateAnim(16);
    EXPECT_TRUE(places[0].landed);
    EXPECT_TRUE(places[1].jumpStarted) << "the second jumps once the first landed";
    EXPECT_FALSE(places[2].jumpStarted) << "the third waits for the second";
    // Two idles after the landing, then the place is marked again and jumps on its own.
    podium->UpdateAnim(16);
    EXPECT_EQ(1, places[0].idleCount);
    podium->UpdateAnim(16);
    EXPECT_TRUE(places[0].again);
    EXPECT_EQ(0, places[0].idleCount);
    EXPECT_FALSE(places[0].landed);
    EXPECT_TRUE(places[0].jumpStarted);
}

// The count-down shows whole seconds left of the wait, "0" down to -999 ms, and is no longer
// written from -1,000 ms on.
TEST_F(DlgGamePodiumTest, TheCountDownStopsBelowMinus999)
{
    podium->Show(true);
    const struct {
        int since;
        std::string shown;
    } cases[] = {{0, "30"}, {29001, "0"}, {30999, "0"}};
    for (const auto& c : cases) {
        Ground().m_sinceGameOver = c.since;
        podium->Update(16);
        EXPECT_EQ(c.shown, Text(kPodium + ".bgtime.txttime")) << c.since;
    }
    RoradeVO::SetText(PodiumClip("bgtime.txttime"), "x", false);
    Ground().m_sinceGameOver = 31000;
    podium->Update(16);
    EXPECT_EQ("x", Text(kPodium + ".bgtime.txttime"));
}

// The local player first on a free-for-all board is asked 2,500 ms after the showing, once;
// answering 10 takes and shares the photo.
TEST_F(DlgGamePodiumTest, AWinnerIsAskedToShareOnce)
{
    AddFishRow(22, 0, "Me");
    AddFishRow(23, 0, "Other");
    podium->Show(true);
    podium->Update(2400);
    EXPECT_TRUE(Box()->GetQueue().empty());
    podium->Update(100);
    ASSERT_EQ(1u, Box()->GetQueue().size());
    EXPECT_EQ("ui871", Box()->GetQueue().back().text);
    EXPECT_TRUE(podium->m_sharePromptDone);
    podium->Update(3000);
    EXPECT_EQ(1u, Box()->GetQueue().size()) << "asked once";
    int answer = 10;
    Box()->GetQueue().back().callback->Execute(&answer);
    EXPECT_TRUE(Sent(9)) << "the share was logged";
}

// The in-match menus can outlive a match: at the next match's podium the places jump from the
// start and its winner is asked to share too.
TEST_F(DlgGamePodiumTest, TheNextMatchStartsItsOwnRound)
{
    Model* first = AddFishRow(22, 0, "Me");
    AddFishRow(23, 0, "Other");
    podium->Show(true);
    podium->Update(2500);
    ASSERT_EQ(1u, Box()->GetQueue().size());
    podium->Update(16);
    first->SetFlags(first->GetFlags() | Model::MF_MAIN_ENDED);
    podium->Update(16);
    ASSERT_TRUE(podium->m_freePlaces[0].landed);
    podium->Show(false);
    const size_t asked = Box()->GetQueue().size();
    podium->Show(true);
    const DlgGamePodium::_st_order_data& place = podium->m_freePlaces[0];
    EXPECT_FALSE(place.jumpStarted || place.landed || place.again || place.idleCount) << "the round starts again";
    podium->Update(2500);
    EXPECT_EQ(asked + 1, Box()->GetQueue().size()) << "this match's winner is asked too";
}

// Second on the board: no prompt, though the check is done.
TEST_F(DlgGamePodiumTest, NoPromptForALoser)
{
    AddFishRow(23, 0, "Other");
    AddFishRow(22, 0, "Me");
    podium->Show(true);
    podium->Update(2500);
    EXPECT_TRUE(podium->m_sharePromptDone);
    EXPECT_TRUE(Box()->GetQueue().empty());
}

// The next button leads to the settlement, or for an observer to the observer result.
TEST_F(DlgGamePodiumTest, NextLeadsToTheSettlementOrTheObserverResult)
{
    for (bool observer : {false, true}) {
        SCOPED_TRACE(observer ? "observer" : "player");
        for (unsigned slot : {IGM::DLG_GAME_RESULT, IGM::DLG_OBSERVER_RESULT})
            igm->GetDlg(slot)->Show(false);
        if (observer)
            Observe();
        podium->Show(true);
        podium->onClicked(nullptr, PodiumClip("btnnextgame01"), 0, RoradeVO::Cursor());
        EXPECT_FALSE(podium->IsShow());
        EXPECT_EQ(!observer, igm->GetDlg(IGM::DLG_GAME_RESULT)->IsShow());
        EXPECT_EQ(observer, igm->GetDlg(IGM::DLG_OBSERVER_RESULT)->IsShow());
    }
}

} // namespace dlg_game_podium_test
