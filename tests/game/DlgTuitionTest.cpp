// The teaching overlay on a movie of its own clips: edge arrows, the hand's arrow fallback, tip
// bubble placement, the speaker bubble's continue marker, its buttons and the throw counter.
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/TuitionMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ClipTreeMovie.h"
#include "support/CurrentUser.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_DlgTuition {

// Builds the overlay's clip tree by dotted path, parents before their children. The optional
// number after a box's four edges is its frame count, which limits the frames the tests can
// expect.
std::string TuitionOverlayMovie()
{
    testkit::ClipTreeMovie m("CGM");
    const std::string t = "modeltuition.";
    m.Box("modeltuition", 0, 0, 960, 640);
    m.Box(t + "bgarrowgroup", 0, 0, 40, 40);
    for (const char* arrow : {"animleft", "animright", "animup", "animbottom"})
        m.Box(t + "bgarrowgroup." + arrow, 0, 0, 40, 40);
    m.Box(t + "animhand02", 0, 0, 100, 100, 2);
    m.Box(t + "animfingerclick01", 0, 0, 60, 60, 2);
    m.Box(t + "bgheadtip01", 20, 440, 620, 620, 2);
    for (const char* side : {"zuobian", "youbian"}) {
        const std::string s = t + "bgheadtip01." + side;
        m.Box(s, 20, 440, 620, 620);
        m.Text(s + ".text01", 40, 450).Text(s + ".text02", 40, 490);
        // With three frames the portrait's last frame is 2, which the continue marker test looks
        // for with speaker 5.
        m.Box(s + ".bgfish", 20, 440, 120, 540, 3).Box(s + ".anim", 580, 580, 610, 610);
    }
    m.Box(t + "buttongroup", 700, 560, 940, 620);
    m.Box(t + "buttongroup.btn01", 700, 560, 810, 620, 3).Box(t + "buttongroup.btn02", 830, 560, 940, 620, 3);
    m.Box(t + "btn", 0, 0, 960, 640);
    m.Box(t + "displaycallback", 0, 0, 960, 640);
    return m.Bytes();
}

// Gives the tests a fresh Game, CGM and teaching overlay on the generated movie. The tutorial
// state lives in the TuitionMgr singleton, outside the fixture's members, so TearDown has to drop
// it as well.
class DlgTuitionTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The throw counter test expects to count from 1, so stored settings must not carry over
        // from an earlier test: the directory is a temporary one and the local config is released.
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        // The movie has to be mounted before CGM initialises, because the overlay and its clips
        // are taken from it.
        Mount({{"ui/CGM.swf", TuitionOverlayMovie()}});
        game = new Game(nullptr, nullptr);
        testkit::SetCurUserLevel(*game, 20);
        cgm = CGM::newInstance();
        cgm->Init(0);
        overlay = dynamic_cast<DlgTuition*>(cgm->GetDlg(CGM::DLG_TUITION));
        ASSERT_NE(nullptr, overlay);
    }
    // GoogleTest runs this even when the assertion in SetUp fails, so it has to cope with a
    // half-built fixture; deleting a null game does nothing. DropSingleton also meets singletons
    // that a test has already dropped or never made. The overlay was fetched from CGM and is not
    // deleted here.
    void TearDown() override
    {
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<TuitionMgr>();
        testkit::DropSingleton<TuitionParser>();
        delete game;
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path)
    {
        return cgm->GetMovie()->Find(("CGM.modeltuition." + path).c_str());
    }
    // Reads the clip's own flag and not its parents', and a path without a clip counts as hidden.
    bool Visible(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    // The arrow shown, -1 for none.
    int ShownArrow()
    {
        // The group comes first because an arrow's own flag may still be set while its hidden
        // group keeps it off the screen.
        if (!Visible("bgarrowgroup"))
            return -1;
        // The order matches the direction numbers of GetArrowDirectAndPos: 0 left, 1 right, 2 up,
        // 3 bottom.
        const char* arrows[] = {"animleft", "animright", "animup", "animbottom"};
        for (int i = 0; i < 4; ++i)
            if (Visible(std::string("bgarrowgroup.") + arrows[i]))
                return i;
        return -1;
    }

    testkit::TempDir documents;
    Game* game = nullptr;
    CGM* cgm = nullptr;
    DlgTuition* overlay = nullptr;
};

TEST_F(DlgTuitionTest, ArrowsTurnAwayFromTheScreensEdges)
{
    // Beside an edge the arrow stands 40 further in: y 40 gives 80 and x 920 gives 880. The second
    // point lies 39 above the bottom of the 640-high page and is expected at y 600. In the middle
    // the bottom arrow is used, 40 above the target: 320 - 40 = 280.
    const struct {
        float x, y;
        int dir;
        float ax, ay;
    } rows[] = {
        {300, 40, 2, 300, 80}, {50, 601, 3, 50, 600}, {40, 300, 0, 80, 300}, {920, 300, 1, 880, 300},
        {480, 320, 3, 480, 280},
    };
    for (const auto& r : rows) {
        // No row expects -1, so a direction left unwritten fails the check.
        int dir = -1;
        eng::core::vector2d<float> at;
        overlay->GetArrowDirectAndPos(dir, at, {r.x, r.y});
        EXPECT_EQ(r.dir, dir) << r.x << "," << r.y;
        EXPECT_FLOAT_EQ(r.ax, at.X) << r.x << "," << r.y;
        EXPECT_FLOAT_EQ(r.ay, at.Y) << r.x << "," << r.y;
    }
}

TEST_F(DlgTuitionTest, AHandOffTheScreenBecomesAnArrowAndHidingItHidesTheOverlay)
{
    overlay->ShowTuitionAnim(true, 2, {10, 300});
    EXPECT_TRUE(overlay->IsShow());
    EXPECT_EQ(0, ShownArrow()) << "a left arrow stands for the hand";
    // The same inward shift of 40 as for the edge arrows: 10 + 40 = 50.
    EXPECT_FLOAT_EQ(50, GetClipMember(Clip("bgarrowgroup"), "_x"));
    overlay->ShowTuitionAnim(true, 2, {480, 320});
    EXPECT_EQ(-1, ShownArrow()) << "on screen the hand shows";
    EXPECT_TRUE(Visible("animhand02"));
    EXPECT_FLOAT_EQ(480 - 45, GetClipMember(Clip("animhand02"), "_x"));
    overlay->ShowTuitionAnim(true, 3, {10, 300});
    EXPECT_EQ(-1, ShownArrow()) << "id 3 never falls back";
    overlay->ShowTuitionAnim(false, 2, {0, 0});
    EXPECT_FALSE(overlay->IsShow());
    EXPECT_EQ(nullptr, overlay->GetTuitionAnimCh(28));
}

TEST_F(DlgTuitionTest, TheContinueMarkerWaitsForItsDelay)
{
    // A delay of 0 shows the marker at once, a positive one after that many milliseconds, and -1
    // not at all during the run. The rows share one overlay, so the second row also checks that a
    // new bubble hides the marker the first row left visible.
    const struct {
        int delay;
        bool atOnce, later;
    } rows[] = {{0, true, true}, {1500, false, true}, {-1, false, false}};
    for (const auto& r : rows) {
        overlay->ShowFishBubble(true, "Hello", true, nullptr, 0, 5, r.delay);
        EXPECT_TRUE(Visible("btn")) << "the catch button shows with the bubble";
        EXPECT_EQ(r.atOnce, Visible("bgheadtip01.zuobian.anim")) << r.delay;
        // Fifteen updates of 100 ms add up to exactly 1500, so reaching the delay is enough; it
        // need not be exceeded.
        for (int ms = 0; ms < 1500; ms += 100)
            overlay->Update(100);
        EXPECT_EQ(r.later, Visible("bgheadtip01.zuobian.anim")) << r.delay;
        EXPECT_FALSE(Visible("bgheadtip01.youbian")) << "the left side speaks";
    }
    EXPECT_EQ(2, Clip("bgheadtip01.zuobian.bgfish")->get_current_frame()) << "speaker 5 of three portraits";
}

TEST_F(DlgTuitionTest, TheSkipButtonEndsTheTutorialForGoodAndNextMovesItOn)
{
    TuitionMgr* tuition = TuitionMgr::instance();
    testkit::StartTutorial(9);
    RoradeVO::Cursor cursor;
    // btn01 is the next button and btn02 the skip button. Next is clicked first because skipping
    // finishes the tutorial and would leave no step to move to.
    overlay->onClicked(nullptr, Clip("buttongroup.btn01"), 0, cursor);
    EXPECT_EQ(1, tuition->GetCurTuitionStep());
    overlay->onClicked(nullptr, Clip("buttongroup.btn02"), 0, cursor);
    EXPECT_TRUE(tuition->m_bForceFinished);
    EXPECT_TRUE(tuition->IsFinish());
    EXPECT_FALSE(overlay->IsShow());
}

TEST_F(DlgTuitionTest, TipBubblesGoLeftNearTheRightEdgeAndBelowWithoutRoomAbove)
{
    _st_tip_bubble bubble;
    eng::core::vector2d<float> pos;
    int dir = -1;
    // The side and height are read from one number: 0 is left and above, 1 left and below, 2 right
    // and above.
    bubble.GetPosAndDirBasedOnPos(pos, dir, {950, 300}, {10, 10}, -1);
    EXPECT_EQ(0, dir) << "left side, room above";
    bubble.GetPosAndDirBasedOnPos(pos, dir, {950, 3}, {10, 10}, -1);
    EXPECT_EQ(1, dir) << "left side, below";
    // The gap of 10 is taken off the target: 950 - 10 = 940.
    EXPECT_FLOAT_EQ(940, pos.X);
    bubble.GetPosAndDirBasedOnPos(pos, dir, {100, 300}, {10, 10}, -1);
    EXPECT_EQ(2, dir) << "right side, above";
    bubble.GetPosAndDirBasedOnPos(pos, dir, {2, 300}, {10, 10}, 0);
    // Going left from x 2 by the same gap would give -8; the bubble is held at 5 instead.
    EXPECT_FLOAT_EQ(5, pos.X) << "never off the left edge";
}

// Screens that open and close over a match tutorial hide the page and give it back as it was. A
// close with no open before it (the HUD showing itself, a closed panel closed again) must not
// take the page away, and a second screen opened over the first must not make it forget.
TEST_F(DlgTuitionTest, ScreensOverAMatchTutorialGiveThePageBackAsItWas)
{
    // In calls, false stands for a screen opening and true for one closing. With two screens, the
    // second false finds the page already hidden; saving that state over the first would make the
    // row end hidden instead of shown.
    const struct {
        const char* what;
        bool shown;
        std::vector<bool> calls;
        bool expected;
    } cases[] = {
        {"a close alone", true, {true}, true},
        {"a close alone, twice", true, {true, true}, true},
        {"one screen", true, {false, true}, true},
        {"two screens", true, {false, false, true, true}, true},
        {"one screen over a hidden page", false, {false, true}, false},
        {"a screen still open", true, {false}, false},
    };
    for (const auto& c : cases) {
        // Starting the tutorial shows the page, so a row that needs it hidden hides it first. The
        // reset at the end of the loop keeps one row's tutorial out of the next.
        testkit::StartTutorial(5);
        if (!c.shown)
            overlay->Show(false);
        for (bool visible : c.calls)
            overlay->SetTuitionPageVisible(visible);
        EXPECT_EQ(c.expected, overlay->IsShow()) << c.what;
        TuitionMgr::s_instance->Reset();
    }
}

// A task tutorial that a loading screen ends takes its page with it: the manager forgets it
// straight after, and nothing else would hide the page over the match.
TEST_F(DlgTuitionTest, ALoadingScreenEndsATaskTutorialAndItsPage)
{
    // The database has to exist before the tutorial steps are added. Both steps carry the number
    // 130 that StartTutorial is given, and the assertions below make sure the tutorial is still
    // running before the loading screen comes.
    DatabaseMgr::newInstance();
    testkit::AddTutorialSteps({testkit::TutorialStep(1, 2, 130), testkit::TutorialStep(2, 0, 130)});
    testkit::StartTutorial(130);
    ASSERT_TRUE(overlay->IsShow());
    ASSERT_FALSE(TuitionMgr::s_instance->IsFinish());
    // Creating STOREM is the only change before the update, so it stands for the loading screen. A
    // single update must then both clear the type to -1 and hide the page.
    STOREM::newInstance();
    TuitionMgr::s_instance->Update(16);
    EXPECT_EQ(-1, TuitionMgr::s_instance->GetCurTuitionType());
    EXPECT_FALSE(overlay->IsShow());
    // TearDown drops neither STOREM nor DatabaseMgr, so this test does. The database goes last,
    // after the tutorial singletons that were used with it.
    testkit::DropSingleton<STOREM>();
    testkit::DropSingleton<TuitionMgr>();
    testkit::DropSingleton<TuitionParser>();
    testkit::DropSingleton<DatabaseMgr>();
}

TEST_F(DlgTuitionTest, SuccessfulThrowsAreCountedUpToTwo)
{
    char stored[8] = {};
    // The stored text goes from "1" to "2" and stays there on the third throw. Reading it back
    // through the local config after each call shows that the count is saved every time.
    for (const char* expected : {"1", "2", "2"}) {
        DlgTuition::ThrowItemSuccessAndSaveConfig();
        ASSERT_TRUE(LGM::GetLocalConfig("10001_throw_up_anim_tip", stored));
        EXPECT_STREQ(expected, stored);
    }
}

} // namespace test_DlgTuition
} // namespace
