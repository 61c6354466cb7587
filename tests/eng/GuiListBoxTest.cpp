/*
 * Drives a list box with synthetic mouse, key and character events and checks its selection,
 * scroll bar, colours and attributes. The fixture places the list under a parent that records the
 * events reaching it, so a test can tell a changed selection from a repeated one. Click and
 * type-to-search results depend on the engine timer, which the fixture sets to 10000 and the tests
 * then move forward by hand. A test must therefore set the time before the event that depends on
 * it.
 */
#include "eng/gui/CGUIListBox.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUIScrollBar.h"
#include "eng/io/CAttributes.h"
#include "eng/os/Timer.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_GuiListBoxTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::keyEvent;
using testkit::mouseEvent;

namespace {

// Builds a list 140 wide and 100 high with the given number of items. The timer is global state,
// so the constructor sets it before the widgets exist and the destructor puts it back to 0 for
// later tests.
struct ListFixture {
    explicit ListFixture(u32 count = 5, bool moveOverSelect = false)
    {
        os::Timer::setTime(10000);
        parent = new testkit::GuiRecordingParent(t.Environment, t.root());
        IGUIListBox* made = t.Environment->addListBox(rect<s32>(10, 10, 150, 110), parent, 2, true);
        list = static_cast<CGUIListBox*>(made);
        // Selecting on hover is asked for through the constructor, so the first list is removed
        // and another built in its place. The drop gives up the creating reference, and the
        // parent's own keeps the list alive.
        if (moveOverSelect) {
            list->remove();
            list = new CGUIListBox(t.Environment, parent, 2, rect<s32>(10, 10, 150, 110), true, true, true);
            list->drop();
        }
        static const wchar_t* const names[] = {L"alpha", L"beta", L"Brown", L"bravo", L"gamma", L"delta", L"echo",
                                               L"fox",   L"golf", L"hotel"};
        for (u32 i = 0; i < count; ++i)
            list->addItem(names[i % 10]);
        // The row height is read from the list, so the tests hold whatever font the skin uses.
        h = list->getItemHeight();
    }
    ~ListFixture() { os::Timer::setTime(0); }
    // The pointer y of the middle of a row.
    s32 rowY(s32 row) const { return 10 + row * h + h / 2; }
    // Both halves are needed, because the selection is reported on release, not on press.
    void clickRow(s32 row)
    {
        list->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, rowY(row)));
        list->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, rowY(row)));
    }
    // Sends key code 0 with a character, so the list can react to the character alone.
    void type(wchar_t c) { list->onEvent(keyEvent((EKEY_CODE)0, true, c)); }
    int changed() const { return parent->count(EGET_LISTBOX_CHANGED); }
    int again() const { return parent->count(EGET_LISTBOX_SELECTED_AGAIN); }
    testkit::GuiTestEnvironment t;
    testkit::GuiRecordingParent* parent;
    CGUIListBox* list;
    s32 h = 0;
};

// With rows 20 high, five fit; two more give a maximum of 7 * 20 - 100 = 40, the part of the
// content that does not fit. The fatal height check comes first because the height is a divisor.
TEST(GuiListBox, ScrollBarShowsWhenItemsDoNotFit)
{
    ListFixture f(0);
    ASSERT_GT(f.h, 0);
    const s32 fit = 100 / f.h;
    for (s32 i = 0; i < fit; ++i)
        f.list->addItem(L"row");
    EXPECT_FALSE(f.list->getScrollBar()->isVisible());
    f.list->addItem(L"row");
    f.list->addItem(L"row");
    EXPECT_TRUE(f.list->getScrollBar()->isVisible());
    EXPECT_EQ((fit + 2) * f.h - 100, f.list->getScrollBar()->getMax());
    f.list->setSelected(fit + 1);
    EXPECT_GT(f.list->getScrollBar()->getPos(), 0);
    f.list->clear();
    EXPECT_FALSE(f.list->getScrollBar()->isVisible());
    EXPECT_EQ(0, f.list->getScrollBar()->getPos());
    EXPECT_EQ(-1, f.list->getSelected());
}

TEST(GuiListBox, ClickingAgainWithinHalfASecond)
{
    ListFixture f;
    f.clickRow(2);
    EXPECT_EQ(2, f.list->getSelected());
    EXPECT_EQ(1, f.changed());
    os::Timer::setTime(10400);
    f.clickRow(2);
    EXPECT_EQ(1, f.again());
    // The third click comes 600 ms after the second, so it counts as a change although the row is
    // the same; the click after 400 ms counted as a repeat.
    os::Timer::setTime(11000);
    f.clickRow(2);
    EXPECT_EQ(2, f.changed());
    EXPECT_EQ(1, f.again());
    // Pressing on one row and releasing on another selects the other.
    os::Timer::setTime(12000);
    f.list->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, f.rowY(0)));
    f.list->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 20, f.rowY(3)));
    EXPECT_EQ(3, f.list->getSelected());
    EXPECT_EQ(2, f.changed()); // hovering reports nothing
    // The move has already selected row 3 and no time has passed, so the release reports a repeat
    // and not a change.
    f.list->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, f.rowY(3)));
    EXPECT_EQ(2, f.again());
}

TEST(GuiListBox, RemovalKeepsTheSelectedItem)
{
    ListFixture f;
    f.list->setSelected(3);
    // Removing a row above the selection shifts the index from 3 to 2, so it still points at
    // "bravo". Removing the selected row itself clears the selection.
    f.list->removeItem(1);
    EXPECT_EQ(2, f.list->getSelected());
    EXPECT_STREQ(L"bravo", f.list->getListItem(2));
    f.list->removeItem(2);
    EXPECT_EQ(-1, f.list->getSelected());
    // With nothing selected, the -1 must not be shifted down to -2.
    f.list->removeItem(0);
    EXPECT_EQ(-1, f.list->getSelected());
    f.list->removeItem(99);
    EXPECT_EQ(2u, f.list->getItemCount());
    EXPECT_EQ(nullptr, f.list->getListItem(7));
    EXPECT_EQ(-1, f.list->getIcon(7));
    // Past the count appends.
    EXPECT_EQ(2, f.list->insertItem(50, L"last", -1));
    EXPECT_STREQ(L"last", f.list->getListItem(2));
}

TEST(GuiListBox, KeysMoveTheSelection)
{
    ListFixture f;
    f.list->onEvent(keyEvent(KEY_END, true));
    EXPECT_EQ(4, f.list->getSelected());
    EXPECT_EQ(1, f.changed());
    // Already on the last row, so the selection stays and no event is sent.
    f.list->onEvent(keyEvent(KEY_DOWN, true));
    EXPECT_EQ(4, f.list->getSelected());
    EXPECT_EQ(1, f.changed());
    f.list->onEvent(keyEvent(KEY_PRIOR, true));
    EXPECT_EQ(0, f.list->getSelected());
    // Return acts on key release and reports the current row as selected again.
    f.list->onEvent(keyEvent(KEY_RETURN, false));
    EXPECT_EQ(1, f.again());

    ListFixture empty(0);
    empty.list->onEvent(keyEvent(KEY_HOME, true));
    EXPECT_EQ(-1, empty.list->getSelected());
}

// Characters 100 ms apart extend the word, so "b", "br", "bra" lead to rows 1, 2 and 3. After a
// gap of 800 ms a new word starts, and the search goes on from the row after the selection.
TEST(GuiListBox, TypeToSearchIgnoresCaseAndWraps)
{
    ListFixture f; // alpha beta Brown bravo gamma
    f.type(L'b');
    EXPECT_EQ(1, f.list->getSelected());
    os::Timer::setTime(10100);
    f.type(L'r');
    EXPECT_EQ(2, f.list->getSelected()); // "Brown" matches "br"
    os::Timer::setTime(10200);
    f.type(L'a');
    EXPECT_EQ(3, f.list->getSelected());
    os::Timer::setTime(11000);
    f.type(L'b');
    EXPECT_EQ(1, f.list->getSelected()); // wraps past the end
    os::Timer::setTime(11100);
    f.type(L'b'); // a repeat does not lengthen the word
    EXPECT_EQ(2, f.list->getSelected());
    os::Timer::setTime(13000);
    // A character without a match leaves the selection where it was.
    f.type(L'z');
    EXPECT_EQ(2, f.list->getSelected());
}

TEST(GuiListBox, MoveOverSelectAndWheel)
{
    ListFixture f(20, true);
    f.list->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 20, f.rowY(2)));
    EXPECT_EQ(2, f.list->getSelected());
    EXPECT_EQ(0u, f.parent->Events.size());
    // Two notches down move the bar by 20, and the selection does not follow the scrolling.
    f.list->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, f.rowY(2), -2.f));
    EXPECT_EQ(20, f.list->getScrollBar()->getPos());
    EXPECT_EQ(2, f.list->getSelected());
}

TEST(GuiListBox, OverrideColourDrawsUnlessSelected)
{
    ListFixture f(2);
    f.list->setItemOverrideColor(0, EGUI_LBC_TEXT, video::SColor(0xFFFF0000u));
    EXPECT_TRUE(f.list->hasItemOverrideColor(0, EGUI_LBC_TEXT));
    EXPECT_FALSE(f.list->hasItemOverrideColor(0, EGUI_LBC_ICON));
    EXPECT_FALSE(f.list->hasItemOverrideColor(9, EGUI_LBC_TEXT));
    // Earlier operations are cleared so that the search for red covers this one draw.
    f.t.Painter.Ops.clear();
    f.list->draw();
    bool red = false;
    for (const auto& op : f.t.Painter.Ops)
        red = red || op.color() == 0xFFFF0000u;
    EXPECT_TRUE(red);
    f.list->setSelected(0);
    f.t.Painter.Ops.clear();
    f.list->draw();
    red = false;
    for (const auto& op : f.t.Painter.Ops)
        red = red || op.color() == 0xFFFF0000u;
    EXPECT_FALSE(red);
}

// The count goes past 255 on purpose: an index squeezed into eight bits would turn 256 into 0.
// That is why the override colour is set on item 256 and item 0 is checked for not having it. The
// first item's attribute has no number, the next is "text1".
TEST(GuiListBox, AttributesOf300ItemsRoundTrip)
{
    ListFixture f(0);
    for (u32 i = 0; i < 300; ++i)
        f.list->addItem((L"item " + std::to_wstring(i)).c_str(), 0);
    f.list->setItemOverrideColor(256, EGUI_LBC_TEXT_HIGHLIGHT, video::SColor(0xFF00FF00u));
    io::IAttributes* attributes = new io::CAttributes();
    f.list->serializeAttributes(attributes);
    EXPECT_TRUE(attributes->existsAttribute("text"));
    EXPECT_TRUE(attributes->existsAttribute("text1"));
    EXPECT_TRUE(attributes->existsAttribute("text299"));
    IGUIElement* made = f.t.Environment->addGUIElement("listBox");
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(EGUIET_LIST_BOX, made->elementType());
    made->deserializeAttributes(attributes);
    auto* copy = static_cast<IGUIListBox*>(made);
    ASSERT_EQ(300u, copy->getItemCount());
    EXPECT_STREQ(L"item 0", copy->getListItem(0));
    EXPECT_STREQ(L"item 256", copy->getListItem(256));
    // The items were added with icon 0, yet the copy reports -1: the icon does not survive the
    // round trip.
    EXPECT_EQ(-1, copy->getIcon(5));
    EXPECT_TRUE(copy->hasItemOverrideColor(256, EGUI_LBC_TEXT_HIGHLIGHT));
    EXPECT_FALSE(copy->hasItemOverrideColor(0, EGUI_LBC_TEXT_HIGHLIGHT));
    EXPECT_EQ(0xFF00FF00u, copy->getItemOverrideColor(256, EGUI_LBC_TEXT_HIGHLIGHT).color);
    attributes->drop();
}

} // namespace

}  // namespace test_GuiListBoxTest
}  // namespace
