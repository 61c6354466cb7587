// The match tutorials on a running match: tutorial 9's single pause request, the mode start steps
// of tutorial 6 from the mode page, tutorial 7 without an enemy egg, and tutorial 4's end.
#include "Game/menu/TuitionsMatch.h"

#include "Game/menu/TuitionMgr.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchTutorialFixture.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <string>

namespace match_tuition_test {

std::string HudMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 640);
    return m.Bytes();
}

class TuitionsMatchTest : public testkit::MatchTutorialFixture {
protected:
    void SetUp() override { StartTutorialMatch(HudMovie()); }
    int Type() const { return TuitionMgr::s_instance->GetCurTuitionType(); }
};

// Step 5 asks the server for a pause once, however many frames the answer takes; once the server
// reports the pause the step's drawing goes on and nothing more is asked.
TEST_F(TuitionsMatchTest, ThePveTutorialAsksForItsPauseOnce)
{
    game->SetGameModeID(2);
    testkit::StartTutorial(9, 5);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(1u, SentBodies(2419).size());
    Ground().m_pauseWithSafeRing = true;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(1u, SentBodies(2419).size());
    EXPECT_EQ(5, Step());
}

// From the mode page tutorial 6 opens with its start question (step 3): next leads through 4 to
// 6; the second answer (two steps on) reaches 5, which stores the done flag.
TEST_F(TuitionsMatchTest, TheFreeForAllStartQuestionLeadsIntoTheModeWithOrWithoutTheTutorial)
{
    testkit::StartTutorial(6, 3);
    Frame();
    EXPECT_EQ(3, Step());
    TuitionMgr::s_instance->Next();
    EXPECT_EQ(4, Step());
    Frame();
    EXPECT_EQ(6, Step());
    Frame();
    EXPECT_EQ(6, Type()) << "the mode is entered with the tutorial";
    EXPECT_EQ("<missing>", Setting("22_tuition_ffa"));

    testkit::StartTutorial(6, 3);
    Frame();
    TuitionMgr::s_instance->SetStep(5);
    Frame();
    EXPECT_EQ("1", Setting("22_tuition_ffa")) << "declined: done";
    Frame();
    EXPECT_EQ(-1, Type());
}

// Step 9 points at the enemy egg; with none to be seen it goes on to step 10 at once.
TEST_F(TuitionsMatchTest, TheEggTutorialSkipsTheEnemyEggWhenThereIsNone)
{
    testkit::StartTutorial(7, 9);
    Frame();
    EXPECT_EQ(10, Step());
}

// Step 17 waits just over 3,000 ms; step 18 finishes the tutorial and ends the match once.
TEST_F(TuitionsMatchTest, TheNewPveTutorialEndsTheMatchAfterThreeSeconds)
{
    testkit::StartTutorial(4, 17);
    int elapsed = 0;
    while (Step() == 17 && elapsed < 5000) {
        Frame(100);
        elapsed += 100;
    }
    EXPECT_EQ(3100, elapsed);
    Frame();
    EXPECT_EQ(1u, SentBodies(2436).size());
    EXPECT_EQ("1", Setting("22_tuition_newpve"));
    Frame();
    EXPECT_EQ(-1, Type());
    EXPECT_EQ(1u, SentBodies(2436).size());
}

} // namespace match_tuition_test
