/*
 * Drives a scroll bar and a spin box with hand-made events and reads back their position or text
 * and the events they report. Two fixtures build a GUI environment, a parent that counts reports,
 * and the control under test beneath it. Events go straight to the control's onEvent, so an arrow
 * click is a button event naming its caller, not a mouse press at the arrow's place. Geometry
 * tests rest on square arrow buttons at both ends of the bar, with the slider travelling between
 * them. One test replaces the timer source that all code shares and resets it at its end.
 */
#include "eng/gui/CGUIButton.h"
#include "eng/gui/CGUIScrollBar.h"
#include "eng/gui/CGUISpinBox.h"
#include "eng/gui/IGUIEditBox.h"
#include "eng/io/CAttributes.h"
#include "eng/os/Timer.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
namespace test_GuiScrollBarSpinBoxTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::keyEvent;
using testkit::mouseEvent;

namespace {

// Hangs the bar below a recording parent, so changes() gives the number of change reports since
// construction. The parent and bar pointers are not deleted here.
struct BarFixture {
    explicit BarFixture(const rect<s32>& r = rect<s32>(0, 0, 20, 200))
    {
        parent = new testkit::GuiRecordingParent(t.Environment, t.root());
        bar = static_cast<CGUIScrollBar*>(t.Environment->addScrollBar(false, r, parent, 5));
    }
    int changes() const { return parent->count(EGET_SCROLL_BAR_CHANGED); }
    void click(CGUIButton* button) { bar->onEvent(makeGUIEventFor(button)); }
    // Caller is what tells the two arrow buttons apart, as nothing else in the event differs.
    // Being static, it also serves the spin box tests, which have no bar.
    static SEvent makeGUIEventFor(IGUIElement* caller)
    {
        SEvent e;
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.Caller = caller;
        e.GUIEvent.Element = nullptr;
        e.GUIEvent.EventType = EGET_BUTTON_CLICKED;
        return e;
    }
    testkit::GuiTestEnvironment t;
    testkit::GuiRecordingParent* parent;
    CGUIScrollBar* bar;
};

TEST(GuiScrollBar, DefaultsArrowsAndMax)
{
    BarFixture f;
    EXPECT_EQ(0, f.bar->getPos());
    EXPECT_EQ(100, f.bar->getMax());
    EXPECT_EQ(10, f.bar->getSmallStep());
    EXPECT_EQ(50, f.bar->getLargeStep());
    // Steps of zero or less are refused and the earlier values stay.
    f.bar->setSmallStep(0);
    f.bar->setLargeStep(-4);
    EXPECT_EQ(10, f.bar->getSmallStep());
    EXPECT_EQ(50, f.bar->getLargeStep());

    // setPos reports nothing, so the count below starts with the first click. 95 + 10 = 105 is
    // held at 100.
    f.bar->setPos(95);
    f.click(f.bar->downButton());
    EXPECT_EQ(100, f.bar->getPos());
    EXPECT_EQ(1, f.changes());
    f.click(f.bar->downButton());
    EXPECT_EQ(100, f.bar->getPos());
    EXPECT_EQ(2, f.changes()); // sent even without a change
    f.click(f.bar->upButton());
    EXPECT_EQ(90, f.bar->getPos());

    // Lowering the maximum pulls the position down with it. With a maximum of 0 there is nowhere
    // to go, so both arrows are disabled, and a negative maximum ends up as 0.
    f.bar->setPos(50);
    f.bar->setMax(20);
    EXPECT_EQ(20, f.bar->getPos());
    f.bar->setMax(0);
    EXPECT_EQ(0, f.bar->getPos());
    EXPECT_FALSE(f.bar->upButton()->isEnabled());
    EXPECT_FALSE(f.bar->downButton()->isEnabled());
    f.bar->setMax(-5);
    EXPECT_EQ(0, f.bar->getMax());
}

// Equal from and to mark a key with nowhere left to go, for which the test expects no report.
struct KeyCase {
    EKEY_CODE key;
    s32 from;
    s32 to;
};

TEST(GuiScrollBar, KeysMoveAndReportOnlyChanges)
{
    // Page keys use the large step of 50: 70 - 50 = 20, while 70 + 50 = 120 stops at 100. Arrow
    // keys move by the small step of 10.
    const KeyCase cases[] = {{KEY_HOME, 40, 0}, {KEY_END, 40, 100}, {KEY_PRIOR, 70, 20}, {KEY_NEXT, 70, 100},
                             {KEY_UP, 40, 30},  {KEY_LEFT, 40, 30}, {KEY_DOWN, 40, 50}, {KEY_RIGHT, 40, 50},
                             {KEY_HOME, 0, 0},  {KEY_END, 100, 100}};
    for (const KeyCase& c : cases) {
        BarFixture f;
        f.bar->setPos(c.from);
        EXPECT_TRUE(f.bar->onEvent(keyEvent(c.key, true)));
        EXPECT_EQ(c.to, f.bar->getPos()) << c.key;
        EXPECT_EQ(c.from != c.to ? 1 : 0, f.changes()) << c.key;
        // Letting go of the key must not step a second time.
        f.bar->onEvent(keyEvent(c.key, false));
        EXPECT_EQ(c.to, f.bar->getPos()) << c.key;
    }
}

// Steps as large as the range (as a GUI file may give them) move to the end instead of wrapping
// around to 0.
TEST(GuiScrollBar, StepsThatPassTheEndStopAtMax)
{
    // From position 5 the plain sum 5 + 2147483647 does not fit an s32, so the step has to be
    // limited without relying on that sum.
    const s32 big = 2147483647;
    const struct {
        const char* how;
        void (*step)(BarFixture&);
    } cases[] = {
        {"page down", [](BarFixture& f) { f.bar->onEvent(keyEvent(KEY_NEXT, true)); }},
        {"down key", [](BarFixture& f) { f.bar->onEvent(keyEvent(KEY_DOWN, true)); }},
        {"down button", [](BarFixture& f) { f.click(f.bar->downButton()); }},
        {"wheel", [](BarFixture& f) {
             // Without the focus the bar ignores the wheel and this case would stay at 5.
             f.t.Environment->setFocus(f.bar);
             f.bar->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 10, 100, -1.f));
         }},
    };
    for (const auto& c : cases) {
        BarFixture f;
        f.bar->setMax(big);
        f.bar->setSmallStep(big);
        f.bar->setLargeStep(big);
        f.bar->setPos(5);
        c.step(f);
        EXPECT_EQ(big, f.bar->getPos()) << c.how;
    }
}

TEST(GuiScrollBar, WheelNeedsTheFocus)
{
    BarFixture f;
    f.bar->setPos(50);
    // No focus yet, so neither the position nor the count may change.
    f.bar->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 10, 100, -1.f));
    EXPECT_EQ(50, f.bar->getPos());
    EXPECT_EQ(0, f.changes());
    f.t.Environment->setFocus(f.bar);
    // A negative wheel value moves towards the maximum: one notch of -1 adds the small step, 50 +
    // 10 = 60.
    f.bar->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 10, 100, -1.f));
    EXPECT_EQ(60, f.bar->getPos());
    f.bar->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 10, 100, 0.5f)); // truncated to 0, still reported
    EXPECT_EQ(60, f.bar->getPos());
    EXPECT_EQ(2, f.changes());
}

TEST(GuiScrollBar, SliderOfTheTwentyByTwoHundredBar)
{
    BarFixture f(rect<s32>(10, 30, 30, 230));
    f.bar->setPos(50);
    f.t.Painter.Ops.clear();
    f.bar->draw();
    ASSERT_FALSE(f.t.Painter.Ops.empty());
    EXPECT_EQ(rect<s32>(10, 30, 30, 230), f.t.Painter.Ops[0].rect); // the tray
    // The slider pane lies between the arrow buttons.
    rect<s32> slider(10, 1000, 30, -1000);
    // The arrows cover y 30 to 50 and 210 to 230, so whatever is drawn wholly between 50 and 210
    // belongs to the slider. Its box starts inside out, 1000 to -1000, so that the first match
    // sets both edges and later ones widen them.
    for (size_t i = 1; i < f.t.Painter.Ops.size(); ++i) {
        const rect<s32>& r = f.t.Painter.Ops[i].rect;
        if (r.UpperLeftCorner.Y >= 50 && r.LowerRightCorner.Y <= 210) {
            slider.UpperLeftCorner.Y = std::min(slider.UpperLeftCorner.Y, r.UpperLeftCorner.Y);
            slider.LowerRightCorner.Y = std::max(slider.LowerRightCorner.Y, r.LowerRightCorner.Y);
        }
    }
    // The travel is 200 less two arrows and the slider, 20 each, so 140 pixels. Position 50 of 100
    // is 70 pixels down: 30 + 20 + 70 = 120 for the top edge and 140 for the bottom.
    EXPECT_EQ(30 + 90, slider.UpperLeftCorner.Y);
    EXPECT_EQ(30 + 110, slider.LowerRightCorner.Y);

    // Dragging the slider follows the pointer.
    f.bar->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, 30 + 100));
    // The press hit the middle of the slider. Pointer y 60 stands for position 0 and y 200 for
    // 100, so y 130 gives 70 / 140 * 100 = 50, which is no change and adds no report.
    f.bar->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 20, 30 + 30 + 70));
    EXPECT_EQ(50, f.bar->getPos());
    f.bar->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 20, 30 + 30 + 140));
    EXPECT_EQ(100, f.bar->getPos());
    // The release sets the position too: y 60 brings it back to 0. Together with the move to 100
    // this makes the two reports.
    f.bar->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, 30 + 30));
    EXPECT_EQ(0, f.bar->getPos());
    EXPECT_EQ(2, f.changes());
    // The drag is over, so moving the pointer has no effect.
    f.bar->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 20, 30 + 100));
    EXPECT_EQ(0, f.bar->getPos());
}

// The slider dragged to the end of a bar whose range is as large as an int reaches the end,
// not the start: the position from the pointer is the whole range there.
TEST(GuiScrollBar, SliderDraggedToTheEndOfTheLargestRange)
{
    BarFixture f(rect<s32>(10, 30, 30, 230));
    f.bar->setMax(2147483647);
    f.bar->draw();
    // At pos 0 the slider spans 30 + 20 to 30 + 40; the end of its travel lies 30 + 30 + 140 down.
    f.bar->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, 30 + 30));
    // The pointer is 140 of 140 pixels along. An f32 cannot hold 2147483647 and rounds it to
    // 2147483648, one more than an s32 can take, which makes this end the critical one.
    f.bar->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 20, 30 + 30 + 140));
    EXPECT_EQ(2147483647, f.bar->getPos());
    // The release works out the position again and must reach the same end.
    f.bar->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, 30 + 30 + 140));
    EXPECT_EQ(2147483647, f.bar->getPos());
}

// The time that wallClock() hands to the timer. It sits outside the fixture because the timer
// takes a plain function pointer, which cannot carry an object; a test has to set it before
// relying on it.
u32 WallClock = 0;
u32 wallClock() { return WallClock; }

// The press only notes a target; the steps happen in draw(), paced by the clock. Moving WallClock
// without drawing would therefore change nothing.
TEST(GuiScrollBar, TrayPressRepeatsTheLargeStepByWallClock)
{
    BarFixture f;
    os::Timer::setRealTimeSource(&wallClock);
    WallClock = 1000;
    f.bar->draw();
    // (150 - 30) / 140 * 100 = 85
    f.bar->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 10, 150));
    EXPECT_EQ(0, f.bar->getPos());
    // The first step comes with the next draw after the press: 0 + 50 = 50.
    WallClock = 1001;
    f.bar->draw();
    EXPECT_EQ(50, f.bar->getPos());
    WallClock = 1201;
    f.bar->draw();
    EXPECT_EQ(50, f.bar->getPos()); // not yet 200 ms
    // 1202 - 1001 = 201 ms, just past the pause. A full step would give 100, but the bar stops at
    // the pointed position 85.
    WallClock = 1202;
    f.bar->draw();
    EXPECT_EQ(85, f.bar->getPos());
    // With the target reached, further draws neither move the bar nor report, so the count stays
    // at two.
    WallClock = 1500;
    f.bar->draw();
    EXPECT_EQ(85, f.bar->getPos());
    EXPECT_EQ(2, f.changes());
    f.bar->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 10, 150));
    // The source is set through a static call and outlives the fixture, so it is removed for the
    // tests that follow.
    os::Timer::setRealTimeSource(nullptr);
}

TEST(GuiScrollBar, BarWithoutTravelGivesPositionZero)
{
    // Two arrows and the slider, 20 pixels each, fill all 60, which leaves a travel of 0 to divide
    // by. Position 0 is the agreed answer, even though the bar stood at 40.
    BarFixture f(rect<s32>(0, 0, 20, 60));
    f.bar->setPos(40);
    f.bar->draw();
    f.bar->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 10, 30));
    f.bar->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 10, 55));
    EXPECT_EQ(0, f.bar->getPos());
}

TEST(GuiScrollBar, AttributesAndFactory)
{
    BarFixture f;
    // All four values differ from the defaults, so a copy that read nothing fails every check. 120
    // is beyond the default maximum of 100 and needs the maximum of 300 restored with it.
    f.bar->setMax(300);
    f.bar->setPos(120);
    f.bar->setSmallStep(3);
    f.bar->setLargeStep(30);
    io::IAttributes* attributes = new io::CAttributes();
    f.bar->serializeAttributes(attributes);
    IGUIElement* made = f.t.Environment->addGUIElement("scrollBar");
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(EGUIET_SCROLL_BAR, made->elementType());
    made->deserializeAttributes(attributes);
    auto* copy = static_cast<IGUIScrollBar*>(made);
    EXPECT_EQ(300, copy->getMax());
    EXPECT_EQ(120, copy->getPos());
    EXPECT_EQ(3, copy->getSmallStep());
    EXPECT_EQ(30, copy->getLargeStep());
    attributes->drop();
}

struct ParseCase {
    const char* text;
    f32 value;
};

TEST(GuiSpinBox, ParserReadsTheLeadingNumber)
{
    // In these cases an exponent counts after a decimal point, so "12.5e2" is 1250 while "1e5"
    // stops at 1. A leading plus is not accepted, trailing text is ignored, and text without a
    // number gives 0. The last two cases cover more digits than an integer type holds and an
    // exponent that runs to infinity.
    const ParseCase cases[] = {{"12.5e2", 1250.f}, {"1e5", 1.f},    {"+3", 0.f},      {"-0.25", -0.25f},
                               {"7x", 7.f},        {"", 0.f},       {"abc", 0.f},     {"2.5e-1", 0.25f},
                               {"0.123456789012345678901", 0.123456789f}, {"1.5e99999999999", INFINITY}};
    for (const ParseCase& c : cases)
        EXPECT_FLOAT_EQ(c.value, parseSpinBoxNumber(c.text)) << c.text;
}

struct SpinFixture {
    SpinFixture()
    {
        parent = new testkit::GuiRecordingParent(t.Environment, t.root());
        spin = static_cast<CGUISpinBox*>(t.Environment->addSpinBox(L"1.5", rect<s32>(0, 0, 100, 20), parent, 3));
    }
    std::wstring text() const { return spin->getText(); }
    testkit::GuiTestEnvironment t;
    testkit::GuiRecordingParent* parent;
    CGUISpinBox* spin;
};

TEST(GuiSpinBox, DecimalPlacesRangeAndButtons)
{
    SpinFixture f;
    EXPECT_EQ(L"1.5", f.text()); // the initial text is kept as given
    // Setting the places rewrites the text. -1 selects the unrounded form, which shows six
    // decimals.
    f.spin->setDecimalPlaces(2);
    EXPECT_EQ(L"1.50", f.text());
    f.spin->setDecimalPlaces(-1);
    EXPECT_EQ(L"1.500000", f.text());
    // 15 is above the new maximum, so setting the range rewrites the text as 10.
    f.spin->setText(L"15");
    f.spin->setRange(0.f, 10.f);
    EXPECT_EQ(L"10.000000", f.text());

    // A step of 1 would lead to 11, so the text stays at the limit. The click down then gives 9.
    f.spin->onEvent(BarFixture::makeGUIEventFor(f.spin->upButton()));
    EXPECT_EQ(L"10.000000", f.text());
    f.spin->onEvent(BarFixture::makeGUIEventFor(f.spin->downButton()));
    EXPECT_EQ(L"9.000000", f.text());
    EXPECT_EQ(2, f.parent->count(EGET_SPINBOX_CHANGED));

    // Without a skin sprite bank the buttons show signs.
    f.t.Environment->getSkin()->setSpriteBank(nullptr);
    // The bank is removed before this box is made, so its buttons are built without sprites.
    auto* plain = static_cast<CGUISpinBox*>(f.t.Environment->addSpinBox(L"0", rect<s32>(0, 30, 100, 50)));
    EXPECT_STREQ(L"+", plain->upButton()->getText());
    EXPECT_STREQ(L"-", plain->downButton()->getText());
}

// More decimal places than the field's 98 characters can show (a GUI file may ask for any
// number) give as many as fit, and are still written back as asked.
TEST(GuiSpinBox, DecimalPlacesBeyondTheFieldShowWhatFits)
{
    for (const s32 places : {1000, 2147483647}) {
        SpinFixture f;
        f.spin->setDecimalPlaces(places);
        // "1.5" has three characters and 95 zeros bring it to 98, which shows 96 decimal places.
        EXPECT_EQ(L"1.5" + std::wstring(95, L'0'), f.text()) << places;
        io::IAttributes* attributes = new io::CAttributes();
        f.spin->serializeAttributes(attributes);
        EXPECT_EQ(places, attributes->getInt("DecimalPlaces"));
        attributes->drop();
    }
}

TEST(GuiSpinBox, ALimitTheDecimalsCannotShowClampsOnce)
{
    SpinFixture f;
    // With no decimals the limit 0.1 is shown as "0", which reads back as less than the limit.
    // Clamping until the shown text is in range would go on forever.
    f.spin->setDecimalPlaces(0);
    f.spin->setRange(0.1f, 5.f);
    f.spin->setText(L"-3");
    EXPECT_EQ(L"0", f.text());
    // Writing to the inner edit box goes past the spin box; the enter event makes it check the
    // text, and 9 becomes 5.
    f.spin->getEditBox()->setText(L"9");
    SEvent enter = BarFixture::makeGUIEventFor(f.spin->getEditBox());
    enter.GUIEvent.EventType = EGET_EDITBOX_ENTER;
    EXPECT_TRUE(f.spin->onEvent(enter));
    EXPECT_EQ(L"5", f.text());
    EXPECT_EQ(1, f.parent->count(EGET_SPINBOX_CHANGED));
}

TEST(GuiSpinBox, AttributesAndFactory)
{
    SpinFixture f;
    f.spin->setRange(-2.f, 8.f);
    f.spin->setStepSize(0.5f);
    f.spin->setDecimalPlaces(1);
    io::IAttributes* attributes = new io::CAttributes();
    f.spin->serializeAttributes(attributes);
    IGUIElement* made = f.t.Environment->addGUIElement("spinBox");
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(EGUIET_SPIN_BOX, made->elementType());
    // The new box has its own text first, so the "1.5" checked below must come from the
    // attributes.
    EXPECT_STREQ(L"0.0", made->getText());
    made->deserializeAttributes(attributes);
    auto* copy = static_cast<IGUISpinBox*>(made);
    EXPECT_FLOAT_EQ(-2.f, copy->getMin());
    EXPECT_FLOAT_EQ(8.f, copy->getMax());
    EXPECT_FLOAT_EQ(0.5f, copy->getStepSize());
    EXPECT_STREQ(L"1.5", copy->getText());
    attributes->drop();
}

} // namespace

}  // namespace test_GuiScrollBarSpinBoxTest
}  // namespace
