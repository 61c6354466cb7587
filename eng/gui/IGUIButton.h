/*
 * The interface of a button: images or bank sprites for its look, a toggle mode and the pressed
 * state. It holds no data of its own beyond the element base; the setters and getters are pure
 * virtual and left to the implementing class.
 */
#pragma once
#include "eng/core/SColor.h"
#include "eng/gui/IGUIElement.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

class IGUIFont;
class IGUISpriteBank;

// The states a button keeps a sprite for; only up and down are drawn.
enum EGUI_BUTTON_STATE {
    EGBS_BUTTON_UP = 0,
    EGBS_BUTTON_DOWN,
    EGBS_BUTTON_MOUSE_OVER,
    EGBS_BUTTON_MOUSE_OFF,
    EGBS_BUTTON_FOCUSED,
    EGBS_BUTTON_NOT_FOCUSED,
    // Stays last so that it equals the number of states, 6.
    EGBS_COUNT
};

// A push button; a click reports buttonClicked to the parent. As a push button it toggles.
class IGUIButton : public IGUIElement {
public:
    // The kind is fixed here, which makes getTypeName return "button".
    IGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_BUTTON, environment, parent, id, rectangle)
    {
    }

    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    virtual void setImage(const boost::intrusive_ptr<video::ITexture>& image) = 0;
    virtual void setImage(const boost::intrusive_ptr<video::ITexture>& image, const core::rect<s32>& pos) = 0;
    virtual void setPressedImage(const boost::intrusive_ptr<video::ITexture>& image) = 0;
    virtual void setPressedImage(const boost::intrusive_ptr<video::ITexture>& image, const core::rect<s32>& pos) = 0;
    // The sprite indices given to setSprite belong to this bank; setSkinIcon sets the bank first
    // and then the sprites.
    virtual void setSpriteBank(IGUISpriteBank* bank) = 0;
    // The default colour has all four channels at 255.
    virtual void setSprite(EGUI_BUTTON_STATE state, s32 index, video::SColor color = video::SColor(0xFFFFFFFFu),
                           bool loop = false) = 0;
    virtual void setIsPushButton(bool isPushButton) = 0;
    virtual void setPressed(bool pressed) = 0;
    virtual bool isPressed() const = 0;
    virtual void setUseAlphaChannel(bool useAlphaChannel) = 0;
    virtual bool isAlphaChannelUsed() const = 0;
    virtual bool isPushButton() const = 0;
    virtual void setDrawBorder(bool border) = 0;
    virtual bool isDrawingBorder() const = 0;
};

} // namespace gui
} // namespace eng
