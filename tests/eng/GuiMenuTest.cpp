/*
 * Checks pop-up menus and the menu bar: their sizes, how a pointer position becomes a highlighted
 * or chosen item, and how sub-menus open, close and report. The pointer events go to the top menu,
 * which finds the open sub-menu concerned, and a chosen item is reported to the recording parent.
 * Highlighting comes before clicking, since a click acts on the highlighted item. A pop-up removes
 * itself from its parent when it is done, so tests that use one afterwards hold their own
 * reference.
 */
#include "eng/gui/CGUIContextMenu.h"
#include "eng/gui/CGUIMenu.h"
#include "eng/gui/IGUIFont.h"
#include "eng/io/CAttributes.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_GuiMenuTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::mouseEvent;

namespace {

// Gives the menus an 800 x 600 parent that records events. The skin's menu font is kept so that
// expected sizes are computed from real text measurements instead of fixed numbers.
struct MenuFixture {
    MenuFixture()
    {
        parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 800, 600));
        font = t.Environment->getSkin()->getFont(EGDF_MENU);
    }
    // The 10 x 10 rectangle mostly just sets the position, because the menu works out its own
    // size, at least 100 wide. The cast gives access to the functions of the concrete class.
    CGUIContextMenu* popup(s32 x = 50, s32 y = 40)
    {
        return static_cast<CGUIContextMenu*>(t.Environment->addContextMenu(rect<s32>(x, y, x + 10, y + 10), parent, 7));
    }
    s32 textHeight(const wchar_t* text) const { return font->getDimension(text).Height; }
    // Compares addresses only and never reads through the argument, so it can be asked about a
    // menu that has already removed itself.
    bool hasChild(IGUIElement* e) const
    {
        for (IGUIElement* c : parent->getChildren())
            if (c == e)
                return true;
        return false;
    }
    testkit::GuiTestEnvironment t;
    testkit::GuiRecordingParent* parent;
    IGUIFont* font = nullptr;
};

TEST(GuiContextMenu, Sizes)
{
    MenuFixture f;
    ASSERT_NE(nullptr, f.font);
    CGUIContextMenu* menu = f.popup();
    EXPECT_EQ(rect<s32>(50, 40, 150, 50), menu->relativeRect());
    EXPECT_TRUE(f.t.Environment->hasFocus(menu));
    const wchar_t* longText = L"A rather long menu item text";
    menu->addItem(longText, 3);
    const s32 w = f.font->getDimension(longText).Width + 40;
    // The text width gets 40 extra pixels, and 100 is the lower limit.
    EXPECT_EQ(std::max(100, w), menu->relativeRect().getWidth());
    // The height is 3 above the items, the items themselves, and 5 below.
    EXPECT_EQ(3 + f.textHeight(longText) + 5, menu->relativeRect().getHeight());
    EXPECT_EQ(1u, menu->addItem(nullptr, 9));
    EXPECT_STREQ(L"", menu->getItemText(1));
    menu->addSeparator();
    EXPECT_EQ(-1, menu->getItemCommandId(2));
    // The item added with a null text and the separator take 10 pixels each, whatever the font.
    EXPECT_EQ(3 + f.textHeight(longText) + 10 + 10 + 5, menu->relativeRect().getHeight());
    // Indices 0 to 2 are in use, so 3 is out of range and must give null and false rather than
    // read past the items.
    EXPECT_EQ(nullptr, menu->getItemText(3));
    EXPECT_FALSE(menu->isItemEnabled(3));
}

// The results of sendClick are told apart here: 1 for a chosen item, 2 for a highlighted item that
// cannot be chosen, and 0 when nothing is highlighted or the point is outside the menu. Only the
// result 1 sends an event, so the parent counts one at the end.
TEST(GuiContextMenu, SendClickAnswersAndReports)
{
    MenuFixture f;
    CGUIContextMenu* menu = f.popup();
    menu->addItem(L"Open", 10);
    menu->addItem(L"Grey", 11, false);
    menu->addSeparator();
    menu->addItem(L"More", 12, true, true);
    const core::rect<s32> a = menu->absoluteRect();
    const s32 x = a.UpperLeftCorner.X + 30;
    // Steps over the top margin of 3, then whole rows, then half a row. It assumes rows of equal
    // height, so it fits items 0 and 1 but nothing below the separator.
    auto rowY = [&](int i) {
        return a.UpperLeftCorner.Y + 3 + i * f.textHeight(L"Open") + f.textHeight(L"Open") / 2;
    };
    EXPECT_EQ(0u, menu->sendClick(core::position2d<s32>(x, rowY(0)))); // nothing highlighted
    EXPECT_TRUE(menu->highlight(core::position2d<s32>(x, rowY(1)), true));
    EXPECT_EQ(1, menu->getSelectedItem());
    EXPECT_EQ(2u, menu->sendClick(core::position2d<s32>(x, rowY(1)))); // disabled
    menu->highlight(core::position2d<s32>(x, rowY(0)), true);
    EXPECT_EQ(1u, menu->sendClick(core::position2d<s32>(x, rowY(0))));
    EXPECT_EQ(1, f.parent->count(EGET_MENU_ITEM_SELECTED));
    EXPECT_EQ(0u, menu->sendClick(core::position2d<s32>(700, 500)));
}

// Builds three levels and sends the pointer events to the first. Moving over an item opens its
// sub-menu, so the levels must be opened in order before the leaf can be reached.
TEST(GuiContextMenu, SubMenuChainReportsItsItem)
{
    MenuFixture f;
    CGUIContextMenu* menu = f.popup();
    menu->addItem(L"File", 1, true, true);
    auto* sub = static_cast<CGUIContextMenu*>(menu->getSubMenu(0));
    ASSERT_NE(nullptr, sub);
    EXPECT_FALSE(sub->isVisible());
    sub->addItem(L"Deeper", 2, true, true);
    auto* deeper = static_cast<CGUIContextMenu*>(sub->getSubMenu(0));
    deeper->addItem(L"Leaf", 3);

    // A sub-menu never takes the focus.
    f.t.Environment->setFocus(sub);
    EXPECT_TRUE(f.t.Environment->hasFocus(menu));

    auto centre = [](const rect<s32>& r) { return r.getCenter(); };
    // Five pixels below the top edge is just past the margin of 3, so the pointer is in the first
    // row.
    menu->onEvent(mouseEvent(EMIE_MOUSE_MOVED, centre(menu->absoluteRect()).X, menu->absoluteRect().UpperLeftCorner.Y + 5));
    ASSERT_TRUE(sub->isVisible());
    const core::position2d<s32> onSub(centre(sub->absoluteRect()).X, sub->absoluteRect().UpperLeftCorner.Y + 5);
    menu->onEvent(mouseEvent(EMIE_MOUSE_MOVED, onSub.X, onSub.Y));
    ASSERT_TRUE(deeper->isVisible());
    // The opening item stays selected while the pointer is over its sub-menu; otherwise the chain
    // would close under the pointer.
    EXPECT_EQ(0, menu->getSelectedItem());
    const core::position2d<s32> onLeaf(centre(deeper->absoluteRect()).X, deeper->absoluteRect().UpperLeftCorner.Y + 5);
    menu->onEvent(mouseEvent(EMIE_MOUSE_MOVED, onLeaf.X, onLeaf.Y));
    EXPECT_EQ(0, deeper->getSelectedItem());
    // An item with a sub-menu is not choosable.
    EXPECT_EQ(2u, menu->sendClick(onSub));

    // The leaf reports to the top menu's parent chain, then the menu removes itself under its own reference.
    menu->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, onLeaf.X, onLeaf.Y));
    EXPECT_EQ(1, f.parent->count(EGET_MENU_ITEM_SELECTED));
    EXPECT_FALSE(f.hasChild(menu));
}

// The check mark and the sub-menu arrow take the colour of their item's text. The items have no
// text, so every image drawn is an icon.
TEST(GuiContextMenu, IconsTakeTheTextColour)
{
    // The last two cases show that a disabled item stays grey whether highlighted or not.
    const struct {
        bool enabled;
        bool highlighted;
        EGUI_DEFAULT_COLOR colour;
    } cases[] = {{true, false, EGDC_BUTTON_TEXT}, {true, true, EGDC_HIGH_LIGHT_TEXT}, {false, false, EGDC_GRAY_TEXT},
                 {false, true, EGDC_GRAY_TEXT}};
    for (const auto& c : cases) {
        // A new fixture for each case keeps the highlight and the recorded drawing of one case out
        // of the next.
        MenuFixture f;
        CGUIContextMenu* menu = f.popup();
        menu->addItem(L"", 1, c.enabled, true, true);
        // Passing false highlights the item without opening its sub-menu, so only the parent
        // menu's own icons are drawn.
        if (c.highlighted)
            ASSERT_TRUE(menu->highlight(menu->absoluteRect().UpperLeftCorner + core::position2d<s32>(30, 3), false));
        f.t.Painter.Ops.clear();
        menu->draw();
        std::vector<u32> icons;
        for (const auto& op : f.t.Painter.Ops)
            if (op.kind == testkit::Recording2DDriver::Image)
                icons.push_back(op.color());
        const u32 expected = f.t.Environment->getSkin()->getColor(c.colour).color;
        // Comparing whole lists checks the number as well as the colour: exactly one check mark
        // and one arrow.
        EXPECT_EQ(std::vector<u32>({expected, expected}), icons) << c.enabled << c.highlighted;
    }
}

// A release outside ends the pop-up without choosing, so it leaves the parent and no selection
// event is sent.
TEST(GuiContextMenu, ReleaseOutsideRemovesThePopup)
{
    MenuFixture f;
    CGUIContextMenu* menu = f.popup();
    menu->addItem(L"Open", 10);
    menu->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 700, 500));
    EXPECT_FALSE(f.hasChild(menu));
    EXPECT_EQ(0, f.parent->count(EGET_MENU_ITEM_SELECTED));
}

// A sub-menu whose item lets go of it while it is open closes: nothing else could close it later.
TEST(GuiContextMenu, AnOpenSubMenuClosesWhenItsItemLetsGoOfIt)
{
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can run
    // the three ways of letting go.
    const struct {
        const char* how;
        void (*letGo)(CGUIContextMenu*);
    } cases[] = {
        {"removeItem", [](CGUIContextMenu* m) { m->removeItem(0); }},
        {"removeAllItems", [](CGUIContextMenu* m) { m->removeAllItems(); }},
        {"setSubMenu null", [](CGUIContextMenu* m) { m->setSubMenu(0, nullptr); }},
    };
    for (const auto& c : cases) {
        MenuFixture f;
        CGUIContextMenu* menu = f.popup();
        menu->addItem(L"File", 1, true, true);
        IGUIContextMenu* sub = menu->getSubMenu(0);
        // The sub-menu has to be open first; for a closed one the checks below would pass without
        // proving anything.
        ASSERT_TRUE(menu->highlight(menu->absoluteRect().UpperLeftCorner + core::position2d<s32>(30, 5), true));
        ASSERT_TRUE(sub->isVisible());
        c.letGo(menu);
        EXPECT_FALSE(sub->isVisible()) << c.how;
        EXPECT_FALSE(menu->hasOpenSubMenu()) << c.how;
    }
}

TEST(GuiContextMenu, SetSubMenuBounds)
{
    MenuFixture f;
    CGUIContextMenu* menu = f.popup();
    menu->addItem(L"One", 1, true, true);
    // The menu has one item, so index 1 is out of range. The call must be ignored and leave item
    // 0's sub-menu in place.
    menu->setSubMenu(1, nullptr);
    EXPECT_NE(nullptr, menu->getSubMenu(0));
    menu->setSubMenu(0, nullptr);
    EXPECT_EQ(nullptr, menu->getSubMenu(0));
}

// The bar takes the parent's full width and lays its titles side by side, each as wide as its text
// plus 20. "Edit" therefore starts where "File" ends, and its sub-menu hangs at that X directly
// below the bar.
TEST(GuiMenu, BarSpansItsParentAndTitlesOpenSubMenus)
{
    MenuFixture f;
    auto* bar = static_cast<CGUIMenu*>(f.t.Environment->addMenu(f.parent));
    EXPECT_EQ(EGUIET_MENU, bar->elementType());
    bar->addItem(L"File", 1, true, true);
    bar->addItem(L"Edit", 2, true, true);
    EXPECT_EQ(800, bar->relativeRect().getWidth());
    EXPECT_EQ(f.textHeight(L"A") + 5, bar->relativeRect().getHeight());
    auto* edit = static_cast<CGUIContextMenu*>(bar->getSubMenu(1));
    const s32 fileWidth = f.font->getDimension(L"File").Width + 20;
    EXPECT_EQ(fileWidth, edit->relativeRect().UpperLeftCorner.X);
    EXPECT_EQ(bar->relativeRect().getHeight(), edit->relativeRect().UpperLeftCorner.Y);

    const s32 y = 5;
    bar->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, fileWidth + 5, y));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(1, bar->getSelectedItem());
    // A second click on the same title closes the sub-menu again. Neither click is a choice, so
    // the parent counts no selection.
    bar->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, fileWidth + 5, y));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(0, f.parent->count(EGET_MENU_ITEM_SELECTED));
}

TEST(GuiContextMenu, AttributesOf300ItemsRoundTrip)
{
    MenuFixture f;
    CGUIContextMenu* menu = f.popup();
    for (int i = 0; i < 300; ++i) {
        // Separators fall on 3, 10, 17 and so on. The other items vary their enabled and checked
        // states by different divisors, so swapped or shifted flags would show in the comparison.
        if (i % 7 == 3)
            menu->addSeparator();
        else
            menu->addItem((L"entry " + std::to_wstring(i)).c_str(), 1000 + i, i % 2 == 0, false, i % 3 == 0);
    }
    menu->grab(); // the new pop-up takes the focus, and this one removes itself
    io::IAttributes* attributes = new io::CAttributes();
    menu->serializeAttributes(attributes);
    EXPECT_TRUE(attributes->existsAttribute("Text"));
    EXPECT_TRUE(attributes->existsAttribute("Text256"));
    IGUIElement* made = f.t.Environment->addGUIElement("contextMenu", f.parent);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(EGUIET_CONTEXT_MENU, made->elementType());
    made->deserializeAttributes(attributes);
    auto* copy = static_cast<IGUIContextMenu*>(made);
    ASSERT_EQ(300u, copy->getItemCount());
    // Samples the first item, a separator, an index beyond eight bits and the last item. Item 256,
    // for example, has command 1256, is enabled and is unchecked.
    for (u32 i : {0u, 3u, 256u, 299u}) {
        EXPECT_EQ(menu->getItemCommandId(i), copy->getItemCommandId(i)) << i;
        EXPECT_STREQ(menu->getItemText(i), copy->getItemText(i)) << i;
        EXPECT_EQ(menu->isItemEnabled(i), copy->isItemEnabled(i)) << i;
        EXPECT_EQ(menu->isItemChecked(i), copy->isItemChecked(i)) << i;
    }
    // The original has left its parent by now, and only the reference taken above keeps it
    // readable for the comparison. That reference is given back at the end.
    EXPECT_FALSE(f.hasChild(menu));
    attributes->drop();
    menu->drop();
}

} // namespace

}  // namespace test_GuiMenuTest
}  // namespace
