// The solo teaching tutorial on a running teaching match: the coin scores, the well-done timing,
// the five throws, eating by level, its step logs and its end, forced or reached.
#include "Game/menu/TuitionSoloTeach.h"

#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchTutorialFixture.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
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
        Game::SetClock(nullptr);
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

// The teaching match as the player and the server play it: what happens while the tutorial
// waits at a step. The match clock runs with the frames.
class ScriptedTeachingMatch {
public:
    using Act = std::function<void()>;
    ScriptedTeachingMatch(std::map<int, Act> acts) : m_acts(std::move(acts))
    {
        Game::SetClock([this] { return m_now; });
    }
    // One frame of `ms`: the tutorial runs, then the world acts on the step it has shown.
    void Frame(int ms)
    {
        m_now += uint32_t(ms);
        TuitionMgr::s_instance->Update(ms);
        Note();
        BaseTuition* shown = TuitionMgr::s_instance->GetCurTuition();
        if (auto act = m_acts.find(m_step); act != m_acts.end() && shown && !shown->m_bStepChanged)
            act->second();
        Note();
    }
    // The match time at which the tutorial first stood at `step` after a frame.
    uint32_t ReachedAt(int step) const { return m_reached.count(step) ? m_reached.at(step) : 0; }

private:
    void Note()
    {
        const int step = TuitionMgr::s_instance->GetCurTuitionStep();
        if (step != m_step && !m_reached.count(step))
            m_reached[step] = m_now;
        m_step = step;
    }

    std::map<int, Act> m_acts;
    int m_step = -1;
    std::map<int, uint32_t> m_reached;
    uint32_t m_now = 1000;
};

// From the match HUD to the end: the count-down, the swim, the coins, the speed-up, the item
// lesson and the big coins lead through the steps (well-done, speeding and end timers on the
// match clock); the last step stores the done flag, finishes the match, completes newcomer task
// 609 and records the tutorial for an account that has done only the guide.
TEST_F(TuitionSoloTeachTest, TheScriptedTeachingMatchRunsTheTutorialToItsEnd)
{
    const int full = _fishEnergyMax[GameUnit::TuningLevel(hero->GetLevel())];
    hero->m_energy = float(full);
    self->m_level = 1;
    TuitionParser::instance()->SetDoneTuitions({15}, session->m_client.GetCurUser().m_userId);
    ScriptedTeachingMatch match({
        {5, [this] { hud->Show(true); }},
        // The count-down ends and the player swims off: the joystick step finds the hero moving.
        {7, [this] {
             hud->TimerCountDownFinish();
             hero->GetStateManager()->SetState(POSTURE_STATE_RUN, 0);
             hero->GetStateManager()->Update(0);
         }},
        {12, [this] { Score(4); }},
        {13, [this] { Score(16); }},
        {17, [this, full] { hero->m_energy = float(full) - 1; }},
        {23, [this] { hero->HandleTriggerGameItemEffect(11, true); }},
        {26, [this] { Score(156); }},
    });
    Start(5);
    for (int frame = 0; frame < 2000 && TuitionMgr::s_instance->IsCurTuitionType(TuitionSoloTeach::kId); ++frame)
        match.Frame(50);

    EXPECT_EQ(std::vector<uint32_t>({5105, 5106, 5107, 5108, 5110, 5111, 5112, 5113, 5114, 5115, 5117, 5118, 5119,
                                     5120, 5121, 5122, 5123, 5124, 5125, 5126, 5127, 5148, 5149}),
              ActionLogs());
    const struct {
        int step, next, ms;
    } waits[] = {{14, 15, 3000}, {19, 20, 4000}, {20, 21, 3000}, {27, 48, 3000}, {48, 49, 3000}};
    for (const auto& wait : waits) {
        const uint32_t from = match.ReachedAt(wait.step), to = match.ReachedAt(wait.next);
        EXPECT_TRUE(from && to) << wait.step;
        // The step's first frame starts the timer; the move may take the frame that passes the bound.
        EXPECT_GE(int(to - from), wait.ms) << wait.step;
        EXPECT_LE(int(to - from), wait.ms + 100) << wait.step;
    }
    EXPECT_EQ(-1, TuitionMgr::s_instance->GetCurTuitionType()) << "finished at step "
                                                                << TuitionMgr::s_instance->GetCurTuitionStep();
    EXPECT_FALSE(TuitionMgr::s_instance->m_bForceFinished);
    EXPECT_EQ("1", Setting("22_tuition_soloteach"));
    EXPECT_EQ("1", Setting("22_solo_teach_log"));
    EXPECT_TRUE(g_mapTaskFinish[609]);
    const auto i32s = [](const std::string& body) {
        std::vector<int32_t> values(body.size() / 4);
        std::memcpy(values.data(), body.data(), values.size() * 4);
        return values;
    };
    ASSERT_EQ(1u, SentBodies(103).size()) << "newcomer task";
    EXPECT_EQ(std::vector<int32_t>({609}), i32s(SentBodies(103)[0]));
    ASSERT_EQ(1u, SentBodies(2436).size()) << "the match finished";
    EXPECT_EQ(std::vector<int32_t>({1}), i32s(SentBodies(2436)[0]));
    ASSERT_EQ(1u, SentBodies(163).size()) << "the tutorial recorded";
    EXPECT_EQ(std::vector<int32_t>({0, 5}), i32s(SentBodies(163)[0]));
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
