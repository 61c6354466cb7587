/*
 * Provides a bar that sits below the bars already at the top of its parent, follows the parent's
 * width and lines up buttons from left to right. The constructor picks the vertical place once,
 * while the width is renewed whenever the absolute position is updated. ButtonX carries the end of
 * one button over to the next addButton call.
 */
#include "eng/gui/CGUIToolBar.h"

#include "eng/gui/CGUIButton.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/video/ITexture.h"

#include <algorithm>

namespace eng {
namespace gui {

CGUIToolBar::CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : IGUIToolBar(environment, parent, id, rectangle), ButtonX(5)
{
    // Bars stack below the full-width bars already at the parent's top.
    s32 width = 100;
    // Grows with each matching child, in child order: bars at 0 to 30 and 30 to 55 move it to 30
    // and then 55.
    s32 y = 0;
    if (Parent) {
        width = Parent->absoluteRect().getWidth();
        for (const IGUIElement* child : Parent->getChildren()) {
            const core::rect<s32>& r = child->absoluteRect();
            if (r.UpperLeftCorner.X == 0 && r.UpperLeftCorner.Y <= y && r.LowerRightCorner.X == width)
                y = r.LowerRightCorner.Y;
        }
    }
    IGUISkin* skin = Environment->getSkin();
    const s32 height = skin ? skin->getSize(EGDS_MENU_HEIGHT) : 0;
    // Replaces the rectangle passed in by the caller. Without a skin the height is 0.
    setRelativeRect(core::rect<s32>(0, y, width, y + height));
}

// Reports a left press on the visible part of the bar as handled, so it goes no further.
bool CGUIToolBar::onEvent(const SEvent& event)
{
    if (isEnabled() && event.EventType == EET_MOUSE_INPUT_EVENT &&
        event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN &&
        AbsoluteClippingRect.isPointInside(core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y)))
        return true;
    return IGUIElement::onEvent(event);
}

void CGUIToolBar::updateAbsolutePosition()
{
    if (Parent) {
        // Set before the base class call, which works out the absolute rectangle.
        DesiredRect.UpperLeftCorner.X = 0;
        DesiredRect.LowerRightCorner.X = Parent->absoluteRect().getWidth();
    }
    IGUIElement::updateAbsolutePosition();
}

void CGUIToolBar::draw()
{
    IGUISkin* skin = Environment->getSkin();
    if (!IsVisible || !skin)
        return;
    skin->draw3DToolBar(this, AbsoluteRect, &AbsoluteClippingRect);
    IGUIElement::draw();
}

IGUIButton* CGUIToolBar::addButton(s32 id, const wchar_t* text, const wchar_t* tooltiptext,
                                   const boost::intrusive_ptr<video::ITexture>& img,
                                   const boost::intrusive_ptr<video::ITexture>& pressedimg, bool isPushButton,
                                   bool useAlphaChannel)
{
    // A gap of 3 before each button puts the first at x = 8. With an image 16 wide it ends at 8 +
    // 16 + 8 = 32, and the next starts at 35.
    ButtonX += 3;
    const s32 x = ButtonX;
    core::rect<s32> r;
    if (img) {
        const s32 w = (s32)img->getSize().Width;
        const s32 h = (s32)img->getSize().Height;
        r = core::rect<s32>(x, 2, x + w + 8, h + 8);
    } else {
        // A button without an image is as wide as its text and as high as the bar allows;
        // the next button still comes after it.
        IGUISkin* skin = Environment->getSkin();
        IGUIFont* font = skin ? skin->getFont(EGDF_BUTTON) : nullptr;
        const s32 w = (font && text) ? font->getDimension(text).Width + 8 : 1;
        // The lower bound of 3 keeps the button at least one pixel high when the bar has no
        // height.
        r = core::rect<s32>(x, 2, x + w, std::max(RelativeRect.getHeight() - 2, 3));
    }
    ButtonX = r.LowerRightCorner.X;
    CGUIButton* button = new CGUIButton(Environment, this, id, r, false);
    // Gives up the reference from new. The button is still used below and returned, so its life
    // now rests on the bar, its parent; the caller gets a pointer it does not own.
    button->drop();
    if (text)
        button->setText(text);
    if (tooltiptext)
        button->setToolTipText(tooltiptext);
    if (img)
        button->setImage(img);
    if (pressedimg)
        button->setPressedImage(pressedimg);
    if (isPushButton)
        button->setIsPushButton(true);
    if (useAlphaChannel)
        button->setUseAlphaChannel(true);
    return button;
}

} // namespace gui
} // namespace eng
