// Every input control made by the factory from a GUI XML file, driven by pointer and key
// events through the environment, reports the expected GUI events to its parent.
#include "eng/gui/CGUIComboBox.h"
#include "eng/gui/CGUIContextMenu.h"
#include "eng/gui/IGUIListBox.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
namespace test_GuiControlsFromXMLTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::keyEvent;
using testkit::mouseEvent;

namespace {

// Builds one element with the attributes the controls share. The text in more goes inside the
// attributes block; children goes after it, so a nested element is loaded as a child of this one.
// Arguments are pasted in unescaped, so they must not hold quotes or angle brackets.
std::string element(const char* type, int id, const char* r, const std::string& more = "",
                    const std::string& children = "")
{
    return std::string("<element type=\"") + type + "\"><attributes><int name=\"Id\" value=\"" +
           std::to_string(id) + "\"/><rect name=\"Rect\" value=\"" + r +
           "\"/><bool name=\"Visible\" value=\"true\"/><bool name=\"Enabled\" value=\"true\"/>" + more +
           "</attributes>" + children + "</element>";
}

std::string str(const char* name, const char* value)
{
    return std::string("<string name=\"") + name + "\" value=\"" + value + "\"/>";
}

// The kind is used as the tag name, so this serves typed attributes that are not numbers too:
// "position", "Position", "0, 20" gives a position tag with the value "0, 20".
std::string num(const char* kind, const char* name, const char* value)
{
    return std::string("<") + kind + " name=\"" + name + "\" value=\"" + value + "\"/>";
}

// A pop-up draws and takes clicks outside its parent, as saved files record.
std::string menuItems()
{
    // Attributes of the first item carry no suffix and those of the second end in 1. ItemCount has
    // to agree with the items written out here.
    return num("bool", "NoClip", "true") + num("int", "ItemCount", "2") + num("bool", "IsSeparator", "false") + str("Text", "One") +
           num("int", "CommandID", "1") + num("bool", "Enabled", "true") + num("bool", "IsSeparator1", "false") +
           str("Text1", "Two") + num("int", "CommandID1", "2") + num("bool", "Enabled1", "true");
}

// The scripts in the test click at literal points inside these rectangles and look elements up by
// these ids, so moving or renumbering an element means changing its script as well. Element 11 is
// nested in the menu bar, so its rectangle is relative to the bar.
std::string guiFile()
{
    return "<?xml version=\"1.0\"?><eng_gui>" +
           element("menu", 10, "0, 0, 400, 20",
                   num("int", "ItemCount", "1") + num("bool", "IsSeparator", "false") + str("Text", "File") +
                       num("bool", "Enabled", "true"),
                   element("contextMenu", 11, "0, 20, 100, 60",
                           num("position", "Position", "0, 20") + num("int", "ParentItem", "0") + menuItems())) +
           element("button", 1, "10, 40, 90, 70") + element("checkBox", 2, "10, 80, 90, 100") +
           element("editBox", 3, "10, 110, 190, 130") +
           element("scrollBar", 4, "200, 40, 220, 240",
                   num("bool", "Horizontal", "false") + num("int", "Max", "100") + num("int", "SmallStep", "10") +
                       num("int", "LargeStep", "50")) +
           element("spinBox", 5, "250, 40, 350, 60",
                   num("float", "Min", "0") + num("float", "Max", "10") + num("float", "Step", "1")) +
           element("listBox", 6, "10, 140, 190, 240",
                   num("int", "ItemCount", "2") + str("text", "first") + str("text1", "second")) +
           element("comboBox", 7, "250, 80, 350, 100",
                   num("int", "ItemCount", "2") + str("Item", "a") + str("Item1Text", "b")) +
           element("contextMenu", 8, "250, 150, 350, 200", num("position", "Position", "250, 150") + menuItems()) +
           "</eng_gui>";
}

// One environment with the whole file loaded into it. The test builds a new one for each case, so
// the recorded events come from one script alone.
struct ControlsFixture {
    ControlsFixture()
    {
        parent = new testkit::GuiRecordingParent(t.Environment, t.root());
        const std::string path = dir.file("controls.xml");
        // The file is loaded only if it could be written. The outcome is kept in a flag because an
        // ASSERT cannot be used in a constructor; the test checks it before it looks for elements.
        loaded = authoring::WriteFileBytes(path, guiFile()) && t.Environment->loadGUI(path.c_str(), parent);
    }
    void post(const SEvent& e) { t.Environment->postEventFromUser(e); }
    // The move comes first so that the pointer is already over the point when the button goes
    // down. Press and release share the point, which makes it a click and not a drag.
    void click(s32 x, s32 y)
    {
        post(mouseEvent(EMIE_MOUSE_MOVED, x, y));
        post(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, x, y));
        post(mouseEvent(EMIE_LMOUSE_LEFT_UP, x, y));
    }
    // A full key stroke, down then up. Keys that type nothing, such as End or Down, leave ch at 0.
    void press(EKEY_CODE key, wchar_t ch = 0)
    {
        post(keyEvent(key, true, ch));
        post(keyEvent(key, false, ch));
    }
    testkit::TempDir dir;
    testkit::GuiTestEnvironment t;
    testkit::GuiRecordingParent* parent;
    bool loaded = false;
};

// A point a few pixels inside the top left corner of r.
core::position2d<s32> near(const rect<s32>& r, s32 dx = 4, s32 dy = 4)
{
    return core::position2d<s32>(r.UpperLeftCorner.X + dx, r.UpperLeftCorner.Y + dy);
}

// The script gets the fixture and the element with the given id. The count is exact: an extra
// event of the expected type fails the case just as a lost one does.
struct ControlCase {
    const char* name;
    s32 id;
    EGUI_ELEMENT_TYPE type;
    std::function<void(ControlsFixture&, IGUIElement*)> script;
    EGUI_EVENT_TYPE expected;
    int count;
};

TEST(GuiControlsFromXML, ScriptedInputReachesTheParentAsGUIEvents)
{
    const ControlCase cases[] = {
        {"button clicked, then space", 1, EGUIET_BUTTON,
         [](ControlsFixture& f, IGUIElement*) {
             // The point lies in the button's rectangle, 10, 40 to 90, 70. Nothing sets the focus
             // by hand, so the space counts only if the click left the button with the keyboard
             // focus.
             f.click(50, 55);
             f.press(KEY_SPACE, L' ');
         },
         EGET_BUTTON_CLICKED, 2},
        {"check box clicked twice", 2, EGUIET_CHECK_BOX,
         [](ControlsFixture& f, IGUIElement*) {
             f.click(20, 90);
             f.click(20, 90);
         },
         EGET_CHECKBOX_CHANGED, 2},
        {"edit box typed into and entered", 3, EGUIET_EDIT_BOX,
         [](ControlsFixture& f, IGUIElement*) {
             f.click(50, 120);
             f.press(KEY_KEY_X, L'x');
             // Typing the x must not count: the single expected event belongs to Return.
             f.press(KEY_RETURN);
         },
         EGET_EDITBOX_ENTER, 1},
        {"scroll bar arrow clicked, then End", 4, EGUIET_SCROLL_BAR,
         [](ControlsFixture& f, IGUIElement*) {
             // Five pixels above the bar's lower edge at 240, which puts the click on the arrow at
             // that end.
             f.click(210, 235);
             // End has to reach the bar itself, whatever part of it the click left with the focus.
             f.t.Environment->setFocus(f.t.Environment->getElementById(4));
             f.press(KEY_END);
         },
         EGET_SCROLL_BAR_CHANGED, 2},
        {"spin box up button clicked", 5, EGUIET_SPIN_BOX,
         [](ControlsFixture& f, IGUIElement*) { f.click(346, 44); },
         EGET_SPINBOX_CHANGED, 1},
        {"list box row clicked, then Down", 6, EGUIET_LIST_BOX,
         [](ControlsFixture& f, IGUIElement*) {
             // Three pixels below the list's top edge at 140, so the first row is hit. Down then
             // moves to the second row, which gives the second change.
             f.click(50, 143);
             f.press(KEY_DOWN);
         },
         EGET_LISTBOX_CHANGED, 2},
        {"combo box opened and its last row chosen", 7, EGUIET_COMBO_BOX,
         [](ControlsFixture& f, IGUIElement* e) {
             f.click(300, 90);
             IGUIListBox* list = static_cast<CGUIComboBox*>(e)->getListBox();
             // A failed ASSERT leaves only this lambda. The loop goes on to the count check and
             // still drops its reference to the element.
             ASSERT_NE(nullptr, list);
             const rect<s32>& r = static_cast<const IGUIElement*>(list)->absoluteRect();
             // The first click opened the list; this one lands three pixels above its lower edge,
             // on the last row.
             f.click(r.UpperLeftCorner.X + 10, r.LowerRightCorner.Y - 3);
         },
         EGET_COMBO_BOX_CHANGED, 1},
        {"context menu item clicked", 8, EGUIET_CONTEXT_MENU,
         [](ControlsFixture& f, IGUIElement* e) {
             const core::position2d<s32> p = near(e->absoluteRect(), 10, 6);
             f.click(p.X, p.Y);
         },
         EGET_MENU_ITEM_SELECTED, 1},
        {"menu bar title opens its sub-menu, an item is clicked", 10, EGUIET_MENU,
         [](ControlsFixture& f, IGUIElement* e) {
             const core::position2d<s32> title = near(e->absoluteRect());
             f.click(title.X, title.Y);
             IGUIElement* sub = f.t.Environment->getElementById(11);
             ASSERT_NE(nullptr, sub);
             ASSERT_TRUE(sub->isVisible());
             // The rectangle is read after the title was clicked, so the point is taken from where
             // the open sub-menu is.
             const core::position2d<s32> item = near(sub->absoluteRect(), 10, 6);
             f.click(item.X, item.Y);
         },
         EGET_MENU_ITEM_SELECTED, 1},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsFixture f;
        ASSERT_TRUE(f.loaded);
        IGUIElement* e = f.t.Environment->getElementById(c.id);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.type, e->elementType());
        EXPECT_EQ(f.parent, e->parentElement()) << "loaded under the parent given to loadGUI";
        e->grab(); // a context menu removes itself once an item is chosen
        c.script(f, e);
        EXPECT_EQ(c.count, f.parent->count(c.expected));
        // The caller may be the control or a direct child of it: for the menu bar, the chosen item
        // is reported by sub-menu 11, whose parent is the bar.
        for (const testkit::GuiRecordingParent::Event& got : f.parent->Events)
            if (got.type == c.expected) {
                EXPECT_TRUE(got.caller == e || got.caller->parentElement() == e) << "reported by its own control";
            }
        // Balances the grab above, and has to come before the fixture and its environment go at
        // the end of the pass.
        e->drop();
    }
}

} // namespace

}  // namespace test_GuiControlsFromXMLTest
}  // namespace
