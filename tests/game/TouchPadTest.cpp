/*
 * Drives the static touch pad through presses, drags, releases and interrupts, and checks two
 * results: the event lines the menu managers receive and the per-slot records that the game polls.
 * TouchBegin serves for presses and drags alike, and whether the id already holds a slot decides
 * which it is. Update closes a frame, so a release shows in IsPadReleased only after the Update
 * that follows TouchEnd. Two tests add a second thread, one for a manager's deletion during a
 * hand-over and one for whole records under concurrent writes. The last fixture maps touches
 * through a sub-viewport.
 */
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/CTouchPad.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuStore.h"
#include "support/GameDisplayFixture.h"
#include "support/ScopedScreenSize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Null switches the recording off. It points into the running fixture, so it is set last in SetUp
// and cleared first in TearDown.
std::vector<std::string>* g_menuLog = nullptr;

// A menu manager that logs what the touch pad forwards: "<name> state kind cursor x,y".
template <class Menu>
class Recording : public Menu {
public:
    explicit Recording(std::string name) : m_name(std::move(name)) {}
    void SetCursorState(int cursor, float x, float y, float z, int state, int kind) override
    {
        // The casts cut fractions towards zero. The " z" suffix appears only for a nonzero z, so
        // each expected line without it also checks that z was 0.
        if (g_menuLog)
            g_menuLog->push_back(m_name + " " + std::to_string(state) + " " + std::to_string(kind) + " " +
                                 std::to_string(cursor) + " " + std::to_string((int)x) + "," +
                                 std::to_string((int)y) + (z == 0 ? "" : " z"));
        Menu::SetCursorState(cursor, x, y, z, state, kind);
    }

private:
    std::string m_name;
};

// A started, empty touch pad on a 960 x 640 screen, with a game that registered its
// in-match and lobby managers and the three singleton managers present.
class TouchPadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        game->SetIGM(&igm);
        game->SetLGM(&lgm);
        wgm = new Recording<WGM>("WGM");
        storem = new Recording<STOREM>("STOREM");
        cgm = new Recording<CGM>("CGM");
        CTouchPad::Init();
        CTouchPad::Start();
        // The pad's state is static and outlives a test, so slots are emptied here. The reset also
        // raises g_recoverFromInterrupt, which is why the flag is lowered right after it.
        CTouchPad::ResetForInterrupt();
        g_recoverFromInterrupt = false;
        CTouchPad::Update(0);
        // Recording starts only now, so every test begins with an empty log.
        g_menuLog = &log;
    }
    void TearDown() override
    {
        g_menuLog = nullptr;
        CTouchPad::ResetForInterrupt();
        g_recoverFromInterrupt = false;
        CTouchPad::Stop();
        // A test that has deleted a manager itself leaves null here, which delete accepts. The igm
        // and lgm members outlive the game, as they go only with the fixture.
        delete cgm;
        delete storem;
        delete wgm;
        delete game;
    }
    // The five managers' log lines for one event.
    static std::vector<std::string> AllMenus(const std::string& rest)
    {
        std::vector<std::string> out;
        for (const char* name : {"IGM", "WGM", "LGM", "STOREM", "CGM"})
            out.push_back(std::string(name) + " " + rest);
        return out;
    }

    std::vector<std::string> log;
    Recording<IGM> igm{"IGM"};
    Recording<LGM> lgm{"LGM"};
    // Owned by the fixture. A test that deletes one of these three early must also null its
    // pointer, or TearDown would delete it twice.
    Recording<WGM>* wgm = nullptr;
    Recording<STOREM>* storem = nullptr;
    Recording<CGM>* cgm = nullptr;
    Game* game = nullptr;
    testkit::ScopedScreenSize screen{960, 640};
};

TEST_F(TouchPadTest, EveryEventReachesTheMenusInManagerOrder)
{
    CTouchPad::TouchBegin(10, 20, false, 7);
    EXPECT_EQ(log, AllMenus("1 0 0 10,20"));
    log.clear();
    // The same id while still down is a drag: state -1 and kind 1 instead of a press's 1 and 0.
    CTouchPad::TouchBegin(30, 20, false, 7);
    EXPECT_EQ(log, AllMenus("-1 1 0 30,20"));
    log.clear();
    CTouchPad::TouchEnd(99, 98, 7);
    EXPECT_EQ(log, AllMenus("0 2 0 99,98"));
    EXPECT_EQ(game->m_touchIdleCountDown.load(), 60000);

    // Managers that do not exist are skipped.
    delete storem;
    storem = nullptr;
    game->SetIGM(nullptr);
    log.clear();
    CTouchPad::TouchBegin(1, 2, false, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"WGM 1 0 0 1,2", "LGM 1 0 0 1,2", "CGM 1 0 0 1,2"}));
}

// The game thread lets the overlay go while the UI thread is handing it a touch: the overlay's
// manager part is deleted only once that hand-over is in, and the next touch skips it.
TEST_F(TouchPadTest, AManagerLetGoDuringAHandOverGoesAfterIt)
{
    // Static because a local class cannot use its function's automatic variables. 0 means not
    // entered, 1 inside the hand-over, 2 hand-over finished.
    static std::atomic<int> stage{0};
    class SlowOverlay : public CGM {
    public:
        void SetCursorState(int cursor, float x, float y, float z, int state, int kind) override
        {
            stage = 1;
            // Holds the hand-over open long enough for the main thread to reach the delete while
            // the call is still running.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            BaseMenu::SetCursorState(cursor, x, y, z, state, kind);
            stage = 2;
        }
    };
    delete cgm;
    cgm = nullptr;
    stage = 0;
    auto* slow = new SlowOverlay();
    ASSERT_EQ(slow, CGM::s_instance.get());
    std::thread ui([] { CTouchPad::TouchBegin(10, 20, false, 7); });
    // The overlay comes last in manager order, so once stage leaves 0 the other four have already
    // had the press.
    while (stage.load() == 0)
        std::this_thread::yield();
    CGM::s_instance = nullptr;
    delete slow;
    // Checked before the join on purpose: after the join stage would be 2 in any case and would
    // say nothing about whether the delete waited.
    EXPECT_EQ(2, stage.load());
    ui.join();
    // The UI thread appends to the same log without a lock, so it is touched only after the join.
    log.clear();
    CTouchPad::TouchEnd(10, 20, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"IGM 0 2 0 10,20", "WGM 0 2 0 10,20", "LGM 0 2 0 10,20",
                                             "STOREM 0 2 0 10,20"}));
}

TEST_F(TouchPadTest, AFifthFingerIsIgnoredUntilASlotFrees)
{
    for (int id = 1; id <= 4; ++id)
        CTouchPad::TouchBegin(id * 10, 10, false, id);
    log.clear();
    // This ignored press carries the double-tap flag. The last check of the test shows that the
    // flag is not kept for the touch that later gets the slot.
    CTouchPad::TouchBegin(500, 500, true, 5);
    CTouchPad::TouchBegin(510, 500, false, 5);
    CTouchPad::TouchEnd(510, 500, 5);
    EXPECT_TRUE(log.empty()) << "the menus see nothing of it";
    EXPECT_EQ(CTouchPad::GetCurrentTouchedPoints(), 4);

    CTouchPad::TouchEnd(20, 10, 2);
    log.clear();
    CTouchPad::TouchBegin(520, 500, false, 5); // its next drag
    EXPECT_EQ(log, AllMenus("1 0 1 520,500")) << "a press in the freed slot 1";
    int x = 0, y = 0;
    ASSERT_TRUE(CTouchPad::GetFirstTouchPoint(1, x, y));
    EXPECT_EQ(x, 520);
    EXPECT_FALSE(CTouchPad::IsDoubleTap(1));
}

TEST_F(TouchPadTest, FivePixelsIsStillAClickSixADrag)
{
    struct Case {
        int dx, dy;
        bool drag;
    };
    // Each axis is measured on its own: (5, 5) is about 7 pixels away and still a click, while (6,
    // 0) is a drag.
    for (const Case c : {Case{5, 0, false}, Case{0, -5, false}, Case{5, 5, false}, Case{6, 0, true},
                         Case{0, -6, true}}) {
        CTouchPad::TouchBegin(100, 100, true, 3);
        CTouchPad::TouchBegin(100 + c.dx, 100 + c.dy, false, 3);
        EXPECT_EQ(CTouchPad::IsDoubleTap(0), !c.drag) << c.dx << "," << c.dy;
        CTouchPad::TouchEnd(100, 100, 3);
        EXPECT_EQ(CTouchPad::IsDoubleRelease(0), !c.drag) << c.dx << "," << c.dy;
        // Ends the frame so that this case's release does not carry over into the next.
        CTouchPad::Update(33);
    }
    // Once a drag, always a drag: coming back near the first point does not make a click.
    CTouchPad::TouchBegin(100, 100, true, 3);
    CTouchPad::TouchBegin(120, 100, false, 3);
    CTouchPad::TouchBegin(101, 100, false, 3);
    CTouchPad::TouchEnd(101, 100, 3);
    EXPECT_FALSE(CTouchPad::IsDoubleRelease(0));
}

TEST_F(TouchPadTest, AReleaseIsSeenForExactlyOneFrameAtTheLastMovedPoint)
{
    CTouchPad::TouchBegin(100, 100, false, 9);
    CTouchPad::Update(33);
    EXPECT_TRUE(CTouchPad::IsPadTouched());
    CTouchPad::TouchBegin(140, 120, false, 9);
    CTouchPad::Update(33);
    CTouchPad::TouchEnd(300, 300, 9);
    int x = 0, y = 0;
    EXPECT_FALSE(CTouchPad::IsPadReleased(0)) << "not before the next frame";
    EXPECT_FALSE(CTouchPad::GetTouchPoint(0, x, y)) << "the slot is free at once";
    CTouchPad::Update(33);
    EXPECT_TRUE(CTouchPad::IsPadReleased(0));
    ASSERT_TRUE(CTouchPad::GetTouchEndPoint(0, x, y));
    EXPECT_EQ(x, 140) << "the last point the finger moved to, not the end's";
    EXPECT_EQ(y, 120);
    EXPECT_FALSE(CTouchPad::IsPadTouched());
    // Two frames of 33 passed while the finger was down; the Update after TouchEnd adds nothing.
    EXPECT_EQ(CTouchPad::GetTouchTime(0), 66);
    // The result is false but x is written all the same, so a caller must go by the return value
    // and not by a changed output.
    EXPECT_FALSE(CTouchPad::GetFirstTouchPoint(0, x, y));
    EXPECT_EQ(x, 100) << "still written";
    CTouchPad::Update(33);
    EXPECT_FALSE(CTouchPad::IsPadReleased(0));
    EXPECT_FALSE(CTouchPad::GetTouchEndPoint(0, x, y));
    EXPECT_EQ(CTouchPad::GetTouchTime(0), 66) << "kept after the release";
}

TEST_F(TouchPadTest, PreviousPointIsWhereTheFramesMovementBegan)
{
    CTouchPad::TouchBegin(100, 100, false, 4);
    CTouchPad::Update(33);
    CTouchPad::TouchBegin(110, 100, false, 4);
    // Two drags in one frame, 100 to 110 to 130, count as one movement from 100; the 110 in
    // between is never reported.
    CTouchPad::TouchBegin(130, 100, false, 4);
    int x = 0, y = 0;
    ASSERT_TRUE(CTouchPad::GetLastTouchPoint(0, x, y));
    EXPECT_EQ(x, 100);
    CTouchPad::Update(33);
    ASSERT_TRUE(CTouchPad::GetLastTouchPoint(0, x, y));
    EXPECT_EQ(x, 100) << "the movement of the latest frame";
    CTouchPad::Update(33);
    ASSERT_TRUE(CTouchPad::GetLastTouchPoint(0, x, y));
    EXPECT_EQ(x, 130) << "no movement in a frame: zero";
}

TEST_F(TouchPadTest, PressesOutsideTheScreenAreDroppedEndsAreNot)
{
    // Zeroed so that a restart of the idle countdown by a dropped press would show.
    game->m_touchIdleCountDown = 0;
    // Valid x runs from 0 to 959, so 960 and -1 are the nearest values outside; (959, 639) below
    // is the last point accepted.
    CTouchPad::TouchBegin(960, 10, false, 1);
    CTouchPad::TouchBegin(-1, 10, false, 2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(game->m_touchIdleCountDown.load(), 0);
    CTouchPad::TouchBegin(959, 639, false, 1);
    log.clear();
    CTouchPad::TouchEnd(2000, -50, 1);
    EXPECT_EQ(log, AllMenus("0 2 0 2000,-50"));
    log.clear();
    CTouchPad::TouchEnd(5, 5, 42);
    EXPECT_TRUE(log.empty()) << "an id without a slot";
}

TEST_F(TouchPadTest, SlotsOutsideTheFourAreNeverRead)
{
    CTouchPad::TouchBegin(10, 10, true, 1);
    // A marker value: for a slot outside 0 to 3 the getters must leave the outputs alone, not just
    // return false.
    int x = -7, y = -7;
    for (int slot : {-1, 4, 1000}) {
        EXPECT_FALSE(CTouchPad::GetTouchPoint(slot, x, y));
        EXPECT_FALSE(CTouchPad::GetFirstTouchPoint(slot, x, y));
        EXPECT_FALSE(CTouchPad::GetLastTouchPoint(slot, x, y));
        EXPECT_FALSE(CTouchPad::GetTouchEndPoint(slot, x, y));
        EXPECT_FALSE(CTouchPad::IsPadReleased(slot));
        EXPECT_FALSE(CTouchPad::IsDoubleTap(slot));
        EXPECT_FALSE(CTouchPad::IsDoubleRelease(slot));
        EXPECT_EQ(CTouchPad::GetTouchTime(slot), 0);
        // These return nothing, so the only sign that they did no harm is the count of 1 at the
        // end.
        CTouchPad::MovePoint(slot, 1, 1);
        CTouchPad::EndPoint(slot, 1, 1);
    }
    EXPECT_EQ(x, -7);
    EXPECT_EQ(CTouchPad::GetCurrentTouchedPoints(), 1);
}

TEST_F(TouchPadTest, AfterAnInterruptFingersOnTheGlassHoldNoSlot)
{
    CTouchPad::TouchBegin(10, 10, false, 1);
    CTouchPad::ResetForInterrupt();
    EXPECT_TRUE(g_recoverFromInterrupt.load());
    EXPECT_EQ(CTouchPad::GetCurrentTouchedPoints(), 0);
    log.clear();
    CTouchPad::TouchEnd(10, 10, 1);
    EXPECT_TRUE(log.empty());
    CTouchPad::TouchBegin(12, 10, false, 1);
    EXPECT_EQ(log, AllMenus("1 0 0 12,10")) << "its drag starts a new touch";
}

TEST_F(TouchPadTest, StoppedPadIgnoresTouchesAndKeepsItsRecords)
{
    CTouchPad::TouchBegin(10, 10, false, 1);
    CTouchPad::Update(33);
    CTouchPad::Stop();
    EXPECT_FALSE(CTouchPad::IsPadTouched());
    log.clear();
    CTouchPad::TouchBegin(50, 50, false, 2);
    CTouchPad::TouchEnd(10, 10, 1);
    EXPECT_TRUE(log.empty());
    CTouchPad::Start();
    // Finger 1's end and finger 2's press both came while stopped, so the count is neither 0 nor
    // 2.
    EXPECT_EQ(CTouchPad::GetCurrentTouchedPoints(), 1) << "the held touch continues";
}

TEST_F(TouchPadTest, GameScalesPointsAndTellsADoubleTap)
{
    const float savedScale = Screen_Scale;
    Screen_Scale = 2.0f;
    game->OnPointerPressed(1, 10, 20);
    game->OnPointerReleased(1, 10, 20);
    // The scale applies before the pad sees the point: 11 becomes 22, two pixels from the first
    // press at 20.
    game->OnPointerPressed(1, 11, 20); // at once: a double tap
    int x = 0, y = 0;
    ASSERT_TRUE(CTouchPad::GetTouchPoint(0, x, y));
    EXPECT_EQ(x, 22);
    EXPECT_EQ(y, 40);
    EXPECT_TRUE(CTouchPad::IsDoubleTap(0));
    game->OnPointerCancelled(1, 11, 20);
    EXPECT_EQ(CTouchPad::GetCurrentTouchedPoints(), 0);
    game->OnPointerPressed(1, 11, 20); // the double tap used the remembered press up
    EXPECT_FALSE(CTouchPad::IsDoubleTap(0));
    game->OnPointerDragged(1, 40, 20);
    game->OnPointerReleased(1, 40, 20);
    game->OnPointerPressed(1, 40, 20); // a drag forgets the press too
    EXPECT_FALSE(CTouchPad::IsDoubleTap(0));
    Screen_Scale = savedScale;
}

// One UI-thread writer against a game-thread reader: every record read is whole.
TEST_F(TouchPadTest, ReaderSeesCoherentRecordsWhileTheUIThreadWrites)
{
    // Tens of thousands of events would otherwise pile up in the log.
    g_menuLog = nullptr;
    std::atomic<bool> done{false};
    std::thread writer([&done] {
        for (int i = 0; i < 20000; ++i) {
            // v + 1 reaches 600 at most, inside the 640 rows, so no touch is dropped. x and y are
            // always written equal, which makes any mismatch a half-written record.
            const int v = i % 600;
            CTouchPad::TouchBegin(v, v, false, 1 + (i % 3));
            CTouchPad::TouchBegin(v + 1, v + 1, false, 1 + (i % 3));
            // Ending only every seventh round leaves ids down between rounds, so the reader meets
            // presses, drags and freed slots mixed.
            if (i % 7 == 0)
                CTouchPad::TouchEnd(v, v, 1 + (i % 3));
        }
        done = true;
    });
    int incoherent = 0;
    int reads = 0;
    // The floor of 100 reads keeps the test meaningful if the writer finishes before the reader
    // gets going.
    while (!done.load() || reads < 100) {
        CTouchPad::Update(1);
        for (int slot = 0; slot < CTouchPad::kSlots; ++slot) {
            int x = 0, y = 0;
            if (CTouchPad::GetTouchPoint(slot, x, y) && x != y)
                ++incoherent;
            if (CTouchPad::GetLastTouchPoint(slot, x, y) && x != y)
                ++incoherent;
            ++reads;
        }
    }
    writer.join();
    EXPECT_EQ(incoherent, 0);
}

class TouchPadViewportTest : public testkit::GameDisplayFixture {
protected:
    void TearDown() override
    {
        CTouchPad::ResetForInterrupt();
        g_recoverFromInterrupt = false;
        CTouchPad::Stop();
        GameDisplayFixture::TearDown();
        // With the display gone the next update drops the sub-viewport mapping, so that later
        // tests' touches are not mapped through this test's view.
        CTouchPad::Update(0);
    }
};

TEST_F(TouchPadViewportTest, PointsInASubViewportMapToTheFullScreen)
{
    CTouchPad::Start();
    MapScreenToSubViewport(0.5f, 0.5f, 1.0f, 1.0f, true, true); // 480 x 320 at (240, 160)
    CTouchPad::Update(0);
    // (250 - 240) / 480 * 960 = 20 and (170 - 160) / 320 * 640 = 20.
    CTouchPad::TouchBegin(250, 170, false, 1);
    int x = 0, y = 0;
    ASSERT_TRUE(CTouchPad::GetTouchPoint(0, x, y));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
    // Maps to x = (100 - 240) * 2 = -280, so it is dropped like any press outside the screen,
    // though the raw point lies on it.
    CTouchPad::TouchBegin(100, 100, false, 2);
    EXPECT_EQ(CTouchPad::GetCurrentTouchedPoints(), 1) << "left of the view: off the screen";
}

} // namespace
