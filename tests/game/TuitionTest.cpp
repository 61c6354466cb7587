// The tutorial manager and the script interpreter: starts, steps, the click block, the feature
// trigger, step ordering, triggers and completions, pages, jumps, the end of a script and its
// logs, the condition kinds and the actions.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/CCardLottoPrize.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/BagItems.h"
#include "support/CurrentUser.h"
#include "support/DropSingleton.h"
#include "support/TempDir.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Drives the tutorial manager and the script interpreter without a display, with singletons built
// afresh for each test. Most manager tests add script rows, start a tutorial by its id and step it
// with Update, then read the current step, the parser's state or the packets sent. The condition
// tests bypass the frames: they write the recorded input into the parser and call ParserCondition
// directly. Both ways share the parser, whose rows, done list and pending inputs persist between
// calls within a test, so the order of resets and starts matters.
int TuitionMenuState(int n);

namespace {
namespace test_Tuition {

class TuitionTest : public ::testing::Test {
protected:
    // The temporary folder is set and the cached config released before the singletons are made,
    // so a test starts on its own stored settings. The user is level 1, which the level triggers
    // and feature tutorials below count on.
    void SetUp() override
    {
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        DatabaseMgr::newInstance();
        game = new Game(nullptr, nullptr);
        testkit::SetCurUserLevel(*game, 1);
        session = CGameSession::newInstance();
        // The tap keeps just the opcode and the first four body bytes of a packet; a body shorter
        // than four bytes is recorded with the value 0. It captures the fixture, so the session
        // has to be dropped while the fixture still exists, as TearDown does.
        session->m_sendTap = [this](const INetPacket& p) {
            uint32_t first = 0;
            if (p.Size() >= 4)
                std::memcpy(&first, p.Data(), 4);
            sent.push_back({p.GetOpcode(), first});
        };
        parser = TuitionParser::instance();
        tuition = TuitionMgr::instance();
    }
    // Takes things down in the exact reverse of SetUp: manager, parser, session, game, database.
    // The portal flag, the local config and the document directory are global, so they are put
    // back by hand or they would reach the next test.
    void TearDown() override
    {
        testkit::DropSingleton<TuitionMgr>();
        testkit::DropSingleton<TuitionParser>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        testkit::DropSingleton<DatabaseMgr>();
        g_showReefGemPlus = false;
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }
    // Action logs (packet 9) sent so far.
    std::vector<uint32_t> Logs() const
    {
        std::vector<uint32_t> codes;
        for (const auto& [op, value] : sent)
            if (op == 9)
                codes.push_back(value);
        return codes;
    }
    // Advances the tutorial by count times ms: Frames(7, 16) is seven updates and 112 ms. Anything
    // that moves once per update depends on the count, not on the total time.
    void Frames(int count, int ms = 16)
    {
        for (int i = 0; i < count; ++i)
            tuition->Update(ms);
    }

    testkit::TempDir documents;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    TuitionParser* parser = nullptr;
    TuitionMgr* tuition = nullptr;
    // One pair per tapped packet: the opcode, then the first four bytes of the body. Tests clear
    // it when they want to judge only what follows.
    std::vector<std::pair<uint16_t, uint32_t>> sent;
};

TEST_F(TuitionTest, TheRegistryHoldsEveryTutorialByIdWithItsName)
{
    EXPECT_EQ(139u, tuition->m_mapTuition.size());
    // The ids have gaps, and looking up an unused one gives null, so a caller has to test the
    // result.
    EXPECT_EQ(nullptr, tuition->GetTuition(3));
    // The number in these two names is one above the id: 384 is named 385 and 401 is named 402.
    EXPECT_EQ("_tuition_385", tuition->GetTuition(384)->m_name);
    EXPECT_EQ("_tuition_402", tuition->GetTuition(401)->m_name);
    EXPECT_EQ("_tuition_stay_alive_level10", tuition->GetTuition(39)->m_name);
    EXPECT_EQ(12, tuition->GetTuition(39)->getTEId());
    EXPECT_EQ(15, tuition->GetTuition(9)->m_stepCount);
    EXPECT_EQ(50, tuition->GetTuition(5)->m_stepCount);
    // The TE id is a numbering of its own: 6 leads to tutorial 33, while 13 happens to lead to
    // tutorial 13.
    EXPECT_EQ(33, TuitionMgr::GetTuitionTypeByTEId(6));
    EXPECT_EQ(13, TuitionMgr::GetTuitionTypeByTEId(13));
}

TEST_F(TuitionTest, StartingTheCurrentTutorialAgainRestartsItAndADoneOneIsSkipped)
{
    // Begins at step 7 so that a restart can be told from a start that was ignored: only a restart
    // brings the step back to 0.
    testkit::StartTutorial(5, 7);
    tuition->StartTuition(5, false);
    EXPECT_EQ(0, tuition->GetCurTuitionStep()) << "restarted, not finished";
    // Tutorial 9 stored as done: an only-if-not-done start leaves 5 running.
    tuition->GetTuition(9)->saveConfig("10001", 1);
    // The second argument asks for a start only if the tutorial is not done. The flag saved for
    // user 10001 refuses it, and the refusal must not disturb the tutorial already running.
    tuition->StartTuition(9, true);
    EXPECT_EQ(5, tuition->GetCurTuitionType());
    char stored[8] = {};
    // The flag is kept as text under the user id followed by the tutorial's key. The assertion
    // stops the test if the key is absent, so the comparison reads a stored value.
    ASSERT_TRUE(LGM::GetLocalConfig("10001_tuition_pve", stored));
    EXPECT_STREQ("1", stored);
}

TEST_F(TuitionTest, AJumpPastTheEndFinishesOnTheNextFrame)
{
    testkit::StartTutorial(9);
    // Tutorial 9 has 15 steps, so 99 is held to 15, one past the last index, 14. The tutorial is
    // hidden at once but stays current until the next update finishes it and the type becomes -1.
    tuition->SetStep(99);
    EXPECT_EQ(15, tuition->GetCurTuitionStep());
    EXPECT_FALSE(tuition->IsShow());
    Frames(1);
    EXPECT_EQ(-1, tuition->GetCurTuitionType());
}

TEST_F(TuitionTest, ClicksWaitSevenHundredMillisecondsAfterAStepChange)
{
    tuition->StartTuition(9, false);
    // The bound is exact: 699 ms still blocks, and one more makes 700 and lets clicks through.
    // Next changes the step and so starts the wait again.
    tuition->Update(699);
    EXPECT_TRUE(tuition->IsClickForbidden());
    tuition->Update(1);
    EXPECT_FALSE(tuition->IsClickForbidden());
    tuition->Next();
    EXPECT_TRUE(tuition->IsClickForbiddenExceptSelectFish());
}

// A script step that waits for a fish choice blocks clicks only while its tutorial runs: however
// the tutorial ends, the menus take clicks and drags again.
TEST_F(TuitionTest, AFishChoiceStepBlocksClicksOnlyWhileItsTutorialRuns)
{
    const struct {
        const char* name;
        std::function<void()> end;
    } ways[] = {
        {"finished", [&] { tuition->Finish(false); }},
        {"reset", [&] { tuition->Reset(); }},
        {"another tutorial started", [&] { testkit::StartTutorial(9); }},
    };
    // Each way of ending gets a fresh fish-choice step, because the previous one has already ended
    // it.
    for (const auto& way : ways) {
        testkit::StartFishChoiceStep();
        Frames(1);
        ASSERT_TRUE(tuition->IsClickForbidden()) << way.name;
        // This query reports the block apart from the fish choice. As it is false while the
        // general one is true, the block seen here comes from the fish choice alone, and that is
        // what the ending has to lift.
        ASSERT_FALSE(tuition->IsClickForbiddenExceptSelectFish()) << way.name;
        way.end();
        EXPECT_FALSE(tuition->IsClickForbidden()) << way.name;
        testkit::StopTutorial();
    }
}

TEST_F(TuitionTest, FeatureTutorialsStartAtTheirLevelOnceTheEarlierOnesAreDone)
{
    tuition->SetFuncTeachTuition();
    // Only 801, 807 and 712 get a script step. Tutorial 712 has one so that its refusal to start
    // by itself, checked last, is not for want of a script.
    testkit::AddTutorialSteps({testkit::TutorialStep(8011, 0, 801), testkit::TutorialStep(8071, 0, 807),
                               testkit::TutorialStep(7121, 0, 712)});
    game->m_vecNewbieReward.resize(1);
    // Rows differ from a starting case in what should prevent the start. Tutorial 807 starts at
    // level 8 with 801 to 806 done; take 806 off the list and nothing starts. With 801 done at
    // level 1 no later tutorial steps in, so the result is -1.
    const struct {
        const char* what;
        int level;
        std::vector<int32_t> done;
        bool newbieList, portal;
        int started;
    } rows[] = {
        {"level 1 starts 801", 1, {}, true, false, 801},
        {"807 at level 8 after 801 to 806", 8, {801, 802, 803, 804, 805, 806}, true, false, 807},
        {"807 waits for 806", 8, {801, 802, 803, 804, 805}, true, false, -1},
        {"above the level limit", 21, {801, 802, 803, 804, 805, 806, 807, 808, 809}, true, false, -1},
        {"no newbie list yet", 1, {}, false, false, -1},
        {"a portal page is open", 1, {}, true, true, -1},
        {"done already", 1, {801}, true, false, -1},
    };
    for (const auto& r : rows) {
        // Stops the tutorial the previous row started; otherwise its type would still be current
        // and a row expecting -1 would read it.
        testkit::StopTutorial();
        testkit::SetCurUserLevel(*game, r.level);
        parser->m_doneTuitions = r.done;
        game->m_vecNewbieReward.resize(r.newbieList ? 1 : 0);
        g_showReefGemPlus = r.portal;
        tuition->Start();
        EXPECT_EQ(r.started, tuition->GetCurTuitionType()) << r.what;
    }
    EXPECT_EQ(0, tuition->GetTuition(712)->isCanTrigger()) << "712 never starts by itself";
}

TEST_F(TuitionTest, AForcedFinishStopsTheChainUntilTheRecordIsCleared)
{
    tuition->SetFuncTeachTuition();
    game->m_vecNewbieReward.resize(1);
    // Both scripts have a step and the newbie list is filled, so 801 could start at level 1 from
    // the outset. What holds it back after the forced finish is therefore the temporary record, as
    // the start after ClearTmpRecord confirms.
    testkit::AddTutorialSteps({testkit::TutorialStep(11, 0, 0), testkit::TutorialStep(8011, 0, 801)});
    testkit::StartTutorial(0);
    tuition->Finish(true);
    // A frame is run so that a chained start would have its chance to happen; then Start is called
    // directly, and it is refused as well.
    Frames(1);
    EXPECT_EQ(-1, tuition->GetCurTuitionType()) << "nothing chained";
    tuition->Start();
    EXPECT_EQ(-1, tuition->GetCurTuitionType());
    tuition->ClearTmpRecord();
    tuition->Start();
    EXPECT_EQ(801, tuition->GetCurTuitionType());
}

TEST_F(TuitionTest, ScriptedFeatureStepsLogTheirProgress)
{
    testkit::AddTutorialSteps({testkit::TutorialStep(1, 2, 708), testkit::TutorialStep(2, 3, 708),
                               testkit::TutorialStep(3, 0, 708)});
    tuition->StartTuition(708, false);
    ASSERT_NE(nullptr, tuition->GetCurTuition());
    EXPECT_EQ(3, tuition->GetCurTuition()->m_stepCount);
    // Eight frames are more than the three unconditional steps need. The logs fit (708 + 1) * 100
    // plus the position in the chain: 70901 to 70903 for the steps and 70904 for the end.
    Frames(8);
    const std::vector<uint32_t> logs = Logs();
    EXPECT_EQ((std::vector<uint32_t>{70901, 70902, 70903, 70904}), logs) << "each step, then the end";
    EXPECT_EQ(-1, tuition->GetCurTuitionType());
}

// ---- the interpreter ----

TEST_F(TuitionTest, TheDeepestChainGivesTheFirstStepAndCyclesEnd)
{
    // 5 -> 4 -> 0 and 3 -> 2 -> 1 -> 0: the longer chain starts; 7 <-> 8 never reach an end.
    Tuition cycleA = testkit::TutorialStep(7, 8, 50), cycleB = testkit::TutorialStep(8, 7, 50);
    // The second argument is the next step, 0 ending the chain. Step 9 belongs to script 51 and
    // must not count for script 50. Steps 7 and 8 point at each other, so the search has to stop
    // on them instead of following them forever.
    testkit::AddTutorialSteps({testkit::TutorialStep(1, 0, 50), testkit::TutorialStep(2, 1, 50),
                               testkit::TutorialStep(3, 2, 50), testkit::TutorialStep(4, 0, 50),
                               testkit::TutorialStep(5, 4, 50), cycleA, cycleB, testkit::TutorialStep(9, 0, 51)});
    parser->SetTuitionType(50);
    EXPECT_EQ(3, parser->FindFirstTuitionAndSumStep());
    EXPECT_EQ(3, parser->m_curStepId);
    // Equal depths: the later one wins.
    testkit::AddTutorialSteps({testkit::TutorialStep(6, 5, 50), testkit::TutorialStep(10, 6, 50)});
    // The new rows join the old ones, giving 10 -> 6 -> 5 -> 4 -> 0. That is four steps against
    // three for 3 -> 2 -> 1, so the first step moves from 3 to 10.
    parser->SetTuitionType(50);
    EXPECT_EQ(4, parser->FindFirstTuitionAndSumStep());
    EXPECT_EQ(10, parser->m_curStepId);
    parser->SetTuitionType(52);
    EXPECT_EQ(0, parser->FindFirstTuitionAndSumStep()) << "no rows, no steps";
}

TEST_F(TuitionTest, ATriggerDelayHoldsTheActionsAndAnyModeNeedsTwoConditions)
{
    Tuition delayed = testkit::TutorialStep(1, 0, 0);
    // Trigger kind 9 is a delay with its milliseconds in the second parameter. After one frame of
    // 16 ms the step counts as triggered while its actions still wait; seven more frames bring the
    // total to 128 ms, past the 100.
    delayed.m_triggerNum = 1;
    delayed.m_triggerType[0] = 9;
    delayed.m_triggerParam2[0] = 100;
    delayed.m_completeNum = 1;
    delayed.m_completeType[0] = 18; // the finished list lacks this script: holds
    testkit::AddTutorialSteps({delayed});
    testkit::StartTutorial(0);
    tuition->Update(16);
    Tuition* row = parser->m_curStep;
    ASSERT_NE(nullptr, row);
    EXPECT_TRUE(row->Triggered()) << "a lone delay triggers at once";
    EXPECT_FALSE(parser->m_actionsDone) << "the actions wait for the delay";
    Frames(7, 16);
    EXPECT_TRUE(parser->m_actionsDone);

    // Two triggers, one holding: any-mode with action 26 triggers, all-mode does not.
    for (bool anyMode : {true, false}) {
        // Kind 0 holds without input and kind 26 fails without a match, so exactly one of the two
        // triggers holds. The row's outcome then depends only on how they are combined.
        Tuition either = testkit::TutorialStep(1, 0, 2);
        either.m_triggerNum = 2;
        either.m_triggerType[0] = 0;
        either.m_triggerType[1] = 26; // no match: false
        either.m_completeNum = 1;
        either.m_completeType[0] = 18;
        // With 1 here the completion asks for a script that is on the done list. The list is
        // empty, so the step stays current and its trigger state can still be read two frames
        // later.
        either.m_completeParam1[0] = 1;
        if (anyMode) {
            either.m_actionNum = 1;
            // The combining mode is not a field of its own: an action of kind 26 in the row
            // switches its triggers from all to any.
            either.m_actionType[0] = 26;
        }
        testkit::AddTutorialSteps({either});
        testkit::StopTutorial();
        testkit::StartTutorial(2);
        Frames(2);
        ASSERT_NE(nullptr, parser->m_curStep);
        EXPECT_EQ(anyMode, parser->m_curStep->Triggered()) << anyMode;
    }
}

TEST_F(TuitionTest, PagesTakeAClickEachBeforeTheConditionIsTested)
{
    Tuition paged = testkit::TutorialStep(1, 0, 0);
    paged.m_tipType = 0;
    paged.m_tipPageNum = 3;
    paged.m_completeNum = 1;
    paged.m_completeType[0] = 12;
    paged.m_completeName[0] = "anybtn";
    testkit::AddTutorialSteps({paged});
    testkit::StartTutorial(0);
    // Merely a non-null value to stand for a clicked clip. It points at the script row, not at a
    // clip, so it may be used only where the condition does not look into the clip, as with
    // "anybtn".
    fplayer::character* somewhere = reinterpret_cast<fplayer::character*>(&paged);
    tuition->Update(16); // the step triggers
    for (int click = 1; click <= 2; ++click) {
        // A click is used up by the page it turns, so each page needs a new one. Clicks one and
        // two move the page to 1 and 2 of 3 and leave the condition untested; the third meets it,
        // and as the next step is 0 the script ends.
        parser->m_clickedCh = somewhere;
        tuition->Update(16);
        EXPECT_EQ(click, parser->m_tipPage);
        EXPECT_FALSE(parser->m_curStep && parser->m_curStep->Completed()) << "page " << click;
    }
    parser->m_clickedCh = somewhere;
    tuition->Update(16);
    EXPECT_EQ(-1, tuition->GetCurTuitionType()) << "the third click completes the last step";
}

TEST_F(TuitionTest, AGoToActionJumpsWhileTheTriggersDoNotHold)
{
    // Step 120 is also this step's regular successor, but a step whose trigger fails cannot
    // complete. At level 1 the level-50 trigger fails, so reaching 120 in one frame is the work of
    // the go-to action.
    Tuition waiting = testkit::TutorialStep(1, 120, 0);
    waiting.m_triggerNum = 1;
    waiting.m_triggerType[0] = 11; // level 50 or more: not met
    waiting.m_triggerParam1[0] = 1;
    waiting.m_triggerParam2[0] = 50;
    waiting.m_actionNum = 1;
    waiting.m_actionType[0] = 9;
    // Action parameters are text, so the target step id is given as a string.
    waiting.m_actionParam[0] = "120";
    Tuition target = testkit::TutorialStep(120, 0, 0);
    target.m_completeNum = 1;
    target.m_completeType[0] = 18;
    testkit::AddTutorialSteps({waiting, target});
    testkit::StartTutorial(0);
    // A single update is run because the target's own completion would hold: a further frame could
    // finish it and leave no current step to inspect.
    tuition->Update(16);
    EXPECT_EQ(120, parser->m_curStepId);
    ASSERT_NE(nullptr, parser->m_curStep);
    EXPECT_EQ(120u, parser->m_curStep->m_id);
}

TEST_F(TuitionTest, FinishedStepsAreLoggedOnlyOnceTheListIsLoadedAndOnlyForNewScripts)
{
    testkit::AddTutorialSteps({testkit::TutorialStep(305, 0, 0)});
    testkit::StartTutorial(0);
    Frames(3);
    EXPECT_TRUE(Logs().empty()) << "the list has not arrived";
    // An empty list still counts as loaded. That separates an account with nothing done, which
    // logs, from a list that has not arrived, which does not.
    parser->SetDoneTuitions({}, "10001");
    testkit::StartTutorial(0);
    Frames(3);
    // The log value is 2000 plus the step id: step 305 sends 2305.
    EXPECT_EQ(std::vector<uint32_t>{2305}, Logs());
    sent.clear();
    parser->SetDoneTuitions({0}, "10001");
    testkit::StartTutorial(0);
    Frames(3);
    EXPECT_TRUE(Logs().empty()) << "the script is done on the account";
}

TEST_F(TuitionTest, CountsBeyondTheSlotsAreHeldToFive)
{
    Tuition row = testkit::TutorialStep(1, 0, 0);
    row.m_triggerNum = 7;
    row.m_completeNum = -2;
    row.m_actionNum = 6;
    // The raw counts come from the row and may not fit its five slots. The accessors hold them to
    // 0 to 5, so 7 and 6 become 5 and -2 becomes 0; loops over the slots must use the accessors.
    EXPECT_EQ(5, row.TriggerCount());
    EXPECT_EQ(0, row.CompleteCount());
    EXPECT_EQ(5, row.ActionCount());
    // All five slots get the kind that holds without input. With no completion conditions left,
    // one frame then triggers and completes the step, and the next step 0 ends the script.
    for (int j = 0; j < 5; ++j)
        row.m_triggerType[j] = 0;
    testkit::AddTutorialSteps({row});
    testkit::StartTutorial(0);
    tuition->Update(16);
    EXPECT_EQ(-1, tuition->GetCurTuitionType()) << "the step runs on its five slots";
}

TEST_F(TuitionTest, EachConditionKindReadsItsInput)
{
    const std::string none;
    // Neighbouring rows show both sides of a condition. Kind 4 with level 3 holds for an eaten
    // level of 3 and not for 2; kind 7 asking for three items fails with two; kind 11 at the
    // user's level 1 holds for p1 1 and not for p1 0.
    const struct {
        int kind, p1, p2;
        std::function<void(TuitionParser&)> set;
        int holds;
    } rows[] = {
        {0, 0, 0, [](TuitionParser&) {}, 1},
        {3, 1, 0, [](TuitionParser& p) { p.m_unitAddedKind = 1; }, 1},
        {3, 0, 0, [](TuitionParser& p) { p.m_unitAddedKind = 1; }, 0},
        {4, 2, 9, [](TuitionParser& p) { p.m_eatenKind = 1; }, 1},
        {4, 0, 3, [](TuitionParser& p) { p.m_eatenKind = 0, p.m_eatenLevel = 3; }, 1},
        {4, 0, 3, [](TuitionParser& p) { p.m_eatenKind = 0, p.m_eatenLevel = 2; }, 0},
        {5, 2, 0, [](TuitionParser& p) { p.m_bumpedKind = 1; }, 1},
        {6, -1, 0, [](TuitionParser& p) { p.m_unitAddedKind = 9; }, 1},
        {6, 0, 7, [](TuitionParser& p) { p.m_unitAddedKind = 9; }, 1},
        {7, 4, 0, [](TuitionParser& p) { p.m_gotItemType = 4; }, 1},
        {7, 4, 3, [](TuitionParser& p) { p.m_gotItemNum = 2; }, 0},
        {8, -1, 0, [](TuitionParser& p) { p.m_itemHitType = 0; }, 1},
        {8, 3, 2, [](TuitionParser& p) { p.m_itemHitNum = 2; }, 1},
        {9, 0, 0, [](TuitionParser&) {}, 0},
        {11, 1, 1, [](TuitionParser&) {}, 1},
        {11, 0, 1, [](TuitionParser&) {}, 0},
        {17, 0, 0, [](TuitionParser& p) { p.m_selectedFish = reinterpret_cast<GameUnit*>(&p); }, 1},
        {18, 0, -1, [](TuitionParser&) {}, 1},
        {18, 1, 801, [](TuitionParser& p) { p.m_doneTuitions = {801}; }, 1},
        {22, -1, 0, [](TuitionParser& p) { p.m_usedItemType = 5; }, 1},
        {29, 0, 44, [](TuitionParser& p) { p.m_shopArticleId = 44; }, 1},
        {30, 1, 3, [](TuitionParser& p) { p.m_shopTab = 3; }, 1},
        {30, 0, 3, [](TuitionParser& p) { p.m_shopTab = 3; }, 0},
        {32, 1, 0, [](TuitionParser& p) { p.m_attrEnhanced = true; }, 1},
        {34, 5, -1, [](TuitionParser& p) { p.m_enhancedAttr = 2; }, 1},
        {35, 0, 2, [](TuitionParser& p) { p.m_selectedAttr = 2; }, 1},
        {36, 0, 0, [](TuitionParser&) {}, 0},
        {40, 0, 0, [](TuitionParser&) {}, 0},
    };
    for (const auto& r : rows) {
        // The recorded inputs, the done list and the script type are cleared before the row sets
        // its own input. In the other order the reset would wipe that input, and without it an
        // earlier row could satisfy a later one.
        parser->ResetDataValue();
        parser->m_doneTuitions.clear();
        parser->m_tuitionType = 0;
        r.set(*parser);
        EXPECT_EQ(r.holds, parser->ParserCondition(r.kind, r.p1, r.p2, 0, none, 0, true))
            << "kind " << r.kind << " " << r.p1 << " " << r.p2;
    }
    EXPECT_EQ(nullptr, parser->m_selectedFish) << "a chosen fish is used up";
    // Any pending click counts for "anybtn", and is used up.
    parser->m_clickedCh = reinterpret_cast<fplayer::character*>(parser);
    EXPECT_EQ(1, parser->ParserCondition(12, 0, 0, 0, "anybtn", 0, false));
    EXPECT_EQ(nullptr, parser->m_clickedCh);
    // The same call now gives 0: evaluating the condition consumes the click, so one click cannot
    // satisfy two conditions tested in turn.
    EXPECT_EQ(0, parser->ParserCondition(12, 0, 0, 0, "anybtn", 0, false));
}

TEST_F(TuitionTest, EatenCreaturesCountOnEveryEvaluationWithoutACreatureId)
{
    // With p1 0 the evaluation itself does the counting, and p2 is the target: calls one and two
    // give 0, the third gives 1. The count lives in the parser between calls, so an extra
    // evaluation would bring the condition forward.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(n == 3 ? 1 : 0, parser->ParserCondition(25, 0, 3, 0, "", 0, true)) << n;
    parser->ResetDataValue();
    // A request for creature 9 fails and leaves the recorded 8 in place, so the next request for 8
    // can still match; the match then clears the id to 0.
    parser->m_eatenCreatureId = 8;
    EXPECT_EQ(0, parser->ParserCondition(25, 9, 1, 0, "", 0, true)) << "another creature";
    EXPECT_EQ(1, parser->ParserCondition(25, 8, 1, 0, "", 0, true));
    EXPECT_EQ(0, parser->m_eatenCreatureId);
}

TEST_F(TuitionTest, OwnedItemsAreFoundByTheirShopTab)
{
    // p1 asks whether such an item is owned (1) or not (0); p2 is the tab, -1 any item. An item
    // without a table row sells on no tab (0).
    const struct {
        bool owns;
        int p1, p2, holds;
    } rows[] = {
        {false, 0, -1, 1}, {false, 1, -1, 0}, {true, 1, -1, 1}, {true, 0, -1, 0},
        {true, 1, 0, 1},   {true, 1, 3, 0},   {true, 0, 3, 1},
    };
    for (const auto& r : rows) {
        // The rows share one game, so an item from an earlier row would otherwise still be owned.
        // The item used has no table row and counts as tab 0: asking for tab 3 finds nothing, so
        // p1 1 fails and p1 0 holds.
        testkit::EmptyBag(*game);
        if (r.owns)
            testkit::FillBag(*game, {{990001, 1}});
        EXPECT_EQ(r.holds, parser->ParserCondition(20, r.p1, r.p2, 0, "", 0, true))
            << "owns " << r.owns << " p1 " << r.p1 << " p2 " << r.p2;
    }
    testkit::EmptyBag(*game);
}

TEST_F(TuitionTest, TheTimeConditionCountsFromTheMatchsBeginning)
{
    ObjectServer::instance()->ClearAllObjects();
    PlayGround* match = ObjectServer::instance()->GetPlayGround();
    ASSERT_NE(match, nullptr);
    // Puts the beginning 5,000 ms back: more than the 4,000 asked for first and far less than
    // 60,000. The wide margins keep the result steady while the real clock runs on during the
    // test.
    match->m_timeBegun = int64_t(MatchClockNow()) - 5000;
    EXPECT_EQ(1, parser->ParserCondition(27, 0, 4000, 0, "", 0, true));
    EXPECT_EQ(0, parser->ParserCondition(27, 0, 60000, 0, "", 0, true));
    // The object server was made by this test and is not among the singletons TearDown drops.
    testkit::DropSingleton<ObjectServer>();
}

// The tip of position mode 1 stands at the living fish of the highest level (players and
// creatures, not the focus hero, not items), the nearest of that level on the ground plane.
TEST_F(TuitionTest, TheTipsCreatureAnchorIsTheNearestFishOfTheHighestLevel)
{
    ObjectServer::instance()->ClearAllObjects();
    PlayGround* match = ObjectServer::instance()->GetPlayGround();
    ASSERT_NE(match, nullptr);
    ObjectMgr* objects = ObjectMgr::newInstance();
    // Registers a unit with both the object manager and the match's list. The id's number is the
    // list size plus 10, so it is unique as long as units are only added while the scene is built.
    const auto add = [&](uint32_t kind, bool ai, int level, float x, float y, float z) {
        GameUnit* unit = kind == KIND_PLAYER ? new Player(KIND_PLAYER) : new GameUnit(int(kind));
        unit->SetGUID(MakeGuid(kind, uint32_t(match->m_unitList.size() + 10)));
        unit->SetPosition({x, y, z});
        unit->m_level = level;
        unit->m_isAI = ai;
        unit->m_pModel = new Model();
        objects->AddUnit(unit);
        match->m_unitList.push_back(unit);
        return unit;
    };
    // At level 30 the focus hero outranks the others, so it would be the answer if it were not
    // left out.
    GameUnit* focus = add(KIND_PLAYER, false, 30, 0, 0, 0);
    objects->SetFocusUnit(focus);
    ASSERT_EQ(objects->GetFocusHero(), focus);
    add(KIND_NPC, false, 12, 1, 0, 0);                 // an item fish
    add(KIND_NPC, true, 9, 1, 0, 0)->m_bDead = true;   // dead
    add(KIND_NPC, true, 9, 1, 0, 1)->m_bFakeDeathCinematic = true;
    // Level is compared before distance: this one is 1 away on the ground, yet loses to the level
    // 6 fish that are farther off.
    add(KIND_NPC, true, 3, 0, 0, 1);                   // nearer, but of a lower level
    add(KIND_PLAYER, false, 6, 50, 0, 0);
    // On the ground plane it is 5 away and the next one 8. With the height counted it would be
    // about 11.2 against 8.1, and the other would win.
    GameUnit* nearest = add(KIND_NPC, true, 6, 0, 10, 5);  // far above: the height does not count
    add(KIND_NPC, true, 6, 0, -1, 8);
    EXPECT_EQ(TuitionParser::GetHighestLevelFish(), nearest);

    for (GameUnit* unit : match->m_unitList)
        if (unit != focus)
            unit->m_bDead = true;
    EXPECT_EQ(TuitionParser::GetHighestLevelFish(), nullptr) << "only the focus hero lives";
    // The match lets go of its unit pointers before the registries are dropped.
    match->m_unitList.clear();
    testkit::DropActorRegistries();
}

TEST_F(TuitionTest, TheCardPrizeConditionWaitsForTheLotteryAndItsClosedWindow)
{
    EXPECT_EQ(0, parser->ParserCondition(39, 0, 0, 0, "", 0, true)) << "no lottery screen";
    LGM* lgm = LGM::newInstance();
    auto* lottery = new DlgLottery(lgm, "lottery");
    // The condition finds the lottery through the lobby manager, so the dialog has to be
    // registered there before the next check.
    lgm->SetDlg(LGM::DLG_LOTTERY, lottery);
    EXPECT_EQ(1, parser->ParserCondition(39, 0, 0, 0, "", 0, true)) << "no prize window";
    {
        CCardLottoPrize window(lgm, "prize", nullptr);
        lottery->m_pCardLottoPrize = &window;
        EXPECT_EQ(1, parser->ParserCondition(39, 0, 0, 0, "", 0, true)) << "a window out of sight";
        // The window lives on the stack of this block, so the dialog's pointer to it must be
        // cleared before the block ends and destroys it.
        lottery->m_pCardLottoPrize = nullptr;
    }
    testkit::DropSingleton<LGM>();
}

TEST_F(TuitionTest, AnArrowAtTheScreensEdgePointsOutwardWithItsOffsetTurned)
{
    const struct {
        float angle;
        int direction;
        float x, y;
    } rows[] = {{0, 3, 4, 6}, {90, 1, 4, 6}, {180, 2, 4, -6}, {270, 0, -4, 6}, {45, 3, 4, 6}};
    for (const auto& r : rows) {
        // The offset is passed by reference and changed in place, so each row needs a fresh one.
        // At 180 degrees (4, 6) becomes (4, -6), at 270 it becomes (-4, 6); 45 degrees is treated
        // like 0.
        eng::core::vector2d<float> offset(4, 6);
        EXPECT_EQ(r.direction, ArrowDirectionForEdge(r.angle, offset)) << r.angle;
        EXPECT_EQ(offset, eng::core::vector2d<float>(r.x, r.y)) << r.angle;
    }
}

TEST_F(TuitionTest, ListCellTargetsWithoutTheirScreensHaveNoCell)
{
    // Being a list target and having a cell are separate questions: these targets are recognised
    // by number alone, while the cell lookup gives null when their screen is absent. Target 9 lies
    // between them but is not a list target.
    for (uint32_t target : {5u, 6u, 7u, 8u, 10u}) {
        EXPECT_TRUE(TuitionParser::IsListCellTarget(target)) << target;
        EXPECT_EQ(nullptr, TuitionParser::GetListCell(target, 1)) << target;
    }
    EXPECT_FALSE(TuitionParser::IsListCellTarget(9));
}

TEST_F(TuitionTest, CharacterNamesNeedAManagerPrefix)
{
    // Three ways to fail, each giving null: a prefix with no clip name after it, a prefix that
    // names no manager, and a proper name whose manager does not exist yet.
    EXPECT_EQ(nullptr, parser->GetSwfByName("LGM"));
    EXPECT_EQ(nullptr, parser->GetSwfByName("XYZ.button"));
    EXPECT_EQ(nullptr, parser->GetSwfByName("LGM.button")) << "no lobby";
}

TEST_F(TuitionTest, TheMenuStateOfAStepIsItsNumberModuloThree)
{
    // In C++ -4 % 3 is -1, so a negative number needs handling of its own and gives 0; 5 gives 2
    // and 3 wraps to 0.
    EXPECT_EQ(0, TuitionMenuState(-4));
    EXPECT_EQ(2, TuitionMenuState(5));
    EXPECT_EQ(0, TuitionMenuState(3));
}

} // namespace test_Tuition
} // namespace
