/*
 * Drives the menu stack of a RezoVE through register, push, switch, pop, pop-all and unload, and
 * checks what happens to the states, the clips and the focus. stateMovie() builds three screens,
 * and StateRig loads them and registers one RecordingState per screen. The states write their
 * callbacks into one shared log, which keeps the call order across screens, so a test clears it,
 * makes a menu call and compares the lines. The frame a clip stands on shows which label was
 * played.
 */
#include "MenuRig.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "authoring/ActionAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_MenuStateTest {

using namespace fplayer;
using menutest::MenuRig;
using authoring::MenuMovie;
using testkit::RecordingState;
typedef authoring::ActionAssembler A;

namespace {

typedef std::vector<std::string> Lines;

// Screens "menuA" (btnA at 100, 100) and "menuB" (btnB at 100, 200; its frame 0 sends an
// fscommand when asked), and "menuC" without "focus_in" and "focus_out" labels.
std::vector<uint8_t> stateMovie()
{
    // Sizes and places are in twips, 20 to a pixel: the box is 100 by 40 pixels, so btnA placed at
    // 2000, 2000 covers 100 to 200 across and 100 to 140 down, and a tap at 150, 120 lands in its
    // middle.
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t btn = m.clip(MenuMovie::buttonFrames({"onRelease"}), {{box, "", 1}});
    const uint16_t a = m.clip(MenuMovie::menuFrames(), {{btn, "btnA", 1, 2000, 2000}});
    std::vector<MenuMovie::Frame> bFrames = MenuMovie::menuFrames();
    A send;
    send.defineFunction("send", {}, A().getUrl("FSCommand:quit", "now"));
    bFrames[0].actions = send.bytes();
    const uint16_t b = m.clip(bFrames, {{btn, "btnB", 1, 2000, 4000}});
    // With no focus labels to go to, this screen falls back on "hide" when covered and "show" when
    // uncovered. Each frame stops, so the frame number stays at the label that was played.
    std::vector<MenuMovie::Frame> cFrames(3);
    cFrames[0].stop = true;
    cFrames[1].label = "show";
    cFrames[1].stop = true;
    cFrames[2].label = "hide";
    cFrames[2].stop = true;
    const uint16_t c = m.clip(cFrames, {});
    return m.movie({{a, "menuA", 1}, {b, "menuB", 2}, {c, "menuC", 3}});
}

// Registers a state for each of the three screens. Its log hides the PlayerLog of the same name in
// MenuRig and is declared before the states, which are given its address.
struct StateRig : MenuRig<> {
    Lines log;
    RecordingState a{"menuA", &log};
    RecordingState b{"menuB", &log};
    RecordingState c{"menuC", &log};
    StateRig() : MenuRig<>(stateMovie())
    {
        update();
        // Without a clip name the state's own name selects the clip; menuB passes the name
        // explicitly, so both forms are used.
        menu.RegisterState(&a, nullptr);
        menu.RegisterState(&b, "menuB");
        menu.RegisterState(&c, nullptr);
    }
    // The name must lead to a sprite clip: clip() gives null for anything else, and the result is
    // used directly.
    int frameOf(const char* name) { return clip(name)->get_current_frame(); }
    bool visible(const char* name) { return menu.Find(name)->m_visible; }
};

} // namespace

TEST(MenuStates, RegisteringHidesTheClipAndCreatesTheStateOnce)
{
    StateRig rig;
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Lines{"menuA:Create", "menuB:Create", "menuC:Create"}), rig.log);
    EXPECT_FALSE(rig.visible("menuA"));
    EXPECT_EQ(0, rig.a.GetStatus());
    EXPECT_EQ(&rig.menu, rig.a.GetOwner());
}

TEST(MenuStates, PushCoversSwitchHidesPopUncovers)
{
    StateRig rig;
    rig.log.clear();
    rig.menu.PushMenu("menuA");
    EXPECT_EQ((Lines{"menuA:Show", "menuA:GotFocus"}), rig.log);
    EXPECT_EQ(RezoVE::STATUS_SHOWN, rig.a.GetStatus());
    EXPECT_TRUE(rig.visible("menuA"));
    EXPECT_EQ(1, rig.frameOf("menuA")); // "show"
    EXPECT_EQ(rig.menu.Find("menuA"), rig.menu.GetTopCharacter());

    // The covered state loses focus before the new one is shown. It gets no Hide, because its clip
    // stays visible on "focus_out".
    rig.log.clear();
    rig.menu.PushMenu("menuB");
    EXPECT_EQ((Lines{"menuA:LostFocus", "menuB:Show", "menuB:GotFocus"}), rig.log);
    EXPECT_EQ(RezoVE::STATUS_COVERED, rig.a.GetStatus());
    EXPECT_EQ(6, rig.frameOf("menuA")); // "focus_out"
    EXPECT_TRUE(rig.visible("menuA"));
    EXPECT_EQ(rig.menu.Find("menuB"), rig.menu.GetTopCharacter());
    rig.update();
    EXPECT_EQ(1, rig.b.m_updates);
    EXPECT_EQ(1, rig.a.m_backgroundUpdates);

    rig.log.clear();
    rig.menu.PopMenu();
    EXPECT_EQ((Lines{"menuB:LostFocus", "menuB:Hide", "menuA:GotFocus"}), rig.log);
    EXPECT_EQ(RezoVE::STATUS_HIDING, rig.b.GetStatus());
    EXPECT_EQ(RezoVE::STATUS_SHOWN_AGAIN, rig.a.GetStatus());
    EXPECT_EQ(5, rig.frameOf("menuA")); // "focus_in"
    EXPECT_EQ(2, rig.frameOf("menuB")); // "hide", three frames long
    EXPECT_EQ(rig.menu.Find("menuA"), rig.menu.GetTopCharacter());
    // The hidden clip disappears once its "hide" frames have stopped.
    rig.update();
    EXPECT_TRUE(rig.visible("menuB"));
    rig.update();
    rig.update();
    EXPECT_FALSE(rig.visible("menuB"));

    rig.log.clear();
    // Switching replaces the top entry: menuA is hidden rather than covered, and the stack still
    // holds one state.
    rig.menu.SwitchMenu("menuC");
    EXPECT_EQ((Lines{"menuA:LostFocus", "menuA:Hide", "menuC:Show", "menuC:GotFocus"}), rig.log);
    EXPECT_EQ(RezoVE::STATUS_HIDING, rig.a.GetStatus());
    EXPECT_EQ(1, rig.menu.GetStackSize());
    EXPECT_EQ(&rig.c, rig.menu.GetCurrent());
}

TEST(MenuStates, PushOverAClipWithoutFocusOutPlaysHideAndPopShowsWithoutFocusIn)
{
    StateRig rig;
    rig.menu.PushMenu("menuC");
    rig.menu.PushMenu("menuA");
    // The missing label changes the status too: HIDING here, where menuA in the test above became
    // COVERED.
    EXPECT_EQ(RezoVE::STATUS_HIDING, rig.c.GetStatus());
    EXPECT_EQ(2, rig.frameOf("menuC")); // "hide"
    rig.menu.PopMenu();
    EXPECT_EQ(1, rig.frameOf("menuC")); // "show"
    EXPECT_EQ(RezoVE::STATUS_SHOWN_AGAIN, rig.c.GetStatus());
}

TEST(MenuStates, PopAllPlaysNoFramesAndLeavesTheRootMovieOnTop)
{
    StateRig rig;
    rig.menu.PushMenu("menuA");
    rig.menu.PushMenu("menuB");
    // Taken before PopAll, so that unchanged numbers show that no label was played.
    const int aFrame = rig.frameOf("menuA"), bFrame = rig.frameOf("menuB");
    rig.log.clear();
    rig.menu.PopAll();
    EXPECT_EQ((Lines{"menuB:Hide", "menuA:Hide"}), rig.log);
    EXPECT_EQ(aFrame, rig.frameOf("menuA"));
    EXPECT_EQ(bFrame, rig.frameOf("menuB"));
    EXPECT_EQ(0, rig.menu.GetStackSize());
    EXPECT_EQ(rig.menu.GetRootMovie(), rig.menu.GetTopCharacter());
}

TEST(MenuStates, EventsGoToTheOwningStateAndFscommandsToTheCurrentOne)
{
    StateRig rig;
    rig.menu.PushMenu("menuA");
    rig.menu.PushMenu("menuB");
    rig.update();
    rig.log.clear();
    // Drained here so that the trace check below sees the tap alone.
    rig.traces();
    // A tap inside the covered screen, drawn from the root movie, reaches the state of that screen.
    rig.menu.SetTopCharacter(rig.menu.GetRootMovie());
    rig.tap(150, 120);
    EXPECT_EQ("menuA:event 2 btnA", rig.log.back());
    for (const std::string& l : rig.log)
        EXPECT_EQ(0u, l.rfind("menuA:", 0)) << l;
    EXPECT_EQ(Lines{"onRelease btnA"}, rig.traces());
    // A tap on menuB's button reaches menuB.
    rig.log.clear();
    rig.tap(150, 220);
    EXPECT_EQ("menuB:event 2 btnB", rig.log.back());
    // A script fscommand from any clip reaches the current state.
    rig.log.clear();
    // SetTopCharacter did not touch the stack, so menuB is still the current state.
    EXPECT_TRUE(RoradeVO::InvokeASCallback(rig.menu.Find("menuB"), "send", nullptr, 0));
    EXPECT_EQ(Lines{"menuB:fscommand quit now"}, rig.log);
}

TEST(MenuStates, SetFocusDefaultFocusesTheFirstVisibleEnabledButton)
{
    StateRig rig;
    rig.menu.PushMenu("menuA");
    rig.menu.SetFocusDefault();
    EXPECT_EQ(rig.menu.Find("btnA"), rig.menu.GetFocus(0));
    rig.menu.Find("btnA")->set_member(ut_stringi("enabled"), as_value(false));
    // With its only button disabled, the second call clears the focus instead of leaving it on
    // btnA.
    rig.menu.SetFocusDefault();
    EXPECT_EQ(nullptr, rig.menu.GetFocus(0));
}

TEST(MenuStates, StateNamesAreKeptUpTo63Bytes)
{
    const std::string name63(63, 'm');
    RezoVE::State kept(name63.c_str());
    EXPECT_EQ(name63, kept.GetName());
    RezoVE::State cut((name63 + "xyz").c_str());
    EXPECT_EQ(name63, cut.GetName());

    // A 63-byte name is found by SetMenu.
    MenuMovie m;
    const uint16_t screen = m.clip(MenuMovie::menuFrames(), {});
    MenuRig<> rig(m.movie({{screen, name63, 1}}));
    Lines log;
    RecordingState s(name63.c_str(), &log);
    rig.menu.RegisterState(&s, nullptr);
    rig.menu.PushMenu(name63.c_str());
    EXPECT_EQ(&s, rig.menu.GetCurrent());
}

TEST(MenuStates, UnloadForgetsTheStatesAndResetsTheControllers)
{
    StateRig rig;
    rig.menu.PushMenu("menuA");
    rig.menu.SetFocusDefault();
    rig.menu.Unload();
    EXPECT_EQ(0, rig.menu.GetStackSize());
    EXPECT_EQ(nullptr, rig.menu.GetFocus(0));
    EXPECT_EQ(nullptr, rig.menu.GetRoot());
}

}  // namespace test_MenuStateTest
}  // namespace
