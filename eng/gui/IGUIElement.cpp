/*
 * Implements the element tree: who owns whom, where an element lies, which one a point, an id or a
 * tab step finds, and how the state is saved and loaded. A parent holds one reference on each
 * child, and the order of Children is the stacking order from back to front. A new rectangle or
 * size limit goes through updateAbsolutePosition, which derives the absolute and clipping
 * rectangles from the parent's and then does the same for the children. DesiredRect is what was
 * asked for; RelativeRect is what the size limits make of it.
 */
#include "eng/gui/IGUIElement.h"

#include "eng/gui/GUIFileLimits.h"
#include "eng/io/IAttributes.h"

#include <algorithm>

namespace eng {
namespace gui {

namespace {

// The tab order past every other; a search backwards from "none" (-1) looks for it.
constexpr s32 EndOfTabOrder = 1073741824;

// This is 2 to the power of 30, which a float holds exactly and an int has room for. Converting a
// float beyond the int range would be undefined.
constexpr f32 MaxScaledEdge = 1073741824.f;

// One edge after the parent changed size by diff (fullSize is the parent's size when scaling).
s32 alignedEdge(s32 edge, EGUI_ALIGNMENT alignment, s32 diff, f32 fullSize, f32 fraction)
{
    // Example with a parent growing from 100 to 120, so diff is 20: an edge at 90 goes to 110 with
    // lowerRight, one at 50 to 60 with center, and one with the fraction 0.5 to 60 with scale.
    switch (alignment) {
    case EGUIA_LOWERRIGHT:
        return edge + diff;
    case EGUIA_CENTER:
        // The half is cut toward zero: 5 gives 2 and -5 gives -2.
        return edge + diff / 2;
    case EGUIA_SCALE:
        // A fraction taken from a small parent grows with a large one past what an int holds.
        return (s32)std::clamp(fullSize * fraction, -MaxScaledEdge, MaxScaledEdge);
    default:
        return edge;
    }
}

// An empty parent gives every scaled edge the fraction 0 rather than a division by zero.
f32 fractionOf(s32 edge, s32 size) { return size != 0 ? (f32)edge / (f32)size : 0.f; }

} // namespace

IGUIElement::IGUIElement(EGUI_ELEMENT_TYPE type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : Parent(nullptr), RelativeRect(rectangle), AbsoluteRect(rectangle), AbsoluteClippingRect(rectangle),
      DesiredRect(rectangle), LastParentRect(0, 0, 0, 0), ScaleRect(0.f, 0.f, 0.f, 0.f), MaxSize(0, 0), MinSize(1, 1),
      IsVisible(true), IsEnabled(true), IsSubElement(false), NoClip(false), IgnoreAllClipping(false), ID(id),
      IsTabStop(false), TabOrder(-1), IsTabGroup(false), AlignLeft(EGUIA_UPPERLEFT), AlignRight(EGUIA_UPPERLEFT),
      AlignTop(EGUIA_UPPERLEFT), AlignBottom(EGUIA_UPPERLEFT), Environment(environment), Type(type)
{
    // Parent is still null here, so the remove inside addChild has nothing to detach. The tree's
    // reference comes on top of the creator's.
    if (parent)
        parent->addChild(this);
    if (Parent) {
        // With the parent's present size noted, the first layout sees no change and leaves the
        // edges alone. A rectangle (5, 5, 50, 25) under a parent at (10, 20) becomes (15, 25, 60,
        // 45).
        LastParentRect = Parent->absoluteRect();
        AbsoluteRect += Parent->absoluteRect().UpperLeftCorner;
        AbsoluteClippingRect = AbsoluteRect;
        AbsoluteClippingRect.clipAgainst(Parent->AbsoluteClippingRect);
    }
}

IGUIElement::~IGUIElement()
{
    for (IGUIElement* child : Children) {
        // A child that someone else still references outlives this element and must not point back
        // to it.
        child->Parent = nullptr;
        child->drop();
    }
}

// Unhandled events climb to the root, where false reports that nobody took them.
bool IGUIElement::onEvent(const SEvent& event) { return Parent ? Parent->onEvent(event) : false; }

IGUIElement* IGUIElement::getTopmost()
{
    IGUIElement* top = this;
    while (top->Parent)
        top = top->Parent;
    return top;
}

void IGUIElement::updateAbsolutePosition()
{
    core::rect<s32> parentAbsolute(0, 0, 0, 0);
    core::rect<s32> parentClip(0, 0, 0, 0);
    if (Parent) {
        parentAbsolute = Parent->AbsoluteRect;
        // NoClip swaps the parent's clipping for the root's, so the element may reach outside its
        // parent but not outside the root.
        parentClip = NoClip ? getTopmost()->AbsoluteClippingRect : Parent->AbsoluteClippingRect;
    }

    // The change since the last layout, not since creation: a second call with an unchanged parent
    // gives 0 and moves nothing.
    const s32 dx = parentAbsolute.getWidth() - LastParentRect.getWidth();
    const s32 dy = parentAbsolute.getHeight() - LastParentRect.getHeight();
    const f32 fw = (AlignLeft == EGUIA_SCALE || AlignRight == EGUIA_SCALE) ? (f32)parentAbsolute.getWidth() : 0.f;
    const f32 fh = (AlignTop == EGUIA_SCALE || AlignBottom == EGUIA_SCALE) ? (f32)parentAbsolute.getHeight() : 0.f;

    DesiredRect.UpperLeftCorner.X = alignedEdge(DesiredRect.UpperLeftCorner.X, AlignLeft, dx, fw, ScaleRect.UpperLeftCorner.X);
    DesiredRect.LowerRightCorner.X = alignedEdge(DesiredRect.LowerRightCorner.X, AlignRight, dx, fw, ScaleRect.LowerRightCorner.X);
    DesiredRect.UpperLeftCorner.Y = alignedEdge(DesiredRect.UpperLeftCorner.Y, AlignTop, dy, fh, ScaleRect.UpperLeftCorner.Y);
    DesiredRect.LowerRightCorner.Y = alignedEdge(DesiredRect.LowerRightCorner.Y, AlignBottom, dy, fh, ScaleRect.LowerRightCorner.Y);

    // The limits work on this copy, so the wanted size survives: with a minimum width of 100 a
    // wanted 80 shows as 100, while DesiredRect stays at 80. The upper-left corner keeps its place
    // and the other one gives way.
    RelativeRect = DesiredRect;
    const s32 w = RelativeRect.getWidth();
    const s32 h = RelativeRect.getHeight();
    if (w < MinSize.Width)
        RelativeRect.LowerRightCorner.X = RelativeRect.UpperLeftCorner.X + MinSize.Width;
    if (h < MinSize.Height)
        RelativeRect.LowerRightCorner.Y = RelativeRect.UpperLeftCorner.Y + MinSize.Height;
    // A maximum of 0 means no limit in that direction.
    if (MaxSize.Width && w > MaxSize.Width)
        RelativeRect.LowerRightCorner.X = RelativeRect.UpperLeftCorner.X + MaxSize.Width;
    if (MaxSize.Height && h > MaxSize.Height)
        RelativeRect.LowerRightCorner.Y = RelativeRect.UpperLeftCorner.Y + MaxSize.Height;
    RelativeRect.repair();

    AbsoluteRect = RelativeRect + parentAbsolute.UpperLeftCorner;
    AbsoluteClippingRect = AbsoluteRect;
    // A root clips against itself; the empty rectangle from above would leave nothing of it
    // visible.
    if (!Parent)
        parentClip = AbsoluteRect;
    if (!IgnoreAllClipping)
        AbsoluteClippingRect.clipAgainst(parentClip);

    // Stored only after the differences were taken from the old value. The children come last
    // because they read the final rectangles of this element.
    LastParentRect = parentAbsolute;
    for (IGUIElement* child : Children)
        child->updateAbsolutePosition();
}

bool IGUIElement::isPointInside(const core::position2d<s32>& point) const
{
    // The clipped rectangle counts, so parts hidden by clipping are not hit.
    return AbsoluteClippingRect.isPointInside(point);
}

void IGUIElement::addChild(IGUIElement* child)
{
    if (!child)
        return;
    // Grabbed before the removal, since the old parent may hold the last reference and its drop
    // would destroy the child.
    child->grab();
    child->remove();
    // Moving to a parent of another size is thus not taken for a resize. The absolute rectangles
    // are not recomputed here.
    child->LastParentRect = AbsoluteRect;
    child->Parent = this;
    Children.push_back(child);
}

void IGUIElement::removeChild(IGUIElement* child)
{
    auto it = std::find(Children.begin(), Children.end(), child);
    if (it == Children.end())
        return;
    // The drop comes last because it may destroy the child; by then the list no longer holds it.
    child->Parent = nullptr;
    Children.erase(it);
    child->drop();
}

void IGUIElement::remove()
{
    // This may destroy the element itself, so a caller that goes on using it needs its own
    // reference.
    if (Parent)
        Parent->removeChild(this);
}

void IGUIElement::draw()
{
    if (!IsVisible)
        return;
    // Later children are painted over earlier ones, which puts the last one in front.
    for (IGUIElement* child : Children)
        child->draw();
}

void IGUIElement::OnPostRender(u32 timeMs)
{
    if (!IsVisible)
        return;
    for (IGUIElement* child : Children)
        child->OnPostRender(timeMs);
}

// Starts from DesiredRect, as moving RelativeRect would turn a size forced by the limits into the
// wanted one.
void IGUIElement::move(const core::position2d<s32>& offset) { setRelativeRect(DesiredRect + offset); }

bool IGUIElement::bringToFront(IGUIElement* child)
{
    auto it = std::find(Children.begin(), Children.end(), child);
    if (it == Children.end())
        return false;
    // Only the list node moves, so the reference count is untouched.
    Children.splice(Children.end(), Children, it);
    return true;
}

IGUIElement* IGUIElement::getElementFromId(s32 id, bool searchChildren) const
{
    // Depth first, without testing this element itself. When an id occurs twice, a match deep
    // below an earlier child wins over a later direct child.
    for (IGUIElement* child : Children) {
        if (child->getID() == id)
            return child;
        if (searchChildren) {
            if (IGUIElement* found = child->getElementFromId(id, true))
                return found;
        }
    }
    return nullptr;
}

const char* IGUIElement::getTypeName() const
{
    // EGUIET_COUNT and EGUIET_ELEMENT have no name and give null.
    return (Type >= 0 && Type < EGUIET_COUNT) ? GUIElementTypeNames[Type] : nullptr;
}

IGUIElement* IGUIElement::getElementFromPoint(const core::position2d<s32>& point)
{
    if (!IsVisible)
        return nullptr;
    // From front to back, and before this element's own area is tested, so an unclipped child is
    // found even where it sticks out of its parent.
    for (auto it = Children.rbegin(); it != Children.rend(); ++it) {
        if (IGUIElement* found = (*it)->getElementFromPoint(point))
            return found;
    }
    return isPointInside(point) ? this : nullptr;
}

// True means the exact next order was found and is in closest. Otherwise the search has gone
// through everything: closest holds the nearest order beyond startOrder, if there is one, and
// first the lowest order, or the highest in reverse, for wrapping round. Both carry over between
// the recursive calls, so the caller sets them to null beforehand.
bool IGUIElement::getNextElement(s32 startOrder, bool reverse, bool group, IGUIElement*& first,
                                 IGUIElement*& closest, bool includeInvisible) const
{
    s32 wanted = startOrder + (reverse ? -1 : 1);
    // A step back from -1 gives -2, which stands for starting at the far end.
    if (wanted == -2)
        wanted = EndOfTabOrder;

    for (IGUIElement* child : Children) {
        // Skipping a child skips everything below it too: hidden branches, and nested tab groups
        // while single stops are wanted.
        if ((!child->isVisible() && !includeInvisible) || (!group && child->isTabGroup()))
            continue;
        if (child->isTabStop() && child->isTabGroup() == group) {
            const s32 current = child->getTabOrder();
            if (current == wanted) {
                closest = child;
                return true;
            }
            // With the orders 2, 5 and 9 and a forward step from 3, 4 is wanted but absent;
            // closest ends as 5 and first as 2.
            if (!closest) {
                if ((reverse && current < startOrder) || (!reverse && current > startOrder))
                    closest = child;
            } else {
                const s32 c = closest->getTabOrder();
                if ((reverse && current > c && current < startOrder) || (!reverse && current < c && current > startOrder))
                    closest = child;
            }
            if (!first) {
                first = child;
            } else {
                const s32 f = first->getTabOrder();
                if ((reverse && f < current) || (!reverse && f > current))
                    first = child;
            }
        }
        // Invisible elements are let in among the direct children only; deeper levels get false.
        if (child->getNextElement(startOrder, reverse, group, first, closest, false))
            return true;
    }
    return false;
}

void IGUIElement::setAutomaticTabOrder()
{
    IsTabStop = true;
    // Reset first, so the element's old order does not push up the maximum searched below.
    TabOrder = 0;
    // A tab group is ordered among the groups of the whole tree, a plain stop within its nearest
    // group.
    IGUIElement* tabGroup = IsTabGroup ? getTopmost() : enclosingTabGroup();
    if (!tabGroup)
        return;
    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    // A backward search from -1 leaves the highest order in first: with 3 and 7 present this
    // element gets 8.
    tabGroup->getNextElement(-1, true, IsTabGroup, first, closest, true);
    if (first)
        TabOrder = first->getTabOrder() + 1;
}

IGUIElement* IGUIElement::enclosingTabGroup()
{
    // The walk begins with this element, so a group is its own answer; null when no ancestor is
    // one.
    IGUIElement* e = this;
    while (e && !e->isTabGroup())
        e = e->Parent;
    return e;
}

void IGUIElement::refreshScaleFractions(const core::rect<s32>& r)
{
    if (!Parent)
        return;
    const s32 w = Parent->AbsoluteRect.getWidth();
    const s32 h = Parent->AbsoluteRect.getHeight();
    // An edge at 50 in a parent 200 wide is stored as 0.25, and lands at 100 once the parent is
    // 400 wide.
    if (AlignLeft == EGUIA_SCALE)
        ScaleRect.UpperLeftCorner.X = fractionOf(r.UpperLeftCorner.X, w);
    if (AlignRight == EGUIA_SCALE)
        ScaleRect.LowerRightCorner.X = fractionOf(r.LowerRightCorner.X, w);
    if (AlignTop == EGUIA_SCALE)
        ScaleRect.UpperLeftCorner.Y = fractionOf(r.UpperLeftCorner.Y, h);
    if (AlignBottom == EGUIA_SCALE)
        ScaleRect.LowerRightCorner.Y = fractionOf(r.LowerRightCorner.Y, h);
}

void IGUIElement::setRelativeRect(const core::rect<s32>& r)
{
    // Has to precede the layout, which computes scaled edges from the fractions and would replace
    // r with the old position.
    refreshScaleFractions(r);
    DesiredRect = r;
    updateAbsolutePosition();
}

void IGUIElement::setAlignments(EGUI_ALIGNMENT left, EGUI_ALIGNMENT right, EGUI_ALIGNMENT top, EGUI_ALIGNMENT bottom)
{
    AlignLeft = left;
    AlignRight = right;
    AlignTop = top;
    AlignBottom = bottom;
    // Fractions come from the present rectangle, so edges that now scale start from where they
    // are. No layout is run here.
    refreshScaleFractions(DesiredRect);
}

void IGUIElement::setMinimumSize(const core::dimension2d<s32>& size)
{
    MinSize = size;
    updateAbsolutePosition();
}

void IGUIElement::setMaximumSize(const core::dimension2d<s32>& size)
{
    MaxSize = size;
    updateAbsolutePosition();
}

void IGUIElement::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    out->addInt("Id", getID());
    out->addString("Name", getName());
    out->addString("Caption", getText());
    // The rectangle before the size limits is saved, so that loading does not take a limited size
    // for the wanted one.
    out->addRect("Rect", DesiredRect);
    // Sizes are stored as positions, with the width as X and the height as Y.
    out->addPosition2d("MinSize", core::position2d<s32>(MinSize.Width, MinSize.Height));
    out->addPosition2d("MaxSize", core::position2d<s32>(MaxSize.Width, MaxSize.Height));
    out->addBool("NoClip", NoClip);
    out->addBool("IgnoreAllClipping", IgnoreAllClipping);
    out->addEnum("LeftAlign", AlignLeft, GUIAlignmentNames);
    out->addEnum("RightAlign", AlignRight, GUIAlignmentNames);
    out->addEnum("TopAlign", AlignTop, GUIAlignmentNames);
    out->addEnum("BottomAlign", AlignBottom, GUIAlignmentNames);
    out->addBool("Visible", isVisible());
    out->addBool("Enabled", isEnabled());
    out->addBool("TabStop", IsTabStop);
    out->addBool("TabGroup", IsTabGroup);
    out->addInt("TabOrder", TabOrder);
}

namespace {
core::dimension2d<s32> fileSize(const core::position2d<s32>& p)
{
    return core::dimension2d<s32>(fileCoordinate(p.X), fileCoordinate(p.Y));
}

// An alignment read from attributes; a missing or unknown literal keeps the edge at the upper left.
EGUI_ALIGNMENT readAlignment(io::IAttributes* in, const char* name)
{
    const s32 value = in->getEnum(name, GUIAlignmentNames);
    return value < 0 ? EGUIA_UPPERLEFT : (EGUI_ALIGNMENT)value;
}
} // namespace

void IGUIElement::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    setID(in->getInt("Id"));
    setName(in->getString("Name").c_str());
    setText(in->getStringW("Caption").c_str());
    setVisible(in->getBool("Visible"));
    setEnabled(in->getBool("Enabled"));
    IsTabStop = in->getBool("TabStop");
    IsTabGroup = in->getBool("TabGroup");
    // Orders from a file stay before the end of the order, where a step either way and the next new
    // stop still fit.
    TabOrder = std::clamp(in->getInt("TabOrder"), -EndOfTabOrder, EndOfTabOrder - 1);

    setMaximumSize(fileSize(in->getPosition2d("MaxSize")));
    const core::dimension2d<s32> minSize = fileSize(in->getPosition2d("MinSize"));
    // At least 1 each way, the same minimum a new element has.
    setMinimumSize(core::dimension2d<s32>(std::max(minSize.Width, 1), std::max(minSize.Height, 1)));

    setNoClip(in->getBool("NoClip"));
    setIgnoreAllClipping(in->getBool("IgnoreAllClipping"));
    setAlignments(readAlignment(in, "LeftAlign"), readAlignment(in, "RightAlign"), readAlignment(in, "TopAlign"),
                  readAlignment(in, "BottomAlign"));
    // Comes last because it needs the alignments for the fractions and the limits for the layout.
    // The size setters above have already run a layout and used up any change of the parent's
    // size, so unscaled edges stay as read.
    setRelativeRect(fileRect(in->getRect("Rect")));
}

} // namespace gui
} // namespace eng
