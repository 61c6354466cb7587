/*
 * Declares the button's state and the calls that change it. The setters only store values that the
 * next draw reads, while onEvent and setPressed move the button between its two states. Each state
 * has its own image, source rectangle and sprite entry.
 */
#pragma once
#include "eng/gui/IGUIButton.h"

namespace eng {
namespace gui {

class CGUIButton : public IGUIButton {
public:
    CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
               bool noclip = false);
    ~CGUIButton() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;

    void setOverrideFont(IGUIFont* font = nullptr) override;
    void setImage(const boost::intrusive_ptr<video::ITexture>& image) override;
    void setImage(const boost::intrusive_ptr<video::ITexture>& image, const core::rect<s32>& pos) override;
    void setPressedImage(const boost::intrusive_ptr<video::ITexture>& image) override;
    void setPressedImage(const boost::intrusive_ptr<video::ITexture>& image, const core::rect<s32>& pos) override;
    void setSpriteBank(IGUISpriteBank* bank) override;
    void setSprite(EGUI_BUTTON_STATE state, s32 index, video::SColor color = video::SColor(0xFFFFFFFFu),
                   bool loop = false) override;
    // Changing the kind leaves Pressed alone, so a button that is down stays down.
    void setIsPushButton(bool isPushButton) override { IsPushButton = isPushButton; }
    void setPressed(bool pressed) override;
    bool isPressed() const override { return Pressed; }
    void setUseAlphaChannel(bool useAlphaChannel) override { UseAlphaChannel = useAlphaChannel; }
    bool isAlphaChannelUsed() const override { return UseAlphaChannel; }
    bool isPushButton() const override { return IsPushButton; }
    void setDrawBorder(bool border) override { DrawBorder = border; }
    bool isDrawingBorder() const override { return DrawBorder; }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    // The sprite of one button state. An Index of -1 means none, which is what each state starts
    // with.
    struct ButtonSprite {
        s32 Index = -1;
        video::SColor Color;
        bool Loop = false;
    };

    // Reports a click to the parent.
    void sendClick();
    // A press of a normal button, a toggle of a push button.
    void pressOrToggle();
    // Draws one state: its pane, image and sprite.
    void drawState(bool pressed, const core::position2d<s32>& center, const core::rect<s32>& clip);

    bool Pressed;
    bool IsPushButton;
    bool UseAlphaChannel;
    bool DrawBorder;
    // Time of the last change of Pressed made through setPressed.
    u32 ClickTime;
    // This pointer and OverrideFont may be null; otherwise each holds a reference that the
    // destructor drops.
    IGUISpriteBank* SpriteBank;
    IGUIFont* OverrideFont;
    ButtonSprite ButtonSprites[EGBS_COUNT];
    boost::intrusive_ptr<video::ITexture> Image;
    boost::intrusive_ptr<video::ITexture> PressedImage;
    // The part of the texture to draw, in texture pixels; its size is also the size on screen.
    core::rect<s32> ImageRect;
    core::rect<s32> PressedImageRect;
};

} // namespace gui
} // namespace eng
