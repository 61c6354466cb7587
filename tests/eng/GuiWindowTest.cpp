// Windows, message boxes and modal screens: title-bar buttons, dragging, the close protocol,
// the answer keys and the modal blink.
#include "eng/gui/CGUIMessageBox.h"
#include "eng/gui/CGUIModalScreen.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
namespace test_GuiWindowTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::keyEvent;
using testkit::mouseEvent;

namespace {

// A parent that keeps (or lets go of) a window asking to close.
class ClosingParent : public testkit::GuiRecordingParent {
public:
    ClosingParent(IGUIEnvironment* env, IGUIElement* parent, bool keep) : GuiRecordingParent(env, parent), Keep(keep)
    {
    }
    // The return value is the answer to the close request: true means the parent has taken the
    // event and the window stays in the tree, false lets the window remove itself. Events other
    // than EGET_ELEMENT_CLOSED get false whatever Keep says.
    bool onEvent(const SEvent& e) override
    {
        // The base class records the event first, whatever the answer will be, because the tests
        // read count() afterwards. Its own return value is dropped on purpose.
        GuiRecordingParent::onEvent(e);
        return e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == EGET_ELEMENT_CLOSED && Keep;
    }
    bool Keep;
};

bool isChild(IGUIElement* parent, IGUIElement* child)
{
    // The child is compared by address and never dereferenced, so the search itself needs no live
    // object behind the pointer.
    const auto& c = parent->getChildren();
    return std::find(c.begin(), c.end(), child) != c.end();
}

// Builds the event that reports a click on the given button. The tests hand it straight to the
// window's onEvent, so no mouse position, hit test or focus takes part, and even a hidden button
// can be clicked.
SEvent clicked(IGUIElement* button) { return makeGUIEvent(button, nullptr, EGET_BUTTON_CLICKED); }

TEST(GuiWindow, TitleBarButtonsSitAtTheRightEdgeAndOnlyCloseShows)
{
    testkit::GuiTestEnvironment t;
    IGUIWindow* w = t.Environment->addWindow(rect<s32>(10, 10, 210, 110), false, L"Title");
    EXPECT_STREQ(L"Title", w->getText());
    // Button positions are relative to the window, which is 200 wide. Each button is 15 by 15 and
    // starts 3 below the top; the close button ends 4 before the right edge (200 - 4 = 196, 196 -
    // 15 = 181). The next ones follow to the left with a gap of 2: 179 back to 164, then 162 back
    // to 147.
    EXPECT_EQ(rect<s32>(181, 3, 196, 18), w->getCloseButton()->relativeRect());
    EXPECT_EQ(rect<s32>(164, 3, 179, 18), w->getMaximizeButton()->relativeRect());
    EXPECT_EQ(rect<s32>(147, 3, 162, 18), w->getMinimizeButton()->relativeRect());
    EXPECT_TRUE(w->getCloseButton()->isVisible());
    EXPECT_FALSE(w->getMaximizeButton()->isVisible());
    EXPECT_FALSE(w->getMinimizeButton()->isVisible());
    EXPECT_EQ(t.Environment->getSkin()->getDefaultText(EGDT_WINDOW_CLOSE), w->getCloseButton()->getToolTipText());
    EXPECT_TRUE(w->isTabGroup());
    EXPECT_GE(w->getTabOrder(), 1);

    // The buttons follow the right edge when the window grows.
    w->setRelativeRect(rect<s32>(10, 10, 310, 110));
    // The window is now 300 wide, so the button moves by the same 100 pixels, from 181 to 281, and
    // keeps its size.
    EXPECT_EQ(rect<s32>(281, 3, 296, 18), w->getCloseButton()->relativeRect());
}

TEST(GuiWindow, DragStopsOnTheParentsBorderAndGoesOnFromTheLastPoint)
{
    testkit::GuiTestEnvironment t;
    auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 400, 400));
    IGUIWindow* w = t.Environment->addWindow(rect<s32>(10, 10, 110, 60), false, nullptr, parent);
    // The point (20, 20) lies inside the window, and the press fixes the point from which the
    // first move is measured.
    EXPECT_TRUE(w->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, 20)));
    // The window moves by the difference from the press, (30, 25) - (20, 20) = (10, 5), which
    // takes its corner from (10, 10) to (20, 15).
    w->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 30, 25));
    EXPECT_EQ(rect<s32>(20, 15, 120, 65), w->relativeRect());
    // The parent spans 0 to 400 both ways. The points lie on its right border, on its left border,
    // on its bottom border and fully outside; the border itself already counts as outside.
    for (const auto& p : {core::position2d<s32>(400, 30), core::position2d<s32>(0, 30),
                          core::position2d<s32>(50, 400), core::position2d<s32>(500, 500)}) {
        // The event is still consumed although the window stays put, because the drag goes on
        // while the button is held.
        EXPECT_TRUE(w->onEvent(mouseEvent(EMIE_MOUSE_MOVED, p.X, p.Y)));
        EXPECT_EQ(rect<s32>(20, 15, 120, 65), w->relativeRect());
    }
    // The step is measured from the last accepted point (30, 25), which gives (5, 5). Had the
    // refused point (500, 500) been remembered, the window would jump by -465 and -470 instead.
    w->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 35, 30));
    EXPECT_EQ(rect<s32>(25, 20, 125, 70), w->relativeRect());
    w->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 35, 30));
    // After the release a move is no longer the window's business, so it comes back unhandled and
    // the position holds.
    EXPECT_FALSE(w->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 60, 60)));
    EXPECT_EQ(rect<s32>(25, 20, 125, 70), w->relativeRect());
}

TEST(GuiWindow, CloseAsksTheParentFirst)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "parent keeps the window" : "parent lets it go");
        // Each pass builds its own environment and tree, so the event count of the first parent
        // cannot leak into the second pass.
        testkit::GuiTestEnvironment t;
        auto* parent = new ClosingParent(t.Environment, t.root(), keep);
        IGUIWindow* w = t.Environment->addWindow(rect<s32>(10, 10, 110, 60), false, nullptr, parent);
        // In the pass where the parent lets go, the tree gives up the window. This extra reference
        // keeps the pointer valid until the matching drop at the end of the pass.
        w->grab();
        // The click counts as handled in both passes; the parent's answer decides only whether the
        // window leaves the tree.
        EXPECT_TRUE(w->onEvent(clicked(w->getCloseButton())));
        EXPECT_EQ(1, parent->count(EGET_ELEMENT_CLOSED));
        EXPECT_EQ(keep, isChild(parent, w));
        w->drop();
    }

    // Alone in the tree, the window is the last holder of itself while it closes.
    testkit::GuiTestEnvironment t;
    auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root());
    IGUIWindow* w = t.Environment->addWindow(rect<s32>(10, 10, 110, 60), false, nullptr, parent);
    // No reference is held here, so the window must survive its own onEvent until that returns.
    // Afterwards w may point to a destroyed object, which is why the next check looks at the
    // parent's list and not at w.
    EXPECT_TRUE(w->onEvent(clicked(w->getCloseButton())));
    EXPECT_TRUE(parent->getChildren().empty());

    // The hidden restore button only reports to the parent.
    IGUIWindow* other = t.Environment->addWindow(rect<s32>(10, 10, 110, 60), false, nullptr, parent);
    other->onEvent(clicked(other->getMaximizeButton()));
    EXPECT_TRUE(isChild(parent, other));
    // The same parent saw the close click of the first window too. A count of one therefore also
    // shows that the close button's click is used up by the window and not passed on as a button
    // event.
    EXPECT_EQ(1, parent->count(EGET_BUTTON_CLICKED));
}

// A message box of the given flags, 300 pixels wide, under a recording parent.
struct BoxFixture {
    explicit BoxFixture(s32 flags, bool modal = false)
    {
        // The width has to be in the skin before addMessageBox runs, because the box takes its
        // layout from the skin sizes while it is being created.
        t.Environment->getSkin()->setSize(EGDS_MESSAGE_BOX_WIDTH, 300);
        parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 600, 400));
        box = static_cast<CGUIMessageBox*>(
            t.Environment->addMessageBox(L"Question", L"Go on?", modal, flags, parent, 5));
        // An answered box takes itself out of the tree. The fixture's own reference lets the tests
        // go on asking it questions after that.
        box->grab();
    }
    // The destructor body runs before the members are destroyed, so the box is released while the
    // environment still exists.
    ~BoxFixture() { box->drop(); }
    // A box counts as open while it has any parent; for a modal box that is the modal screen and
    // not the recording parent.
    bool open() const { return box->parentElement() != nullptr; }
    // Keys go directly to the box, so the result does not depend on which element has the focus.
    void key(EKEY_CODE code, bool down) { box->onEvent(keyEvent(code, down)); }

    testkit::GuiTestEnvironment t;
    testkit::GuiRecordingParent* parent;
    CGUIMessageBox* box;
};

TEST(GuiMessageBox, ButtonsAreLaidOutFromTheSkinSizesAndTheBoxIsCentred)
{
    BoxFixture f(EMBF_OK | EMBF_CANCEL);
    EXPECT_EQ(EGUIET_MESSAGE_BOX, f.box->elementType());
    EXPECT_STREQ(L"Question", f.box->getText());
    ASSERT_NE(nullptr, f.box->getButton(EMBF_OK));
    ASSERT_NE(nullptr, f.box->getButton(EMBF_CANCEL));
    EXPECT_EQ(nullptr, f.box->getButton(EMBF_YES));
    // Each button takes 80 pixels plus a gap of 15, and the gap after the last one is counted as
    // well. Two buttons need 190, so the row starts at (300 - 190) / 2 = 55 and the second button
    // at 55 + 95 = 150.
    EXPECT_EQ(55, f.box->getButton(EMBF_OK)->relativeRect().UpperLeftCorner.X);
    EXPECT_EQ(150, f.box->getButton(EMBF_CANCEL)->relativeRect().UpperLeftCorner.X);
    EXPECT_EQ(80, f.box->getButton(EMBF_OK)->relativeRect().getWidth());
    EXPECT_STREQ(f.t.Environment->getSkin()->getDefaultText(EGDT_MSG_BOX_CANCEL),
                 f.box->getButton(EMBF_CANCEL)->getText());
    // The restore and minimize buttons left the box.
    EXPECT_EQ(nullptr, f.box->getMaximizeButton()->parentElement());

    // The text height depends on the font, so it is read from the box and the expected values are
    // built on it. With a height of 12 the box would be 104 high, start at (400 - 104) / 2 = 148
    // and have its buttons at 59.
    const s32 h = f.box->getStaticText()->getTextHeight();
    EXPECT_GT(h, 0);
    const s32 height = h + 75 + 17;
    EXPECT_EQ(height, f.box->relativeRect().getHeight());
    EXPECT_EQ((400 - height) / 2, f.box->relativeRect().UpperLeftCorner.Y);
    EXPECT_EQ(17 + 15 + h + 15, f.box->getButton(EMBF_OK)->relativeRect().UpperLeftCorner.Y);
    // With both buttons present, OK receives the focus as soon as the box opens.
    EXPECT_TRUE(f.t.Environment->hasFocus(f.box->getButton(EMBF_OK)));
}

struct KeyCase {
    const char* name;
    s32 flags;
    // Keys in the order they are sent; the bool is true for a press and false for a release.
    std::vector<std::pair<EKEY_CODE, bool>> keys;
    EGUI_EVENT_TYPE ending; // EGET_ELEMENT_FOCUS_LOST: the box stays open
};

TEST(GuiMessageBox, AnswerKeysEndTheBoxOnTheirRelease)
{
    // None of the cases ends with a lost focus as its answer, so this value is free to mean that
    // the box must stay open.
    const EGUI_EVENT_TYPE open = EGET_ELEMENT_FOCUS_LOST;
    // A key answers when its button exists and the press came before the release. Without an OK
    // button return does nothing, and a release alone does nothing either. Escape needs no Cancel
    // button: with flags 0 the close button is enough and the answer is still a cancel.
    const KeyCase cases[] = {
        {"return", EMBF_OK | EMBF_CANCEL, {{KEY_RETURN, true}, {KEY_RETURN, false}}, EGET_MESSAGEBOX_OK},
        {"return without OK", EMBF_CANCEL, {{KEY_RETURN, true}, {KEY_RETURN, false}}, open},
        {"Y then N without No", EMBF_YES, {{KEY_KEY_Y, true}, {KEY_KEY_N, false}}, open},
        {"Y", EMBF_YES | EMBF_NO, {{KEY_KEY_Y, true}, {KEY_KEY_Y, false}}, EGET_MESSAGEBOX_YES},
        {"N", EMBF_YES | EMBF_NO, {{KEY_KEY_N, true}, {KEY_KEY_N, false}}, EGET_MESSAGEBOX_NO},
        {"escape", EMBF_OK | EMBF_CANCEL, {{KEY_ESCAPE, true}, {KEY_ESCAPE, false}}, EGET_MESSAGEBOX_CANCEL},
        {"escape twice takes the marks back",
         EMBF_OK | EMBF_CANCEL,
         {{KEY_ESCAPE, true}, {KEY_ESCAPE, true}, {KEY_ESCAPE, false}},
         open},
        {"escape with the close button alone", 0, {{KEY_ESCAPE, true}, {KEY_ESCAPE, false}}, EGET_MESSAGEBOX_CANCEL},
        {"a release without a press", EMBF_OK, {{KEY_RETURN, false}}, open},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An answered box has left the tree and cannot be used again, so each case gets a new one.
        BoxFixture f(c.flags);
        for (const auto& k : c.keys)
            f.key(k.first, k.second);
        if (c.ending == open) {
            EXPECT_TRUE(f.open());
            EXPECT_TRUE(f.parent->Events.empty() || f.parent->count(EGET_MESSAGEBOX_OK) +
                                                            f.parent->count(EGET_MESSAGEBOX_CANCEL) +
                                                            f.parent->count(EGET_MESSAGEBOX_YES) +
                                                            f.parent->count(EGET_MESSAGEBOX_NO) ==
                                                        0);
        } else {
            EXPECT_FALSE(f.open());
            EXPECT_EQ(1, f.parent->count(c.ending));
        }
    }
}

TEST(GuiMessageBox, EscapePressedTwiceClearsTheAnswerMarksButNotCancel)
{
    BoxFixture f(EMBF_OK | EMBF_CANCEL);
    f.key(KEY_RETURN, true);
    EXPECT_TRUE(f.box->getButton(EMBF_OK)->isPressed());
    f.key(KEY_ESCAPE, true);
    // The first escape withdraws the return key's press from OK, so a later release of return has
    // nothing left to confirm.
    EXPECT_FALSE(f.box->getButton(EMBF_OK)->isPressed());
    f.key(KEY_ESCAPE, true);
    // Cancel still looks pressed after the second escape, while the table above expects no answer
    // from the release that follows two presses. The look of the button is thus not enough to tell
    // what a release will do.
    EXPECT_TRUE(f.box->getButton(EMBF_CANCEL)->isPressed());
}

TEST(GuiMessageBox, ButtonsAnswerAndTheBoxLeavesEvenWhenTheParentIgnoresIt)
{
    const std::pair<EMESSAGE_BOX_FLAG, EGUI_EVENT_TYPE> answers[] = {{EMBF_OK, EGET_MESSAGEBOX_OK},
                                                                      {EMBF_CANCEL, EGET_MESSAGEBOX_CANCEL},
                                                                      {EMBF_YES, EGET_MESSAGEBOX_YES},
                                                                      {EMBF_NO, EGET_MESSAGEBOX_NO}};
    for (const auto& a : answers) {
        BoxFixture f(EMBF_OK | EMBF_CANCEL | EMBF_YES | EMBF_NO);
        EXPECT_TRUE(f.box->onEvent(clicked(f.box->getButton(a.first))));
        EXPECT_EQ(1, f.parent->count(a.second));
        EXPECT_FALSE(f.open());
    }
    BoxFixture f(EMBF_OK);
    f.box->onEvent(clicked(f.box->getCloseButton()));
    // The title-bar button of a box is reported as a cancel, even though this box was created
    // without a Cancel button, and the plain window event for closing is not sent.
    EXPECT_EQ(1, f.parent->count(EGET_MESSAGEBOX_CANCEL));
    EXPECT_EQ(0, f.parent->count(EGET_ELEMENT_CLOSED));
}

TEST(GuiMessageBox, FlagsAndTextComeBackFromAttributes)
{
    BoxFixture f(EMBF_YES | EMBF_NO);
    io::IAttributes* a = f.t.FileSystem->createEmptyAttributes();
    f.box->serializeAttributes(a);
    EXPECT_TRUE(a->getBool("YesButton"));
    EXPECT_FALSE(a->getBool("OkayButton"));
    a->setAttribute("OkayButton", true);
    a->setAttribute("YesButton", false);
    a->setAttribute("MessageText", L"Changed");
    // Reading the attributes back has to rebuild the button row: OK is created, Yes is removed,
    // and No stays because its entry was written by the serialization and left unchanged.
    f.box->deserializeAttributes(a);
    a->drop();
    EXPECT_NE(nullptr, f.box->getButton(EMBF_OK));
    EXPECT_EQ(nullptr, f.box->getButton(EMBF_YES));
    EXPECT_NE(nullptr, f.box->getButton(EMBF_NO));
    EXPECT_STREQ(L"Changed", f.box->getStaticText()->getText());
}

TEST(GuiModalScreen, KeepsTheFocusBlinksAndGoesWithItsLastChild)
{
    // The blink depends on the clock, so the test sets the time by hand at every step instead of
    // waiting.
    os::Timer::setTime(10000);
    BoxFixture f(EMBF_OK, true);
    IGUIElement* screen = f.box->parentElement();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(EGUIET_MODAL_SCREEN, screen->elementType());
    EXPECT_EQ(f.parent, screen->parentElement());
    // The screen covers its parent exactly, so a click inside the parent but beside the box lands
    // on the screen.
    EXPECT_EQ(f.parent->absoluteRect(), screen->absoluteRect());

    // The focus cannot leave the screen's subtree.
    auto* outside = new testkit::GuiRecordingParent(f.t.Environment, f.t.root(), rect<s32>(700, 0, 800, 100));
    EXPECT_FALSE(f.t.Environment->setFocus(outside));
    EXPECT_TRUE(f.t.Environment->hasFocus(f.box->getButton(EMBF_OK)));

    // A click beside the box, on the screen, makes the box blink for 300 ms.
    os::Timer::setTime(20000);
    EXPECT_TRUE(f.t.Environment->postEventFromUser(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 5, 5)));
    // The blink is drawn as a filled rectangle one pixel larger than the box on each side, so this
    // grown rectangle identifies it among the other fills.
    rect<s32> frame = f.box->absoluteRect();
    frame.UpperLeftCorner -= core::position2d<s32>(1, 1);
    frame.LowerRightCorner += core::position2d<s32>(1, 1);
    // Draws the screen at the given time and counts the fills that match the frame. The recorded
    // operations are cleared first, otherwise frames of earlier calls would be counted again.
    auto frames = [&](u32 time) {
        os::Timer::setTime(time);
        f.t.Painter.Ops.clear();
        screen->draw();
        int n = 0;
        for (const auto& op : f.t.Painter.Ops)
            n += op.kind == testkit::Recording2DDriver::Fill && op.rect == frame;
        return n;
    };
    // The phase is the time divided by 70, and the frame shows in odd phases. The click came at
    // 20000: 20100 is phase 287, so it shows; 20170 is phase 288, so it does not; 20380 is phase
    // 291, odd again, but more than 300 ms after the click.
    EXPECT_EQ(1, frames(70 * 287 + 10)); // 100 ms on, an odd phase
    EXPECT_EQ(0, frames(70 * 288 + 10)); // an even one
    EXPECT_EQ(0, frames(70 * 291 + 10)); // 380 ms on: over

    // OK removes the box, and the empty screen removes itself.
    screen->grab();
    f.key(KEY_RETURN, true);
    f.key(KEY_RETURN, false);
    EXPECT_EQ(1, f.parent->count(EGET_MESSAGEBOX_OK));
    EXPECT_EQ(nullptr, screen->parentElement());
    EXPECT_FALSE(isChild(f.parent, screen));
    screen->drop();
    // The clock is shared by the whole process, so the time set here is put back to zero for the
    // tests that follow.
    os::Timer::setTime(0);
}

TEST(GuiModalScreen, AChildAddedGetsTheFocus)
{
    testkit::GuiTestEnvironment t;
    IGUIElement* screen = t.Environment->addModalScreen(nullptr);
    IGUIWindow* w = t.Environment->addWindow(rect<s32>(10, 10, 110, 60), false, nullptr, screen);
    EXPECT_TRUE(t.Environment->hasFocus(w));

    testkit::GuiTestEnvironment other;
    // With the modal flag the environment puts a modal screen between the root and the window by
    // itself, and the focus still ends on the window.
    IGUIWindow* modal = other.Environment->addWindow(rect<s32>(10, 10, 110, 60), true);
    EXPECT_EQ(EGUIET_MODAL_SCREEN, modal->parentElement()->elementType());
    EXPECT_TRUE(other.Environment->hasFocus(modal));
}

} // namespace

}  // namespace test_GuiWindowTest
}  // namespace
