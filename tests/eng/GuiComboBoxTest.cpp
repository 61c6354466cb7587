/*
 * Works a combo box with mouse, wheel and key events and with direct calls, then checks the
 * selection, the shown text, the drop-down list and the number of change events. The fixture puts
 * the box under a recording parent and fills it with numbered items. Events go to the box itself,
 * even while the list is open. getListBox() gives null while the list is closed, so the tests use
 * it to tell open from closed.
 */
#include "eng/gui/CGUIComboBox.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIListBox.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/io/CAttributes.h"
#include "eng/os/Timer.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_GuiComboBoxTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::keyEvent;
using testkit::mouseEvent;

namespace {

struct ComboFixture {
    // Fixes the shared engine time before the box is made; the destructor sets it back to zero for
    // later tests. Items count from item 0, so a text still tells its original index after other
    // items are removed.
    explicit ComboFixture(u32 count = 3)
    {
        os::Timer::setTime(10000);
        parent = new testkit::GuiRecordingParent(t.Environment, t.root());
        combo = static_cast<CGUIComboBox*>(t.Environment->addComboBox(rect<s32>(10, 10, 110, 30), parent, 4));
        for (u32 i = 0; i < count; ++i)
            combo->addItem((L"item " + std::to_wstring(i)).c_str());
    }
    ~ComboFixture() { os::Timer::setTime(0); }
    int changes() const { return parent->count(EGET_COMBO_BOX_CHANGED); }
    // A full click at a point inside the field, which spans (10, 10) to (110, 30). On a closed box
    // it opens the list.
    void clickField()
    {
        combo->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, 20));
        combo->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, 20));
    }
    testkit::GuiTestEnvironment t;
    testkit::GuiRecordingParent* parent;
    CGUIComboBox* combo;
};

TEST(GuiComboBox, FirstItemIsSelectedAndClearEmptiesTheText)
{
    ComboFixture f(0);
    EXPECT_STREQ(L"", f.combo->getSelectedText()->getText());
    // Without items the box's own text is a null pointer, while its label holds an empty string.
    EXPECT_EQ(nullptr, f.combo->getText());
    f.combo->addItem(L"one");
    f.combo->addItem(L"two");
    EXPECT_EQ(0, f.combo->getSelected());
    EXPECT_STREQ(L"one", f.combo->getSelectedText()->getText());
    // Index 7 is out of range with two items, so the selection stays where it was.
    f.combo->setSelected(7);
    EXPECT_EQ(0, f.combo->getSelected());
    f.combo->clear();
    EXPECT_STREQ(L"", f.combo->getSelectedText()->getText());
    EXPECT_EQ(-1, f.combo->getSelected());
}

TEST(GuiComboBox, OpenChooseAndClose)
{
    ComboFixture f(8);
    f.clickField();
    IGUIListBox* list = f.combo->getListBox();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(f.t.Environment->hasFocus(list));
    // The list shows five of the eight items at once, so a fifth of its height is one row.
    const s32 rowHeight = static_cast<const IGUIElement*>(list)->relativeRect().getHeight() / 5;
    EXPECT_EQ(rect<s32>(0, 20, 100, 20 + 5 * rowHeight), list->relativeRect());
    EXPECT_EQ(8u, list->getItemCount());

    // Choose the third row in the open list.
    const s32 y = 30 + 2 * rowHeight + rowHeight / 2;
    // In y, 30 is the bottom edge of the field, two row heights skip the first two rows, and half
    // a row lands in the middle of the third.
    f.combo->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, y));
    f.combo->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, y));
    EXPECT_EQ(nullptr, f.combo->getListBox());
    EXPECT_EQ(2, f.combo->getSelected());
    EXPECT_STREQ(L"item 2", f.combo->getText());
    EXPECT_EQ(1, f.changes());
    EXPECT_TRUE(f.t.Environment->hasFocus(f.combo));

    // Escape closes an open list without a choice.
    f.clickField();
    ASSERT_NE(nullptr, f.combo->getListBox());
    f.combo->onEvent(keyEvent(KEY_ESCAPE, true));
    EXPECT_EQ(nullptr, f.combo->getListBox());
    // Still the one change from the choice above.
    EXPECT_EQ(1, f.changes());
}

TEST(GuiComboBox, KeysAndWheel)
{
    ComboFixture f(3);
    f.combo->onEvent(keyEvent(KEY_NEXT, true));
    EXPECT_EQ(2, f.combo->getSelected());
    EXPECT_EQ(1, f.changes());
    // The selection is already on the last item, so nothing moves and no event is sent.
    f.combo->onEvent(keyEvent(KEY_DOWN, true));
    EXPECT_EQ(2, f.combo->getSelected());
    EXPECT_EQ(1, f.changes());
    f.combo->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 20, 1.f));
    EXPECT_EQ(1, f.combo->getSelected());
    f.combo->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 20, -1.f));
    EXPECT_EQ(2, f.combo->getSelected());
    // Turning past the end adds nothing: the three changes are the jump to the end and the two
    // turns before this one.
    f.combo->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 20, -1.f));
    EXPECT_EQ(3, f.changes());

    // Setting the selection by a call is not reported, so the count goes from 3 to 4 only with the
    // key below. That key is not consumed, yet it lifts the selection from -1 to the first item.
    f.combo->setSelected(-1);
    EXPECT_FALSE(f.combo->onEvent(keyEvent(KEY_KEY_A, true, L'a')));
    EXPECT_EQ(0, f.combo->getSelected());
    EXPECT_EQ(4, f.changes());

    // Return opens and closes the list on its release.
    f.combo->onEvent(keyEvent(KEY_RETURN, true));
    EXPECT_EQ(nullptr, f.combo->getListBox());
    f.combo->onEvent(keyEvent(KEY_RETURN, false));
    EXPECT_NE(nullptr, f.combo->getListBox());
}

TEST(GuiComboBox, RemovingAnItemBeforeTheSelectionKeepsTheItem)
{
    ComboFixture f(4);
    f.combo->setSelected(2);
    // The selected text moves from index 2 to index 1, and the selection has to follow it down.
    f.combo->removeItem(0);
    EXPECT_EQ(1, f.combo->getSelected());
    EXPECT_STREQ(L"item 2", f.combo->getText());
    // Removes the selected item itself, which leaves nothing selected instead of passing the
    // selection to a neighbour.
    f.combo->removeItem(1);
    EXPECT_EQ(-1, f.combo->getSelected());
    f.combo->removeItem(40);
    EXPECT_EQ(2u, f.combo->getItemCount());
}

TEST(GuiComboBox, FocusColoursTheShownText)
{
    ComboFixture f(2);
    IGUISkin* skin = f.t.Environment->getSkin();
    f.t.Environment->setFocus(f.combo);
    // The label takes its colour during the draw, so a change of focus shows only after one.
    f.combo->draw();
    EXPECT_EQ(skin->getColor(EGDC_HIGH_LIGHT_TEXT).color, f.combo->getSelectedText()->getOverrideColor().color);
    f.t.Environment->removeFocus(f.combo);
    f.combo->draw();
    EXPECT_EQ(skin->getColor(EGDC_BUTTON_TEXT).color, f.combo->getSelectedText()->getOverrideColor().color);
}

TEST(GuiComboBox, AttributesOf300ItemsRoundTrip)
{
    // An index of 257 does not fit in a byte: cut to eight bits it would come back as 1, and item
    // 256 as item 0.
    ComboFixture f(300);
    f.combo->setSelected(257);
    f.combo->setTextAlignment(EGUIA_CENTER, EGUIA_LOWERRIGHT);
    io::IAttributes* attributes = new io::CAttributes();
    f.combo->serializeAttributes(attributes);
    EXPECT_TRUE(attributes->existsAttribute("Item"));
    EXPECT_TRUE(attributes->existsAttribute("Item1Text"));
    IGUIElement* made = f.t.Environment->addGUIElement("comboBox");
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(EGUIET_COMBO_BOX, made->elementType());
    made->deserializeAttributes(attributes);
    auto* copy = static_cast<IGUIComboBox*>(made);
    ASSERT_EQ(300u, copy->getItemCount());
    EXPECT_STREQ(L"item 1", copy->getItem(1));
    EXPECT_STREQ(L"item 256", copy->getItem(256));
    EXPECT_EQ(257, copy->getSelected());
    attributes->drop();
}

} // namespace

}  // namespace test_GuiComboBoxTest
}  // namespace
