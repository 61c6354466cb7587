/*
 * Maps a position between 0 and Max onto a slider that travels between two square arrow buttons.
 * Keys, wheel, arrow clicks and slider drags change the position directly, whereas a press on the
 * tray only records a target that draw() approaches step by step through stepTray(). All of them
 * end in setPos(), which clamps and computes the drawing offset but tells nobody; the parent hears
 * of a change through sendChanged(). draw() also stores SliderRect, which the mouse code uses for
 * its hit tests, so these refer to the slider as last painted.
 */
#include "eng/gui/CGUIScrollBar.h"

#include "eng/gui/CGUIButton.h"
#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUISkin.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace gui {

namespace {

// Tray presses repeat at most this often, in wall-clock milliseconds.
const u32 TrayRepeatMs = 200;

// Whole wheel steps, bounded so that a product with a step stays within 64 bits.
s64 wheelSteps(f32 wheel)
{
    // Infinity and NaN have no integer value to convert to. Fractions are cut toward zero: 1.7 is
    // one step, -0.5 none.
    if (!std::isfinite(wheel))
        return 0;
    return (s64)std::clamp(std::trunc(wheel), -2147483647.f, 2147483647.f);
}

} // namespace

CGUIScrollBar::CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                             const core::rect<s32>& rectangle, bool noclip)
    : IGUIScrollBar(environment, parent, id, rectangle), UpButton(nullptr), DownButton(nullptr),
      SliderRect(0, 0, 0, 0), Dragging(false), Horizontal(horizontal), DraggedBySlider(false), TrayClick(false),
      Pos(0), DrawPos(0), DrawHeight(0), Max(100), SmallStep(10), LargeStep(50), DesiredPos(0), LastChange(0)
{
    refreshControls();
    setNoClip(noclip);
    setAutomaticTabOrder();
    setPos(0);
}

CGUIScrollBar::~CGUIScrollBar()
{
    if (UpButton)
        UpButton->drop();
    if (DownButton)
        DownButton->drop();
}

s32 CGUIScrollBar::length() const { return Horizontal ? RelativeRect.getWidth() : RelativeRect.getHeight(); }

s32 CGUIScrollBar::thickness() const { return Horizontal ? RelativeRect.getHeight() : RelativeRect.getWidth(); }

s32 CGUIScrollBar::leadingEdge() const
{
    return Horizontal ? AbsoluteRect.UpperLeftCorner.X : AbsoluteRect.UpperLeftCorner.Y;
}

// A negative maximum becomes 0, which also disables the arrows. Setting the position again pulls
// it into the new range, so position 80 becomes 50 when the maximum drops to 50; the parent is not
// told.
void CGUIScrollBar::setMax(s32 max)
{
    Max = max > 0 ? max : 0;
    if (UpButton)
        UpButton->setEnabled(Max > 0);
    if (DownButton)
        DownButton->setEnabled(Max > 0);
    setPos(Pos);
}

void CGUIScrollBar::setPos(s32 pos)
{
    Pos = pos < 0 ? 0 : (pos > Max ? Max : pos);
    const f32 t = (f32)thickness();
    // The slider's travel is the length less three thicknesses: two arrow buttons and the slider
    // itself. For length 260, thickness 20 and Max 100 that is 200 pixels, or 2 per unit, so
    // position 50 gives DrawPos 110. Max 0 is kept out of the division.
    const f32 f = Max ? ((f32)length() - 3.f * t) / (f32)Max : 0.f;
    DrawPos = (s32)(0.5f * t + f * (f32)Pos);
    DrawHeight = thickness();
}

// The inverse of the slider placement in draw(), taking the pointer as the slider's centre. With
// length 260, thickness 20 and Max 100, a pointer 130 pixels along gives (130 - 30) / 200 * 100 =
// 50.
s32 CGUIScrollBar::posFromMouse(const core::position2d<s32>& p) const
{
    const f32 t = (f32)thickness();
    const f32 travel = (f32)length() - 3.f * t;
    // A bar too short for its arrows has no travel for the slider.
    if (travel <= 0.f)
        return 0;
    const s32 along = (Horizontal ? p.X : p.Y) - leadingEdge();
    const f32 pos = (((f32)along - 1.5f * t) / travel) * (f32)Max;
    // setPos clamps anyway; clamping first keeps a far pointer within the integer range. The
    // comparison is exact: a range near the int limit rounds up as a float.
    return pos < 0.f ? 0 : ((f64)pos > (f64)Max ? Max : (s32)pos);
}

// Adds in 64 bits, so a large step near the integer limit cannot overflow before the clamp. From
// 95 with Max 100, a step of 10 ends at 100.
s32 CGUIScrollBar::offsetPos(s64 delta) const
{
    return (s32)std::clamp<s64>((s64)Pos + delta, 0, Max);
}

void CGUIScrollBar::sendChanged()
{
    if (Parent)
        Parent->onEvent(makeGUIEvent(this, nullptr, EGET_SCROLL_BAR_CHANGED));
}

void CGUIScrollBar::setPosAndReport(s32 pos)
{
    const s32 old = Pos;
    setPos(pos);
    // Compares after clamping, so pushing against an end of the range sends nothing. The position
    // is already set when the parent is called.
    if (Pos != old)
        sendChanged();
}

bool CGUIScrollBar::onKey(const SEvent::SKeyInput& key)
{
    s32 target;
    switch (key.Key) {
    case KEY_PRIOR:
        // Widened before the negation, since the lowest 32-bit value has no positive counterpart.
        target = offsetPos(-(s64)LargeStep);
        break;
    case KEY_NEXT:
        target = offsetPos(LargeStep);
        break;
    case KEY_END:
        target = Max;
        break;
    case KEY_HOME:
        target = 0;
        break;
    case KEY_LEFT:
    case KEY_UP:
        target = offsetPos(-(s64)SmallStep);
        break;
    case KEY_RIGHT:
    case KEY_DOWN:
        target = offsetPos(SmallStep);
        break;
    default:
        return false;
    }
    // A recognised key counts as handled even if the position was already at its limit.
    setPosAndReport(target);
    return true;
}

bool CGUIScrollBar::onMouse(const SEvent& event)
{
    const SEvent::SMouseInput& mouse = event.MouseInput;
    const core::position2d<s32> p(mouse.X, mouse.Y);
    const bool inside = AbsoluteClippingRect.isPointInside(p);
    switch (mouse.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        if (!inside)
            return IGUIElement::onEvent(event);
        Dragging = true;
        // A press on the slider starts a drag, one beside it starts paging. Neither moves the bar
        // yet: a drag waits for the next move or release, paging for the next draw().
        DraggedBySlider = SliderRect.isPointInside(p);
        TrayClick = !DraggedBySlider;
        DesiredPos = posFromMouse(p);
        return true;
    case EMIE_LMOUSE_LEFT_UP:
    case EMIE_MOUSE_MOVED: {
        if (!Dragging)
            return IGUIElement::onEvent(event);
        const bool released = mouse.Event == EMIE_LMOUSE_LEFT_UP;
        if (released)
            Dragging = false;
        const s32 n = posFromMouse(p);
        // Once the pointer is over the slider during a tray press, the press turns into a drag and
        // stays one until the button is released.
        if (!DraggedBySlider && inside && SliderRect.isPointInside(p)) {
            DraggedBySlider = true;
            TrayClick = false;
        }
        // Tested before the pointer's position, so a drag goes on outside the bar.
        if (DraggedBySlider) {
            setPosAndReport(n);
        } else if (inside) {
            TrayClick = true;
            DesiredPos = n;
        } else {
            // Leaving the bar suspends paging; coming back with the button still down resumes it.
            TrayClick = false;
            if (released)
                DesiredPos = n;
        }
        return true;
    }
    case EMIE_MOUSE_WHEEL:
        if (!Environment->hasFocus(this))
            return IGUIElement::onEvent(event);
        // Turning the wheel by a positive amount lowers the position. Unlike setPosAndReport(),
        // this reports even when nothing moved.
        setPos(offsetPos(-wheelSteps(mouse.Wheel) * SmallStep));
        sendChanged();
        return true;
    default:
        return IGUIElement::onEvent(event);
    }
}

bool CGUIScrollBar::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);
    switch (event.EventType) {
    case EET_GUI_EVENT:
        // Without the focus a drag or tray press must not go on, and stepTray() stops on the same
        // flag.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            Dragging = false;
        if (event.GUIEvent.EventType == EGET_BUTTON_CLICKED) {
            if (event.GUIEvent.Caller == UpButton)
                setPos(offsetPos(-(s64)SmallStep));
            else if (event.GUIEvent.Caller == DownButton)
                setPos(offsetPos(SmallStep));
            sendChanged();
            return true;
        }
        break;
    case EET_KEY_INPUT_EVENT:
        if (event.KeyInput.PressedDown && onKey(event.KeyInput))
            return true;
        break;
    case EET_MOUSE_INPUT_EVENT:
        return onMouse(event);
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

void CGUIScrollBar::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    // The base class must have settled the rectangle first. The arrows are then placed from it,
    // and setPos() recomputes the slider for the new length.
    refreshControls();
    setPos(Pos);
}

// Runs once per draw() and moves by at most LargeStep, with more than TrayRepeatMs between moves.
// From 0 with a target of 80 and a step of 50, the bar goes to 50 and then straight to 80, because
// less than a full step remains.
void CGUIScrollBar::stepTray()
{
    const u32 now = os::Timer::getRealTime();
    if (!Dragging || DraggedBySlider || !TrayClick || now - LastChange <= TrayRepeatMs)
        return;
    LastChange = now;
    if ((s64)DesiredPos >= (s64)Pos + LargeStep)
        setPosAndReport(offsetPos(LargeStep));
    else if ((s64)DesiredPos <= (s64)Pos - LargeStep)
        setPosAndReport(offsetPos(-(s64)LargeStep));
    else
        setPosAndReport(DesiredPos);
}

void CGUIScrollBar::draw()
{
    IGUISkin* skin = Environment->getSkin();
    if (!IsVisible || !skin)
        return;
    // Done before the slider is placed, so a step shows in the same frame.
    stepTray();
    // Starting from the whole bar supplies the extent across it; only the extent along it is
    // replaced below. With Max 0 the rectangle stays the whole bar and no slider is painted.
    SliderRect = AbsoluteRect;
    skin->draw2DRectangle(this, skin->getColor(EGDC_SCROLLBAR), SliderRect, &AbsoluteClippingRect);
    if (Max != 0) {
        // For thickness 20 and DrawPos 110 the slider starts 110 + 20 - 10 = 120 pixels along and
        // ends at 140, which puts its centre at 130.
        const s32 lead = leadingEdge() + DrawPos + thickness() - DrawHeight / 2;
        if (Horizontal) {
            SliderRect.UpperLeftCorner.X = lead;
            SliderRect.LowerRightCorner.X = lead + DrawHeight;
        } else {
            SliderRect.UpperLeftCorner.Y = lead;
            SliderRect.LowerRightCorner.Y = lead + DrawHeight;
        }
        skin->draw3DButtonPaneStandard(this, SliderRect, &AbsoluteClippingRect);
    }
    IGUIElement::draw();
}

CGUIButton* CGUIScrollBar::makeButton(const core::rect<s32>& r)
{
    // The reference from new belongs to the scroll bar, so no grab() is needed; the destructor
    // drops it.
    CGUIButton* button = new CGUIButton(Environment, this, -1, r, isNoClip());
    button->setSubElement(true);
    button->setTabStop(false);
    return button;
}

void CGUIScrollBar::placeButton(CGUIButton* button, const core::rect<s32>& r, s32 icon, EGUI_ALIGNMENT l,
                                EGUI_ALIGNMENT ri, EGUI_ALIGNMENT t, EGUI_ALIGNMENT b)
{
    setSkinIcon(button, Environment->getSkin(), (EGUI_DEFAULT_ICON)icon);
    button->setRelativeRect(r);
    button->setAlignments(l, ri, t, b);
}

// Can be called repeatedly: the arrows are created once, then given their icon, place and
// alignment anew, as size and orientation may have changed. They are squares of the bar's
// thickness, so a horizontal bar of 260 by 20 has them at 0 to 20 and 240 to 260.
void CGUIScrollBar::refreshControls()
{
    const s32 w = RelativeRect.getWidth();
    const s32 h = RelativeRect.getHeight();
    const core::rect<s32> up = Horizontal ? core::rect<s32>(0, 0, h, h) : core::rect<s32>(0, 0, w, w);
    const core::rect<s32> down = Horizontal ? core::rect<s32>(w - h, 0, w, h) : core::rect<s32>(0, h - w, w, h);
    if (!UpButton)
        UpButton = makeButton(up);
    if (!DownButton)
        DownButton = makeButton(down);
    if (Horizontal) {
        // The alignments hold each arrow at its own end and let it stretch across the bar's
        // thickness.
        placeButton(UpButton, up, EGDI_CURSOR_LEFT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
        placeButton(DownButton, down, EGDI_CURSOR_RIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT,
                    EGUIA_LOWERRIGHT);
    } else {
        placeButton(UpButton, up, EGDI_CURSOR_UP, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
        placeButton(DownButton, down, EGDI_CURSOR_DOWN, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT,
                    EGUIA_LOWERRIGHT);
    }
}

void CGUIScrollBar::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Horizontal", Horizontal);
    out->addInt("Value", Pos);
    out->addInt("Max", Max);
    out->addInt("SmallStep", SmallStep);
    out->addInt("LargeStep", LargeStep);
}

void CGUIScrollBar::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    Horizontal = in->getBool("Horizontal");
    // The maximum goes before the value, or setPos() would clamp the value to the old range: 250
    // would become 100 under the default Max. The orientation goes before both, as the slider's
    // offset depends on it.
    setMax(in->getInt("Max"));
    setPos(in->getInt("Value"));
    setSmallStep(in->getInt("SmallStep"));
    setLargeStep(in->getInt("LargeStep"));
    // Rearranges the arrows for the orientation just read.
    refreshControls();
}

} // namespace gui
} // namespace eng
