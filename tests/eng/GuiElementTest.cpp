/*
 * Checks layout, tree handling and attribute reading of IGUIElement through a bare subclass that
 * has no environment or driver behind it. Tests put a root on the stack and allocate children that
 * the root or another child then owns, so no test deletes an element itself. The layout tests
 * build a child, set its alignments or limits, resize the root and read the rectangles back. The
 * last tests feed extreme values through CAttributes and check that what the element keeps can
 * still be added up without overflow.
 */
#include "eng/gui/IGUIElement.h"
#include "eng/io/CAttributes.h"

#include <gtest/gtest.h>

namespace {
namespace test_GuiElementTest {

using namespace eng;
using namespace eng::gui;
using core::rect;

namespace {

// A plain element; the tree is held by the test through the root.
class Element : public IGUIElement {
public:
    // A new object starts with one reference and the parent takes a second, so dropping the first
    // leaves the parent as the sole owner. A root has no parent, keeps its reference and ends with
    // its scope; dropping it would delete an object that lives on the stack.
    Element(IGUIElement* parent, const rect<s32>& r, s32 id = -1)
        : IGUIElement(EGUIET_ELEMENT, nullptr, parent, id, r)
    {
        if (parent)
            drop();
    }
    bool Alive = true;
};

// One row of the layout table. The child sits in a 100 x 100 root whose lower right corner then
// moves by growX and growY; negative values shrink the root.
struct LayoutCase {
    const char* name;
    EGUI_ALIGNMENT left, right, top, bottom;
    rect<s32> child;
    s32 growX, growY;
    rect<s32> expected; // relative rectangle after the parent grew
};

class GuiLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(GuiLayout, EdgesFollowTheParent)
{
    const LayoutCase& c = GetParam();
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    Element* child = new Element(&root, c.child);
    // Alignments must be in place before the root changes, since the resize is what moves the
    // edges. The root's corner stays at (0, 0), so the relative and absolute rectangles have to
    // agree.
    child->setAlignments(c.left, c.right, c.top, c.bottom);
    root.setRelativeRect(rect<s32>(0, 0, 100 + c.growX, 100 + c.growY));
    EXPECT_EQ(c.expected, child->relativeRect()) << c.name;
    EXPECT_EQ(c.expected, child->absoluteRect()) << c.name;
}

// An edge aligned to the lower right moves by the whole change, a centred one by half, and a
// scaled one keeps its share of the parent. Halving truncates toward zero: 7 gives 3 and -7 gives
// -3, so 10 becomes 13 and 7. In the scale row 50 of 100 is one half, which is 100 in a parent 200
// wide. In the last row the right edge would land at 50 - 30 = 20, left of the edge at 40, so the
// minimum width of 1 puts it at 41.
INSTANTIATE_TEST_SUITE_P(
    Table, GuiLayout,
    ::testing::Values(
        LayoutCase{"right edge keeps its distance", EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT,
                   EGUIA_UPPERLEFT, rect<s32>(10, 10, 50, 50), 10, 0, rect<s32>(10, 10, 60, 50)},
        LayoutCase{"centre moves by half", EGUIA_CENTER, EGUIA_CENTER, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT,
                   rect<s32>(10, 10, 50, 50), 10, 0, rect<s32>(15, 10, 55, 50)},
        LayoutCase{"odd change truncates", EGUIA_CENTER, EGUIA_CENTER, EGUIA_CENTER, EGUIA_CENTER,
                   rect<s32>(10, 10, 50, 50), 7, -7, rect<s32>(13, 7, 53, 47)},
        LayoutCase{"both edges to the lower right", EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT,
                   EGUIA_LOWERRIGHT, rect<s32>(10, 10, 50, 50), -20, 30, rect<s32>(-10, 40, 30, 80)},
        LayoutCase{"scale keeps fractions", EGUIA_SCALE, EGUIA_SCALE, EGUIA_SCALE, EGUIA_SCALE,
                   rect<s32>(10, 20, 50, 60), 100, 50, rect<s32>(20, 30, 100, 90)},
        LayoutCase{"shrinking past the left edge keeps the minimum width", EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT,
                   EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, rect<s32>(40, 10, 50, 50), -30, 0, rect<s32>(40, 10, 41, 50)}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return "case" + std::to_string(info.index); });

TEST(GuiElement, SizeLimitsApplyToTheDesiredRectangle)
{
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    Element* child = new Element(&root, rect<s32>(0, 0, 0, 0));
    child->setRelativeRect(rect<s32>(5, 5, 5, 5));
    EXPECT_EQ(rect<s32>(5, 5, 6, 6), child->relativeRect()); // minimum 1 x 1
    child->setMaximumSize(core::dimension2d<s32>(10, 0));
    // The width of 50 is cut to 10, but the desired rectangle keeps the 50 x 70 that was asked
    // for, so a limit never overwrites the request.
    child->setRelativeRect(rect<s32>(0, 0, 50, 70));
    EXPECT_EQ(rect<s32>(0, 0, 10, 70), child->relativeRect()); // a maximum of 0 never limits
    EXPECT_EQ(rect<s32>(0, 0, 50, 70), child->getDesiredRect());

    // Without a lower limit a swapped rectangle lays out with its edges in order.
    child->setMaximumSize(core::dimension2d<s32>(0, 0));
    // The next rectangle has a width of 20 - 40 = -20 and a height of 10 - 30 = -20. Both are
    // above -100, so the size is left alone and only the order of the edges is put right. With the
    // usual minimum of 1 the size would have been raised instead.
    child->setMinimumSize(core::dimension2d<s32>(-100, -100));
    child->setRelativeRect(rect<s32>(40, 30, 20, 10));
    EXPECT_EQ(rect<s32>(20, 10, 40, 30), child->relativeRect());
}

TEST(GuiElement, ScaleEdgeInAnEmptyParentGetsFractionZero)
{
    Element root(nullptr, rect<s32>(0, 0, 0, 0));
    Element* child = new Element(&root, rect<s32>(10, 10, 20, 20));
    // A share of a parent that is 0 wide cannot be found by division, so it counts as 0. Once the
    // root is 100 wide both scaled edges land on 0 * 100 = 0, and the minimum width makes the
    // child 1 wide.
    child->setAlignments(EGUIA_SCALE, EGUIA_SCALE, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    root.setRelativeRect(rect<s32>(0, 0, 100, 100));
    EXPECT_EQ(0, child->relativeRect().UpperLeftCorner.X);
    EXPECT_EQ(1, child->relativeRect().getWidth());
}

TEST(GuiElement, ScaledEdgeOfATinyParentGrownLargeStaysAnInt)
{
    Element root(nullptr, rect<s32>(0, 0, 1, 1));
    Element* child = new Element(&root, rect<s32>(0, 0, 1, 1));
    child->setAlignments(EGUIA_UPPERLEFT, EGUIA_SCALE, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    // The growth to 4000 asks for 4000 * 16777216 = 67108864000, far outside the range of s32.
    // Converting such a float to an int is undefined in C++, so the edge has to be held at 1 << 30
    // first.
    child->setRelativeRect(rect<s32>(0, 0, 1 << 24, 1)); // 16777216 parent widths
    root.setRelativeRect(rect<s32>(0, 0, 4000, 1));
    EXPECT_EQ(rect<s32>(0, 0, 1 << 30, 1), child->relativeRect());
}

TEST(GuiElement, ClippingIsNeverInverted)
{
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    Element* parent = new Element(&root, rect<s32>(10, 10, 50, 50));
    // Inside a parent at (10, 10) this becomes (70, 70) to (90, 90), wholly beyond the parent's
    // edge at 50, so the clip must collapse to an empty area. The point (75, 75) lies in the
    // element's own rectangle and still misses, because the clip decides.
    Element* outside = new Element(parent, rect<s32>(60, 60, 80, 80));
    outside->updateAbsolutePosition();
    const rect<s32>& clip = outside->getAbsoluteClippingRect();
    EXPECT_LE(clip.UpperLeftCorner.X, clip.LowerRightCorner.X);
    EXPECT_LE(clip.UpperLeftCorner.Y, clip.LowerRightCorner.Y);
    EXPECT_EQ(0, clip.getWidth() * clip.getHeight());
    EXPECT_FALSE(outside->isPointInside(core::position2d<s32>(75, 75)));

    Element* free = new Element(parent, rect<s32>(30, 30, 80, 80));
    free->setIgnoreAllClipping(true);
    // Updated after the flag is set, so that the clip read below reflects it. The parent ends at
    // 50, yet the full 10 + 80 = 90 survives.
    free->updateAbsolutePosition();
    EXPECT_EQ(rect<s32>(40, 40, 90, 90), free->getAbsoluteClippingRect());

    Element* noClip = new Element(parent, rect<s32>(30, 30, 120, 120));
    noClip->setNoClip(true);
    // The unclipped corner would be 10 + 120 = 130; the root cuts it to 100.
    noClip->updateAbsolutePosition();
    EXPECT_EQ(rect<s32>(40, 40, 100, 100), noClip->getAbsoluteClippingRect()); // the root's, not the parent's
}

TEST(GuiElement, AddChildMovesBetweenParentsAndCountsReferences)
{
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    Element* a = new Element(&root, rect<s32>(0, 0, 50, 50));
    Element* b = new Element(&root, rect<s32>(50, 0, 100, 50));
    Element* child = new Element(a, rect<s32>(1, 1, 2, 2));
    EXPECT_EQ(1, child->getReferenceCount());
    // The reference held by a is the only one, so the move has to secure the child before a lets
    // go, or the object would be deleted on the way.
    b->addChild(child);
    EXPECT_TRUE(a->getChildren().empty());
    EXPECT_EQ(b, child->parentElement());
    EXPECT_EQ(1, child->getReferenceCount());
    a->addChild(nullptr);
    EXPECT_TRUE(a->getChildren().empty());
    // The child now belongs to b, so a refuses it. For a direct child, coming to the front means
    // moving to the end of the list.
    EXPECT_FALSE(a->bringToFront(child));
    EXPECT_TRUE(root.bringToFront(a));
    EXPECT_EQ(a, root.getChildren().back());
}

TEST(GuiElement, PointAndIdLookups)
{
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    Element* under = new Element(&root, rect<s32>(0, 0, 60, 60), 1);
    Element* over = new Element(&root, rect<s32>(40, 40, 100, 100), 2);
    Element* deep = new Element(under, rect<s32>(0, 0, 10, 10), 3);
    // Both large elements cover this point, and the one added later wins. Hiding it below uncovers
    // the other, as invisible elements are passed over.
    EXPECT_EQ(over, root.getElementFromPoint(core::position2d<s32>(50, 50)));
    EXPECT_EQ(deep, root.getElementFromPoint(core::position2d<s32>(5, 5)));
    over->setVisible(false);
    EXPECT_EQ(under, root.getElementFromPoint(core::position2d<s32>(50, 50)));
    // Id 3 belongs to a grandchild, which is found only when the search descends.
    EXPECT_EQ(nullptr, root.getElementFromId(3, false));
    EXPECT_EQ(deep, root.getElementFromId(3, true));
    EXPECT_EQ(nullptr, root.getElementFromId(0, true)); // the element itself is not compared
}

TEST(GuiElement, NextElementByTabOrder)
{
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    root.setTabGroup(true);
    Element* stops[3];
    for (int i = 0; i < 3; ++i) {
        stops[i] = new Element(&root, rect<s32>(0, 0, 10, 10));
        stops[i]->setAutomaticTabOrder();
    }
    EXPECT_EQ(1, stops[0]->getTabOrder());
    EXPECT_EQ(2, stops[1]->getTabOrder());
    EXPECT_EQ(3, stops[2]->getTabOrder());

    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    // Starting from order 1 the search wants 2. True means that exact order was found and closest
    // holds it.
    EXPECT_TRUE(root.getNextElement(1, false, false, first, closest));
    EXPECT_EQ(stops[1], closest);
    // Both pointers are passed by reference, so the earlier results are cleared before the next
    // search. Going backwards without a match, first ends on the highest order, here 3, which lets
    // a caller wrap around.
    first = closest = nullptr;
    EXPECT_FALSE(root.getNextElement(-1, true, false, first, closest)); // looks for 1,073,741,824
    EXPECT_EQ(stops[2], first);
}

TEST(GuiElement, AttributesRoundTripAndMinimumSizeIsRepaired)
{
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    Element* e = new Element(&root, rect<s32>(1, 2, 30, 40), 7);
    e->setName("box");
    e->setText(L"caption");
    e->setAlignments(EGUIA_CENTER, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_SCALE);
    e->setTabStop(true);
    e->setTabOrder(4);
    io::IAttributes* attributes = new io::CAttributes();
    e->serializeAttributes(attributes);

    // The copy starts with a different id and rectangle, so the matches below can only come from
    // the attributes.
    Element* copy = new Element(&root, rect<s32>(0, 0, 1, 1));
    copy->deserializeAttributes(attributes);
    EXPECT_EQ(7, copy->getID());
    EXPECT_STREQ("box", copy->getName());
    EXPECT_STREQ(L"caption", copy->getText());
    EXPECT_EQ(rect<s32>(1, 2, 30, 40), copy->relativeRect());
    EXPECT_TRUE(copy->isTabStop());
    EXPECT_EQ(4, copy->getTabOrder());

    attributes->clear();
    // Each axis is repaired on its own: 0 and -5 both become 1.
    attributes->addPosition2d("MinSize", core::position2d<s32>(0, -5));
    copy->deserializeAttributes(attributes);
    EXPECT_EQ(core::dimension2d<s32>(1, 1), copy->getMinimumSize());
    attributes->drop();
}

TEST(GuiElement, FileCoordinatesStayWithinWhatLayoutCanAdd)
{
    // A GUI file may hold any int; sizes and offsets summed from such values would overflow.
    const s32 limit = 1 << 24;
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    Element* e = new Element(&root, rect<s32>(0, 0, 1, 1));
    io::IAttributes* attributes = new io::CAttributes();
    // Taken as it stands, this width would be 4000000000, past the s32 maximum of 2147483647. With
    // coordinates held to 16777216 either way, a width is at most 33554432.
    attributes->addRect("Rect", rect<s32>(-2000000000, -2000000000, 2000000000, 2147483647));
    attributes->addPosition2d("MinSize", core::position2d<s32>(1, 2147483647));
    attributes->addPosition2d("MaxSize", core::position2d<s32>(-2147483647 - 1, 0));
    e->deserializeAttributes(attributes);
    EXPECT_EQ(core::dimension2d<s32>(1, limit), e->getMinimumSize());
    EXPECT_EQ(core::dimension2d<s32>(-limit, 0), e->getMaximumSize());
    // A maximum of 0 lifts the limit, so the rectangle shows the effect of the clamped coordinates
    // alone.
    attributes->setAttribute("MaxSize", core::position2d<s32>(0, 0));
    e->deserializeAttributes(attributes);
    EXPECT_EQ(rect<s32>(-limit, -limit, limit, limit), e->relativeRect()); // the whole size is kept
    root.setRelativeRect(rect<s32>(50, 50, 150, 150));
    EXPECT_EQ(rect<s32>(50 - limit, 50 - limit, 50 + limit, 50 + limit), e->absoluteRect());
    attributes->drop();
}

TEST(GuiElement, TabOrderFromAFileLeavesRoomForTheStopsAddedAfterIt)
{
    Element root(nullptr, rect<s32>(0, 0, 100, 100));
    root.setTabGroup(true);
    Element* read = new Element(&root, rect<s32>(0, 0, 10, 10));
    io::IAttributes* attributes = new io::CAttributes();
    attributes->addBool("Visible", true);
    attributes->addBool("TabStop", true);
    // The next automatic order is the highest one plus 1, which has no s32 value after this
    // number. It has to be lowered on reading so that the sum still fits.
    attributes->addInt("TabOrder", 2147483647);
    read->deserializeAttributes(attributes);
    attributes->drop();

    Element* added = new Element(&root, rect<s32>(0, 0, 10, 10));
    added->setAutomaticTabOrder();
    EXPECT_GT(added->getTabOrder(), read->getTabOrder()); // one more than the highest order
    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    // The search wants the order read plus 1, so it returns true only if the new stop got exactly
    // the next number.
    EXPECT_TRUE(root.getNextElement(read->getTabOrder(), false, false, first, closest));
    EXPECT_EQ(added, closest);
}

} // namespace

}  // namespace test_GuiElementTest
}  // namespace
