/*
 * Drives touches through a one-screen menu built in memory and checks which events reach the
 * registered state, which script methods run, and where focus and press end up. InputRig loads the
 * movie, registers a recording state for "menuA", pushes the screen and throws away what the
 * opening produced, so a test sees the effect of its own touches alone. Events collect in the
 * rig's log, while script calls are fetched with traces(). The flag RoradeVO::_move_on_UI is
 * static and outlives a rig, so the test that uses it resets it at both ends.
 */
#include "MenuRig.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_MenuInputTest {

using namespace fplayer;
using menutest::MenuRig;
using authoring::MenuMovie;
using testkit::RecordingState;

namespace {

typedef std::vector<std::string> Lines;

// One screen "menuA" with buttons 100 x 40 pixels: btnOK at (100, 100), btnOff at
// (100, 200), btnstick at (100, 300); a plain clip "logo" at (300, 100).
std::vector<uint8_t> inputMovie()
{
    MenuMovie m;
    // Sizes and places are in twips, 20 to the pixel: 2000 by 800 is 100 by 40 pixels, and a child
    // placed at 2000, 4000 stands at pixel (100, 200).
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t btn = m.clip(MenuMovie::buttonFrames(MenuMovie::allButtonMethods()), {{box, "", 1}});
    const uint16_t plain = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    // "logo" lies lowest: a plain clip's hit counts only when it is the last child asked.
    const uint16_t screen = m.clip(MenuMovie::menuFrames(), {{plain, "logo", 1, 6000, 2000},
                                                            {btn, "btnOK", 2, 2000, 2000},
                                                            {btn, "btnOff", 3, 2000, 4000},
                                                            {btn, "btnstick", 4, 2000, 6000}});
    return m.movie({{screen, "menuA", 1}});
}

// The log stands before the state that is given its address, so it is built first and destroyed
// last.
struct InputRig : MenuRig<> {
    Lines log;
    RecordingState a{"menuA", &log};
    InputRig() : MenuRig<>(inputMovie())
    {
        update();
        menu.RegisterState(&a, nullptr);
        menu.PushMenu("menuA");
        update();
        // Opening the screen may write events and traces of its own. Both are emptied here, or
        // each expected list would have to begin with them.
        log.clear();
        traces();
    }
};

// A touch report in pixels: state 1 presses, 0 releases, and -1 moves the touch while leaving the
// press as it was.
struct Step {
    float x, y;
    int state;
};

struct SequenceCase {
    const char* what;
    std::vector<Step> steps;
    Lines events;
    Lines traces;
};

} // namespace

TEST(MenuInput, TouchSequencesBecomeButtonEventsAndScriptCalls)
{
    // The event numbers line up with the script calls beside them, except for 5, which accompanies
    // a move and has no script method. That is why "drag out and back" lists ten events but eight
    // traces.
    const std::vector<SequenceCase> cases = {
        {"tap",
         {{150, 120, 1}, {150, 120, 0}},
         {"menuA:event 0 btnOK", "menuA:event 8 btnOK", "menuA:event 10 btnOK", "menuA:event 4 btnOK",
          "menuA:event 6 btnOK", "menuA:event 2 btnOK"},
         {"on_focus_in btnOK", "onRollOver btnOK", "onDragOver btnOK", "onPress btnOK", "onRelease btnOK",
          "on_clicked btnOK"}},
        {"drag out and back",
         {{150, 120, 1}, {150, 400, -1}, {150, 120, -1}, {150, 120, 0}},
         {"menuA:event 0 btnOK", "menuA:event 8 btnOK", "menuA:event 10 btnOK", "menuA:event 4 btnOK",
          "menuA:event 11 btnOK", "menuA:event 5 btnOK", "menuA:event 10 btnOK", "menuA:event 5 btnOK",
          "menuA:event 6 btnOK", "menuA:event 2 btnOK"},
         {"on_focus_in btnOK", "onRollOver btnOK", "onDragOver btnOK", "onPress btnOK", "onDragOut btnOK",
          "onDragOver btnOK", "onRelease btnOK", "on_clicked btnOK"}},
        {"release outside",
         {{150, 120, 1}, {150, 400, -1}, {150, 400, 0}},
         {"menuA:event 0 btnOK", "menuA:event 8 btnOK", "menuA:event 10 btnOK", "menuA:event 4 btnOK",
          "menuA:event 11 btnOK", "menuA:event 5 btnOK", "menuA:event 7 btnOK", "menuA:event 1 btnOK"},
         {"on_focus_in btnOK", "onRollOver btnOK", "onDragOver btnOK", "onPress btnOK", "onDragOut btnOK",
          "onReleaseOutside btnOK", "on_focus_out btnOK"}},
        // The shape under the touch takes no touch: no focus, no event.
        {"a plain clip is no button", {{350, 120, 1}, {350, 120, 0}}, {}, {}},
        // A press on bare drawing drops the focus a clicked button kept.
        {"a plain clip after a click",
         {{150, 120, 1}, {150, 120, 0}, {350, 120, 1}, {350, 120, 0}},
         {"menuA:event 0 btnOK", "menuA:event 8 btnOK", "menuA:event 10 btnOK", "menuA:event 4 btnOK",
          "menuA:event 6 btnOK", "menuA:event 2 btnOK", "menuA:event 1 btnOK", "menuA:event 9 btnOK"},
         {"on_focus_in btnOK", "onRollOver btnOK", "onDragOver btnOK", "onPress btnOK", "onRelease btnOK",
          "on_clicked btnOK", "on_focus_out btnOK", "onRollOut btnOK"}},
    };
    for (const SequenceCase& c : cases) {
        // A fresh rig for each case, since focus stays on a clicked button and would change the
        // next case's events.
        InputRig rig;
        for (const Step& s : c.steps)
            rig.touch(s.x, s.y, s.state);
        EXPECT_EQ(c.events, rig.log) << c.what;
        EXPECT_EQ(c.traces, rig.traces()) << c.what;
    }
}

TEST(MenuInput, TapPlaysThePressedFrameAndLeavesTheFocus)
{
    InputRig rig;
    rig.touch(150, 120, 1);
    sprite_instance* ok = rig.clip("btnOK");
    EXPECT_EQ(1, ok->get_current_frame()); // "pressed"
    // Touches without a controller index go to controller 0, so its press and focus are the ones
    // to look at.
    EXPECT_EQ(ok, rig.menu.GetController(0).m_pressed.get_ptr());
    rig.touch(150, 120, 0);
    // Release clears the press but not the focus; the two are tracked separately.
    EXPECT_EQ(ok, rig.menu.GetFocus(0));
    EXPECT_EQ(nullptr, rig.menu.GetController(0).m_pressed.get_ptr());
    // Touching empty space clears the focus and plays "focus_out".
    rig.touch(450, 300, 1);
    EXPECT_EQ(nullptr, rig.menu.GetFocus(0));
    EXPECT_EQ(3, ok->get_current_frame());
}

TEST(MenuInput, APlainClipTakesTouchesOnceAScriptGivesItAMouseHandler)
{
    InputRig rig;
    rig.touch(350, 120, 1);
    EXPECT_EQ(nullptr, rig.menu.GetFocus(0));
    rig.touch(350, 120, 0);
    // The value is a plain number and not a function: having a member with a handler's name is
    // enough to make the clip take touches.
    rig.clip("logo")->set_member(ut_stringi("onRelease"), as_value(1.0));
    rig.touch(350, 120, 1);
    EXPECT_EQ(rig.menu.Find("logo"), rig.menu.GetFocus(0));
    EXPECT_EQ(rig.clip("logo"), rig.menu.GetController(0).m_pressed.get_ptr());
}

TEST(MenuInput, ADisabledButtonGetsNoEventsAndLosesItsPress)
{
    InputRig rig;
    rig.clip("btnOff")->set_member(ut_stringi("enabled"), as_value(false));
    rig.touch(150, 220, 1);
    rig.touch(150, 220, 0);
    EXPECT_EQ(Lines{}, rig.traces());
    // Event 4 is the press, the one that stands beside onPress in the sequences above.
    for (const std::string& l : rig.log)
        EXPECT_EQ(std::string::npos, l.find("event 4")) << l;

    // Disabled while pressed: the press is released.
    rig.clip("btnOff")->set_member(ut_stringi("enabled"), as_value(true));
    rig.touch(150, 220, 1);
    EXPECT_NE(nullptr, rig.menu.GetController(0).m_pressed.get_ptr());
    rig.clip("btnOff")->set_member(ut_stringi("enabled"), as_value(false));
    // Moving by one pixel with state -1 runs the input path again without pressing or releasing,
    // so the lost press comes from the disabled button and not from a release.
    rig.touch(150, 221, -1);
    EXPECT_EQ(nullptr, rig.menu.GetController(0).m_pressed.get_ptr());
}

TEST(MenuInput, MoveOnUIIsSetByAnyHitButTheJoystickButton)
{
    InputRig rig;
    RoradeVO::_move_on_UI = false;
    rig.touch(150, 320, 1);
    EXPECT_FALSE(RoradeVO::_move_on_UI);
    rig.touch(150, 320, 0);
    // The logo ends at x 400 and the buttons at x 200, so x 450 hits nothing.
    rig.touch(450, 300, 1); // nothing there
    EXPECT_FALSE(RoradeVO::_move_on_UI);
    rig.touch(450, 300, 0);
    rig.touch(350, 120, 1);
    // The logo takes no touch, yet having its shape under the finger is enough to set the flag.
    EXPECT_TRUE(RoradeVO::_move_on_UI);
    RoradeVO::_move_on_UI = false;
}

TEST(MenuInput, AConsumedEventRunsNoScriptMethod)
{
    InputRig rig;
    rig.a.m_consumed = {RoradeVO::EVENT_RELEASE, RoradeVO::EVENT_PRESS};
    rig.tap(150, 120);
    // Just the two consumed events lose their method. The click is an event of its own and still
    // follows a consumed release.
    EXPECT_EQ((Lines{"on_focus_in btnOK", "onRollOver btnOK", "onDragOver btnOK", "on_clicked btnOK"}), rig.traces());
}

TEST(MenuInput, ARefusedReleaseSendsNeitherReleaseNorClick)
{
    InputRig rig;
    rig.a.m_refused = {RoradeVO::EVENT_RELEASE};
    rig.tap(150, 120);
    const Lines t = rig.traces();
    // With onPress as the last trace, neither onRelease nor on_clicked can have run after it.
    EXPECT_EQ("onPress btnOK", t.back());
}

TEST(MenuInput, ARefusedFocusInLeavesNoFocusAndPlaysNoFrame)
{
    InputRig rig;
    rig.a.m_refused = {RoradeVO::EVENT_FOCUS_IN};
    rig.touch(150, 120, 1);
    EXPECT_EQ(nullptr, rig.menu.GetFocus(0));
    EXPECT_EQ(0, rig.clip("btnOK")->get_current_frame());
    // Refusing the focus stops the whole chain: the roll-over, drag-over and press methods that
    // would follow it do not run either.
    EXPECT_EQ(Lines{}, rig.traces());
}

TEST(MenuInput, ControllersKeepTheirOwnFocusAndTheRootKnowsTheActiveOne)
{
    InputRig rig;
    rig.touch(150, 120, 1, 0);
    rig.touch(150, 220, 1, 2);
    rig.touch(350, 120, 1, 3);
    EXPECT_EQ(rig.menu.Find("btnOK"), rig.menu.GetFocus(0));
    EXPECT_EQ(rig.menu.Find("btnOff"), rig.menu.GetFocus(2));
    EXPECT_EQ(nullptr, rig.menu.GetFocus(3)); // bare drawing holds no touch
    // The last controller to report a touch is the active one, even though its touch took no
    // focus.
    EXPECT_EQ(3, rig.menu.GetRoot()->get_active_controller());
    rig.menu.ResetControllers();
    EXPECT_EQ(nullptr, rig.menu.GetFocus(0));
    EXPECT_EQ(nullptr, rig.menu.GetFocus(2));
}

TEST(MenuInput, EventPositionIsInTheTargetsOwnTwips)
{
    struct PositionState : RecordingState {
        using RecordingState::RecordingState;
        // Starts at -1, which the expected position can't equal, so a press that never arrives
        // fails the test.
        float x = -1, y = -1;
        void OnEvent(RoradeVO::Event& e) override
        {
            if (e.m_type == RoradeVO::EVENT_PRESS) {
                x = e.m_x;
                y = e.m_y;
            }
        }
    };
    MenuRig<> rig(inputMovie());
    Lines log;
    PositionState a("menuA", &log);
    rig.update();
    rig.menu.RegisterState(&a, nullptr);
    rig.menu.PushMenu("menuA");
    rig.touch(150, 120, 1);
    // The touch at (150, 120) less the button's corner at (100, 100) leaves (50, 20) pixels, or
    // (1000, 400) twips.
    EXPECT_FLOAT_EQ(50 * 20.0f, a.x);
    EXPECT_FLOAT_EQ(20 * 20.0f, a.y);
}

TEST(MenuInputDeath, AControllerIndexOfFourIsRejected)
{
    // This style runs the test binary afresh for the dying child instead of only forking, so the
    // rig is built inside the statement and lives in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            InputRig rig;
            rig.touch(150, 120, 1, 4);
        },
        "controllerID");
}

}  // namespace test_MenuInputTest
}  // namespace
