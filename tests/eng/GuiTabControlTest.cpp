// Tab control: the tab array with its empty entries and renumbering, the active tab and its one
// event, caption hits, the scroll arrows, and the caption row drawn above or below.
#include "eng/gui/CGUITabControl.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIFont.h"
#include "eng/io/IAttributes.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

namespace {
namespace test_GuiTabControlTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::mouseEvent;

namespace {

struct TabFixture {
    explicit TabFixture(s32 width = 300)
    {
        parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 800, 600));
        control = static_cast<CGUITabControl*>(
            t.Environment->addTabControl(rect<s32>(10, 10, 10 + width, 210), parent, false, true, 3));
    }
    CGUITab* tab(const wchar_t* caption, s32 number)
    {
        CGUITab* tab = static_cast<CGUITab*>(t.Environment->addTab(rect<s32>(0, 0, 50, 50), control));
        tab->setText(caption);
        tab->setNumber(number);
        control->addTab(tab);
        return tab;
    }
    s32 captionWidth(const wchar_t* caption) const
    {
        return t.Environment->getSkin()->getFont()->getDimension(caption).Width + control->getTabExtraWidth();
    }
    // Releases the pointer over the caption that starts at x within the control.
    bool releaseOnCaption(s32 x)
    {
        const rect<s32>& a = control->absoluteRect();
        return control->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, a.UpperLeftCorner.X + x, a.UpperLeftCorner.Y + 10));
    }
    int changes() const { return parent->count(EGET_TAB_CHANGED); }

    testkit::GuiTestEnvironment t;
    testkit::GuiRecordingParent* parent;
    CGUITabControl* control;
};

TEST(GuiTabControl, FirstTabIsActiveAtOnceAndOnlyAChangeIsReported)
{
    TabFixture f;
    IGUITab* a = f.control->addTab(L"Alpha");
    IGUITab* b = f.control->addTab(L"Beta", 7);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0, f.control->getActiveTab());
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(1, b->getNumber());
    EXPECT_EQ(7, b->getID());
    EXPECT_EQ(rect<s32>(1, 32, 299, 199), b->relativeRect());
    EXPECT_EQ(0, f.changes());

    const s32 alpha = f.captionWidth(L"Alpha");
    EXPECT_TRUE(f.releaseOnCaption(2 + alpha + 5));
    EXPECT_EQ(1, f.control->getActiveTab());
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(1, f.changes());
    EXPECT_TRUE(f.releaseOnCaption(2 + alpha + 5));
    EXPECT_EQ(1, f.changes());
    // Past the last caption nothing is hit and the release goes on to the parent.
    EXPECT_FALSE(f.releaseOnCaption(280));
    EXPECT_EQ(1, f.control->getActiveTab());

    EXPECT_FALSE(f.control->setActiveTab(2));
    EXPECT_FALSE(f.control->setActiveTab(-1));
    EXPECT_EQ(nullptr, f.control->getTab(-1));
}

TEST(GuiTabControl, PlacedTabsLeaveEmptyEntriesAndMoveTheFormerHolder)
{
    TabFixture f;
    CGUITab* one = f.tab(L"one", 1);
    EXPECT_EQ(2, f.control->getTabCount());
    EXPECT_EQ(nullptr, f.control->getTab(0));
    EXPECT_EQ(one, f.control->getTab(1));
    EXPECT_EQ(1, f.control->getActiveTab());
    EXPECT_TRUE(one->isVisible());

    CGUITab* other = f.tab(L"other", 1);
    EXPECT_EQ(other, f.control->getTab(1));
    EXPECT_EQ(one, f.control->getTab(2));
    EXPECT_EQ(2, one->getNumber());

    // A number below -1 names no entry, and one far beyond the tabs is refused.
    f.tab(L"bad", -2);
    f.tab(L"far", 2000000000);
    f.tab(L"far", CGUITabControl::MaxTabNumber);
    EXPECT_EQ(3, f.control->getTabCount());
}

// The active index follows its tab when tabs before it go, so that the raised caption is the
// shown page's and choosing another caption is reported; removing the active tab leaves none.
TEST(GuiTabControl, RemovingATabRenumbersTheRestAndTheActiveIndexFollowsItsTab)
{
    const struct {
        s32 active;
        int removed;
        s32 activeAfter;
        int shown; // index into the original three, -1 for none
    } cases[] = {{2, 0, 1, 2}, {1, 0, 0, 1}, {0, 2, 0, 0}, {1, 1, -1, -1}};
    for (const auto& c : cases) {
        TabFixture f;
        IGUITab* tabs[3] = {f.control->addTab(L"a"), f.control->addTab(L"b"), f.control->addTab(L"c")};
        f.control->setActiveTab(c.active);
        tabs[c.removed]->grab();
        tabs[c.removed]->remove();
        EXPECT_EQ(2, f.control->getTabCount());
        EXPECT_EQ(c.activeAfter, f.control->getActiveTab()) << c.active << c.removed;
        for (int i = 0; i < 3; ++i)
            if (i != c.removed)
                EXPECT_EQ(i == c.shown, tabs[i]->isVisible()) << c.active << c.removed << i;
        tabs[c.removed]->drop();
    }

    TabFixture f;
    IGUITab* tabs[3] = {f.control->addTab(L"a"), f.control->addTab(L"b"), f.control->addTab(L"c")};
    f.control->setActiveTab(1);
    tabs[0]->remove();
    EXPECT_EQ(0, tabs[1]->getNumber());
    EXPECT_EQ(1, tabs[2]->getNumber());
    const int before = f.changes();
    EXPECT_TRUE(f.releaseOnCaption(2 + f.captionWidth(L"b") + 5)); // choosing "c"
    EXPECT_TRUE(tabs[2]->isVisible());
    EXPECT_EQ(before + 1, f.changes());
}

// A control without an active tab (its active tab removed, or a file naming no tab) makes a new
// tab the active one by its own index.
TEST(GuiTabControl, ANewTabOfAControlWithoutAnActiveTabIsTheActiveOne)
{
    TabFixture f;
    IGUITab* a = f.control->addTab(L"a");
    io::IAttributes* attributes = f.t.FileSystem->createEmptyAttributes();
    f.control->serializeAttributes(attributes);
    attributes->setAttribute("ActiveTab", 99);
    f.control->deserializeAttributes(attributes);
    attributes->drop();
    ASSERT_EQ(-1, f.control->getActiveTab());
    IGUITab* b = f.control->addTab(L"b");
    EXPECT_EQ(1, f.control->getActiveTab());
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
}

TEST(GuiTabControl, ArrowButtonsFollowTheTabHeight)
{
    TabFixture f;
    f.t.Environment->getSkin()->setSize(EGDS_WINDOW_BUTTON_WIDTH, 16);
    f.control->setTabHeight(30);
    f.control->setTabVerticalAlignment(EGUIA_UPPERLEFT);
    const s32 x = 300 - 40 - 1;
    EXPECT_EQ(rect<s32>(x, 7, x + 16, 23), f.control->getUpButton()->relativeRect());
    EXPECT_EQ(rect<s32>(x + 17, 7, x + 33, 23), f.control->getDownButton()->relativeRect());
    f.control->setTabHeight(60);
    EXPECT_EQ(rect<s32>(x, 7, x + 16, 23), f.control->getUpButton()->relativeRect());

    f.control->setTabHeight(-5);
    EXPECT_EQ(0, f.control->getTabHeight());
    f.control->setTabExtraWidth(-1);
    EXPECT_EQ(0, f.control->getTabExtraWidth());
}

TEST(GuiTabControl, ArrowsScrollTheCaptionsWhenTheyDoNotFit)
{
    TabFixture f(120);
    f.control->addTab(L"First");
    EXPECT_FALSE(f.control->isScrollControlShown());
    for (const wchar_t* caption : {L"Second", L"Third", L"Fourth"})
        f.control->addTab(caption);
    ASSERT_TRUE(f.control->isScrollControlShown());
    EXPECT_TRUE(f.control->getDownButton()->isVisible());

    const SEvent right = makeGUIEvent(f.control->getDownButton(), nullptr, EGET_BUTTON_CLICKED);
    const SEvent left = makeGUIEvent(f.control->getUpButton(), nullptr, EGET_BUTTON_CLICKED);
    EXPECT_TRUE(f.control->onEvent(right));
    EXPECT_EQ(1, f.control->getScrollIndex());
    // The first caption now drawn is the second tab's.
    EXPECT_TRUE(f.releaseOnCaption(4));
    EXPECT_EQ(1, f.control->getActiveTab());
    for (int i = 0; i < 5; ++i)
        f.control->onEvent(right);
    EXPECT_EQ(3, f.control->getScrollIndex()); // never past the last caption
    for (int i = 0; i < 5; ++i)
        f.control->onEvent(left);
    EXPECT_EQ(0, f.control->getScrollIndex());
}

TEST(GuiTabControl, WithoutAVisibleActiveCaptionTheJoinLineEndsAtTheRightEdge)
{
    for (EGUI_ALIGNMENT alignment : {EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT}) {
        TabFixture f;
        f.control->setTabVerticalAlignment(alignment);
        f.control->addTab(L"a");
        IGUITab* last = f.control->addTab(L"b");
        f.control->setActiveTab(1);
        last->remove();
        f.t.Painter.Ops.clear();
        f.control->draw();
        const rect<s32>& a = f.control->absoluteRect();
        IGUISkin* skin = f.t.Environment->getSkin();
        const u32 color = skin->getColor(alignment == EGUIA_UPPERLEFT ? EGDC_3D_HIGH_LIGHT : EGDC_3D_DARK_SHADOW).color;
        const s32 tabHeight = f.control->getTabHeight();
        const s32 y = alignment == EGUIA_UPPERLEFT ? a.UpperLeftCorner.Y + 2 + tabHeight - 1
                                                   : a.LowerRightCorner.Y - tabHeight - 2;
        bool found = false;
        for (const auto& op : f.t.Painter.Ops)
            found |= op.kind == testkit::Recording2DDriver::Fill && op.color() == color &&
                     op.rect == rect<s32>(a.UpperLeftCorner.X, y, a.LowerRightCorner.X, y + 1);
        EXPECT_TRUE(found) << "alignment " << alignment;
    }
}

TEST(GuiTabControl, TabsPlaceThemselvesFromAttributes)
{
    TabFixture f;
    f.control->addTab(L"a");
    f.control->addTab(L"b");
    f.control->setActiveTab(1);
    io::IAttributes* a = f.t.FileSystem->createEmptyAttributes();
    f.control->serializeAttributes(a);
    EXPECT_EQ(1, a->getInt("ActiveTab"));
    EXPECT_EQ(32, a->getInt("TabHeight"));
    a->drop();
}

// A tab height from a file as large as an int can hold still leaves a caption row that takes
// clicks: the row's bottom edge must not wrap around.
TEST(GuiTabControl, AnOversizedTabHeightFromAFileKeepsTheCaptionsWorking)
{
    TabFixture f;
    f.control->addTab(L"a");
    f.control->addTab(L"b");
    io::IAttributes* a = f.t.FileSystem->createEmptyAttributes();
    f.control->serializeAttributes(a);
    a->setAttribute("TabHeight", 2147483647);
    a->setAttribute("ActiveTab", 1);
    f.control->deserializeAttributes(a);
    a->drop();
    ASSERT_EQ(1, f.control->getActiveTab());
    EXPECT_TRUE(f.releaseOnCaption(5));
    EXPECT_EQ(0, f.control->getActiveTab());
}

} // namespace

}  // namespace test_GuiTabControlTest
}  // namespace
