// The solo teaching tutorial on a running teaching match: the coin scores, the well-done timing,
// the five throws, eating by level, its step logs and its end, forced or reached.
#include "Game/menu/TuitionSoloTeach.h"

#include "Game/game/NewbieTasks.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchTutorialFixture.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace solo_teach_test {

std::string TeachingHudMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 640);
    m.Box("dlgHud.animewelldone", 400, 200, 560, 260, 3);
    m.Box("dlgHud.bground", 400, 20, 560, 60);
    m.Text("dlgHud.bground.txtround", 410, 30);
    return m.Bytes();
}

class TuitionSoloTeachTest : public testkit::MatchTutorialFixture {
protected:
    void SetUp() override
    {
        StartTutorialMatch(TeachingHudMovie());
        game->SetGameModeID(9);
        hero->m_userId = 22u;
        hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
        ASSERT_NE(nullptr, hud);
    }
    void TearDown() override
    {
        g_mapTaskFinish.clear();
        MatchTutorialFixture::TearDown();
    }
    TuitionSoloTeach* Start(int step)
    {
        auto* solo = dynamic_cast<TuitionSoloTeach*>(testkit::StartTutorial(TuitionSoloTeach::kId, step));
        EXPECT_NE(nullptr, solo);
        return solo;
    }
    void Score(int score)
    {
        Ground().m_scoreBoard.clear();
        ScoreBoardMember me;
        me.userId = 22u;
        me.score = score;
        Ground().m_scoreBoard.push_back(me);
    }
    std::vector<uint32_t> ActionLogs() const
    {
        std::vector<uint32_t> codes;
        for (const std::string& body : SentBodies(9)) {
            uint32_t code = 0;
            if (body.size() >= 4)
                std::memcpy(&code, body.data(), 4);
            codes.push_back(code);
        }
        return codes;
    }
    DlgHUD* hud = nullptr;
};

// A score that jumps from 3 to 20 in one frame moves on to the coin bubble first and to the
// well-done step in the next frame.
TEST_F(TuitionSoloTeachTest, AScoreJumpAtTheMoveStepPassesTheCoinStepFirst)
{
    Score(3);
    Start(12);
    Frame();
    EXPECT_EQ(12, Step());
    Score(20);
    Frame();
    EXPECT_EQ(13, Step());
    Frame();
    EXPECT_EQ(14, Step());
}

// At step 27 the well-done mark shows once 200 ms have passed and the tutorial jumps to step 48
// at 3,000 ms; a long frame counts as 300 ms only.
TEST_F(TuitionSoloTeachTest, TheWellDoneMarkComesAt200MsAndTheJumpAt3000)
{
    Start(27);
    fplayer::character* mark = Clip("dlgHud.animewelldone");
    mark->m_visible = false;
    int elapsed = 0;
    while (!mark->m_visible && elapsed < 1000) {
        Frame(50);
        elapsed += 50;
    }
    EXPECT_EQ(200, elapsed) << "the mark";
    while (Step() == 27 && elapsed < 5000) {
        Frame(50);
        elapsed += 50;
    }
    EXPECT_EQ(3000, elapsed);
    EXPECT_EQ(48, Step()) << "steps 28 to 47 skipped";

    TuitionMgr::s_instance->SetStep(33);
    int frames = 0;
    while (Step() == 33 && frames < 50) {
        Frame(1000);
        ++frames;
    }
    EXPECT_EQ(10, frames) << "ten frames of 1,000 ms count 300 ms each";
}

// Five throws count 1 to 5 of 5 on the HUD; each but the last waits for the next item (step 31);
// the fifth leads on to step 33. The first throw's bubble goes after about five seconds.
TEST_F(TuitionSoloTeachTest, FiveThrowsCountOnTheHudAndLeadOn)
{
    TuitionSoloTeach* solo = Start(30);
    Frame();
    for (int throwNo = 1; throwNo <= 5; ++throwNo) {
        TuitionMgr::s_instance->SetStep(32);
        Frame();
        solo->addThrewItemCount();
        EXPECT_EQ(std::to_string(throwNo) + "/5", Text("dlgHud.bground.txtround"));
        EXPECT_EQ(throwNo < 5 ? 31 : 33, Step()) << throwNo;
        if (throwNo == 1) {
            EXPECT_EQ(1, solo->m_stepTimer) << "the bubble's timer runs";
            Frame();
            for (int ms = 16; ms <= 5000; ms += 100)
                Frame(100);
            EXPECT_EQ(0, solo->m_stepTimer) << "the bubble went";
        }
    }
    EXPECT_FALSE(Visible("dlgHud.bground"));
}

// A level-1 fish that has eaten fewer than three fish at step 40 goes back to step 38; grown to
// level 2 it returns to 40.
TEST_F(TuitionSoloTeachTest, ALevelOneFishGoesBackToTheEatStep)
{
    hero->m_level = 1;
    Start(40);
    Frame();
    EXPECT_EQ(38, Step());
    Frame();
    EXPECT_EQ(38, Step());
    hero->m_level = 2;
    Frame();
    EXPECT_EQ(40, Step());
    Frame();
    EXPECT_EQ(40, Step());
}

// Each step shown sends its log (5100 + step) until the user's log record exists; the last step
// writes the record, ends the match and marks newcomer task 609.
TEST_F(TuitionSoloTeachTest, StepLogsStopOnceTheLastStepWasReached)
{
    Start(12);
    Frame();
    EXPECT_EQ(std::vector<uint32_t>({5112}), ActionLogs());
    Start(48);
    for (int i = 0; i < 40; ++i)
        Frame(100);
    EXPECT_EQ(std::vector<uint32_t>({5112, 5148, 5149}), ActionLogs());
    EXPECT_EQ("1", Setting("22_solo_teach_log"));
    EXPECT_EQ(-1, TuitionMgr::s_instance->GetCurTuitionType()) << "finished";
    EXPECT_EQ("1", Setting("22_tuition_soloteach"));
    EXPECT_EQ(1u, SentBodies(2436).size()) << "the match is finished by the tutorial";
    EXPECT_TRUE(g_mapTaskFinish[609]);

    sent.clear();
    Start(12);
    Frame();
    TuitionMgr::s_instance->SetStep(13);
    Frame();
    EXPECT_TRUE(ActionLogs().empty()) << "completed once: no more logs";
}

// Game over in the middle of the tutorial finishes it as forced; its done flag is stored.
TEST_F(TuitionSoloTeachTest, GameOverFinishesTheTutorialAsForced)
{
    Start(20);
    Frame();
    Ground().m_gameOver = true;
    Frame();
    EXPECT_EQ(-1, TuitionMgr::s_instance->GetCurTuitionType());
    EXPECT_TRUE(TuitionMgr::s_instance->m_bForceFinished);
    EXPECT_EQ("1", Setting("22_tuition_soloteach"));
    EXPECT_TRUE(SentBodies(2436).empty()) << "the server ended the match itself";
}

} // namespace solo_teach_test
