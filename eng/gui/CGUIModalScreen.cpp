/*
 * Covers the parent's whole area and filters what its children let through. Input is still handed
 * to the base class, but reported as handled whatever the answer. Focus events are checked against
 * the screen's own subtree to keep the focus inside, and a refused attempt or a left press stores
 * the time from which draw() blinks the children. The screen's life is tied to its children
 * through removeChild().
 */
#include "eng/gui/CGUIModalScreen.h"

#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/os/Timer.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace gui {

namespace {
core::rect<s32> parentRect(IGUIElement* parent)
{
    return parent ? parent->absoluteRect() : core::rect<s32>(0, 0, 0, 0);
}
} // namespace

CGUIModalScreen::CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id)
    : IGUIElement(EGUIET_MODAL_SCREEN, environment, parent, id, parentRect(parent)), MouseDownTime(0)
{
    setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    setTabGroup(true);
}

bool CGUIModalScreen::onGUI(const SEvent& event)
{
    switch (event.GUIEvent.EventType) {
    case EGET_ELEMENT_FOCUS_LOST:
        // Element is where the focus is about to go. A target inside the screen is let through;
        // otherwise returning true refuses the move.
        if (event.GUIEvent.Element && isAncestorOrSelf(this, event.GUIEvent.Element))
            return passOn(event);
        // The focus stays inside; the attempt makes the children blink.
        MouseDownTime = os::Timer::getTime();
        return true;
    case EGET_ELEMENT_FOCUSED:
        if (!isAncestorOrSelf(this, event.GUIEvent.Caller))
            Environment->setFocus(this);
        return false;
    case EGET_ELEMENT_CLOSED:
        // Here the base class's answer counts, unlike in the default case, which hides it.
        return passOn(event);
    default:
        passOn(event);
        return true;
    }
}

bool CGUIModalScreen::onEvent(const SEvent& event)
{
    switch (event.EventType) {
    case EET_MOUSE_INPUT_EVENT:
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
            MouseDownTime = os::Timer::getTime();
        passOn(event);
        return true;
    case EET_GUI_EVENT:
        return onGUI(event);
    default:
        passOn(event);
        return true;
    }
}

void CGUIModalScreen::updateAbsolutePosition()
{
    if (Parent) {
        const core::rect<s32>& p = Parent->absoluteRect();
        // The position is relative to the parent, so a parent from (100, 50) to (740, 530) gives
        // (0, 0, 640, 480). It must be set before the base class derives the absolute rectangle
        // from it.
        RelativeRect = core::rect<s32>(0, 0, p.getWidth(), p.getHeight());
    }
    IGUIElement::updateAbsolutePosition();
}

void CGUIModalScreen::addChild(IGUIElement* child)
{
    IGUIElement::addChild(child);
    // The child is attached first, because onGUI() accepts a focus target only if it already
    // belongs to the screen.
    Environment->setFocus(child);
}

void CGUIModalScreen::removeChild(IGUIElement* child)
{
    // Removing the screen may drop its last reference.
    const boost::intrusive_ptr<IGUIElement> keep(this);
    IGUIElement::removeChild(child);
    if (Children.empty())
        remove();
}

void CGUIModalScreen::draw()
{
    IGUISkin* skin = Environment->getSkin();
    if (!skin)
        return;
    const u32 now = os::Timer::getTime();
    // After a press at 1000, time 1100 lights up (1100 / 70 = 15, odd) and 1130 does not (16,
    // even). From 1300 on the blinking is over.
    if (now - MouseDownTime < BlinkTime && (now / BlinkPhase) % 2 == 1) {
        for (IGUIElement* child : Children) {
            if (!child->isVisible())
                continue;
            core::rect<s32> r = child->absoluteRect();
            // Grown by one pixel and painted before the children, so a child that fills its
            // rectangle leaves just a thin rim visible.
            r.UpperLeftCorner -= core::position2d<s32>(1, 1);
            r.LowerRightCorner += core::position2d<s32>(1, 1);
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), r, &AbsoluteClippingRect);
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
