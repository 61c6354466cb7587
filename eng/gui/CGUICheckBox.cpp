/*
 * Runs a check box whose mark changes when a press is completed on it, not when it begins. Mouse
 * and key events first set Pressed; the matching release clears it and calls toggle, which flips
 * Checked and tells the parent. Escape, a loss of focus or a mouse release outside the box ends
 * the press without a change. draw shows Pressed as a flat face and Checked as an icon.
 */
#include "eng/gui/CGUICheckBox.h"

#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISkin.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"

namespace eng {
namespace gui {

CGUICheckBox::CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const core::rect<s32>& rectangle)
    : IGUICheckBox(environment, parent, id, rectangle), Pressed(false), Checked(checked), CheckTime(0)
{
    setAutomaticTabOrder();
}

CGUICheckBox::~CGUICheckBox() = default;

void CGUICheckBox::toggle()
{
    if (!Parent)
        return;
    Checked = !Checked;
    // Checked already has its new value here, so a handler can read it with isChecked().
    Parent->onEvent(makeGUIEvent(this, nullptr, EGET_CHECKBOX_CHANGED));
}

bool CGUICheckBox::onMouse(const SEvent::SMouseInput& mouse)
{
    if (mouse.Event == EMIE_LMOUSE_PRESSED_DOWN) {
        Pressed = true;
        CheckTime = os::Timer::getTime();
        Environment->setFocus(this);
        return true;
    }
    // Two events reach this method, so what remains is the left button's release. The state is
    // copied before the focus is given up, because onEvent clears Pressed on a loss of focus and
    // the click would be missed.
    const bool wasPressed = Pressed;
    Environment->removeFocus(this);
    Pressed = false;
    if (wasPressed && AbsoluteClippingRect.isPointInside(core::position2d<s32>(mouse.X, mouse.Y)))
        toggle();
    return true;
}

bool CGUICheckBox::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);

    switch (event.EventType) {
    case EET_GUI_EVENT:
        // A press cannot outlive the focus; without this, a later key release could still toggle
        // the box.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            Pressed = false;
        break;
    case EET_MOUSE_INPUT_EVENT:
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN || event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP)
            return onMouse(event.MouseInput);
        break;
    case EET_KEY_INPUT_EVENT: {
        const u32 key = event.KeyInput.Key;
        const bool activates = key == KEY_RETURN || key == KEY_SPACE;
        if (event.KeyInput.PressedDown && activates) {
            Pressed = true;
            return true;
        }
        if (Pressed && event.KeyInput.PressedDown && key == KEY_ESCAPE) {
            Pressed = false;
            return true;
        }
        // The mark changes on the key's release, and only if the press was seen here and not
        // cancelled. Holding the key down therefore toggles nothing.
        if (Pressed && !event.KeyInput.PressedDown && activates) {
            Pressed = false;
            toggle();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

void CGUICheckBox::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    if (skin) {
        const s32 s = skin->getSize(EGDS_CHECK_BOX_WIDTH);
        const core::rect<s32>& r = AbsoluteRect;
        // The square is centred vertically at the left edge: with top 10, bottom 40 and s 20, the
        // offset is (40 - 20 - 10) / 2 = 5, so it spans 15 to 35.
        core::rect<s32> box(r.UpperLeftCorner.X, r.UpperLeftCorner.Y + (r.LowerRightCorner.Y - s - r.UpperLeftCorner.Y) / 2,
                            0, 0);
        box.LowerRightCorner = box.UpperLeftCorner + core::position2d<s32>(s, s);
        const bool flatFace = Pressed || !isEnabled();
        skin->draw3DSunkenPane(this, skin->getColor(flatFace ? EGDC_3D_FACE : EGDC_ACTIVE_CAPTION), false, true, box,
                               &AbsoluteClippingRect);
        if (Checked)
            skin->drawIcon(this, EGDI_CHECK_BOX_CHECKED, box.getCenter(), CheckTime, os::Timer::getTime(), false,
                           &AbsoluteClippingRect);
        IGUIFont* font = skin->getFont(EGDF_DEFAULT);
        if (!Text.empty() && font) {
            core::rect<s32> caption = AbsoluteRect;
            // The caption starts 5 pixels to the right of the square.
            caption.UpperLeftCorner.X = r.UpperLeftCorner.X + s + 5;
            font->draw(Text.c_str(), caption, skin->getColor(EGDC_BUTTON_TEXT), false, true, &AbsoluteClippingRect);
        }
    }
    IGUIElement::draw();
}

void CGUICheckBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Checked", Checked);
}

void CGUICheckBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    Checked = in->getBool("Checked");
    IGUIElement::deserializeAttributes(in, options);
}

} // namespace gui
} // namespace eng
