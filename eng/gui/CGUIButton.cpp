/*
 * Runs a clickable button, either a normal one that springs back or a push button that stays down
 * until toggled again. onEvent turns mouse, key and focus events into changes of Pressed through
 * setPressed, and reports a finished click to the parent with sendClick. draw reads the same flag
 * to choose pane, image, sprite and caption position. setPressed also stamps ClickTime, which
 * drawState passes on as the start time of the sprite. The font and the sprite bank are counted by
 * hand, the textures by intrusive pointers.
 */
#include "eng/gui/CGUIButton.h"

#include "eng/gui/GUIDraw.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/GUIFileLimits.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISkin.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"
#include "eng/video/ITexture.h"

namespace eng {
namespace gui {

namespace {

core::rect<s32> fullRect(const boost::intrusive_ptr<video::ITexture>& texture)
{
    const core::dimension2d<u32> size = texture->getSize();
    return core::rect<s32>(0, 0, (s32)size.Width, (s32)size.Height);
}

// Takes a reference on the new object, releases the old one, stores the new one.
template <class T>
void replaceCounted(T*& slot, T* value)
{
    // The new object is grabbed before the old one is dropped: if both are the same object and the
    // slot holds its last reference, dropping first would destroy it. Either side may be null.
    if (value)
        value->grab();
    if (slot)
        slot->drop();
    slot = value;
}

} // namespace

CGUIButton::CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                       bool noclip)
    : IGUIButton(environment, parent, id, rectangle), Pressed(false), IsPushButton(false), UseAlphaChannel(false),
      DrawBorder(true), ClickTime(0), SpriteBank(nullptr), OverrideFont(nullptr)
{
    setNoClip(noclip);
    setAutomaticTabOrder();
}

CGUIButton::~CGUIButton()
{
    if (OverrideFont)
        OverrideFont->drop();
    if (SpriteBank)
        SpriteBank->drop();
}

void CGUIButton::setOverrideFont(IGUIFont* font) { replaceCounted(OverrideFont, font); }

void CGUIButton::setSpriteBank(IGUISpriteBank* bank) { replaceCounted(SpriteBank, bank); }

void CGUIButton::setImage(const boost::intrusive_ptr<video::ITexture>& image)
{
    Image = image;
    if (Image)
        ImageRect = fullRect(Image);
    // Without a pressed image the button uses this one for both states. Once PressedImage is set,
    // a later setImage changes only the raised look.
    if (!PressedImage)
        setPressedImage(Image);
}

void CGUIButton::setImage(const boost::intrusive_ptr<video::ITexture>& image, const core::rect<s32>& pos)
{
    Image = image;
    ImageRect = pos;
    if (!PressedImage)
        setPressedImage(Image, ImageRect);
}

void CGUIButton::setPressedImage(const boost::intrusive_ptr<video::ITexture>& image)
{
    PressedImage = image;
    if (PressedImage)
        PressedImageRect = fullRect(PressedImage);
}

void CGUIButton::setPressedImage(const boost::intrusive_ptr<video::ITexture>& image, const core::rect<s32>& pos)
{
    PressedImage = image;
    PressedImageRect = pos;
}

void CGUIButton::setSprite(EGUI_BUTTON_STATE state, s32 index, video::SColor color, bool loop)
{
    // The state indexes ButtonSprites directly, so a value outside the array is ignored.
    if (state < 0 || state >= EGBS_COUNT)
        return;
    // An index means nothing without a bank, so the state gets -1, which drawState skips. The bank
    // therefore has to be set before the sprites.
    if (!SpriteBank) {
        ButtonSprites[state].Index = -1;
        return;
    }
    ButtonSprites[state].Index = index;
    ButtonSprites[state].Color = color;
    ButtonSprites[state].Loop = loop;
}

void CGUIButton::setPressed(bool pressed)
{
    // Only a real change restarts ClickTime; a repeated key press on a normal button that is
    // already down must not restart its sprite.
    if (Pressed == pressed)
        return;
    ClickTime = os::Timer::getTime();
    Pressed = pressed;
}

void CGUIButton::sendClick()
{
    // Callers settle Pressed before they report, so a handler that asks isPressed() sees the final
    // state. A button without a parent reports nothing.
    if (!Parent)
        return;
    Parent->onEvent(makeGUIEvent(this, nullptr, EGET_BUTTON_CLICKED));
}

void CGUIButton::pressOrToggle()
{
    if (!IsPushButton)
        setPressed(true);
    else
        setPressed(!Pressed);
}

bool CGUIButton::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);

    switch (event.EventType) {
    case EET_GUI_EVENT:
        // Losing the focus releases a normal button, so the key release that follows finds Pressed
        // false and sends no click. A push button keeps its state. The event still goes on to the
        // base class.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this && !IsPushButton)
            setPressed(false);
        break;
    case EET_MOUSE_INPUT_EVENT: {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) {
            // A focused button can receive a press that lies outside its visible area. It gives up
            // the focus and returns false, which leaves the press unconsumed.
            if (Environment->hasFocus(this) && !AbsoluteClippingRect.isPointInside(p)) {
                Environment->removeFocus(this);
                return false;
            }
            // A normal button goes down at once; a push button waits for the release and toggles
            // there.
            if (!IsPushButton)
                setPressed(true);
            Environment->setFocus(this);
            return true;
        }
        if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) {
            const bool wasPressed = Pressed;
            // Letting go outside the button cancels the press: a normal button comes up without a
            // click, a push button stays as it was.
            if (!AbsoluteClippingRect.isPointInside(p)) {
                if (!IsPushButton)
                    setPressed(false);
                return true;
            }
            if (!IsPushButton)
                setPressed(false);
            else
                setPressed(!Pressed);
            // wasPressed holds the state from before the release. A normal button clicks only if
            // it was down, so a press begun elsewhere and released here is no click.
            if ((!IsPushButton && wasPressed) || (IsPushButton && wasPressed != Pressed))
                sendClick();
            return true;
        }
        break;
    }
    case EET_KEY_INPUT_EVENT: {
        const u32 key = event.KeyInput.Key;
        const bool activates = key == KEY_RETURN || key == KEY_SPACE;
        if (event.KeyInput.PressedDown && activates) {
            pressOrToggle();
            return true;
        }
        // Escape calls off a key press: the later release of Return or Space finds Pressed false
        // and sends no click.
        if (event.KeyInput.PressedDown && key == KEY_ESCAPE && Pressed && !IsPushButton) {
            setPressed(false);
            return true;
        }
        if (!event.KeyInput.PressedDown && activates && Pressed) {
            if (!IsPushButton)
                setPressed(false);
            sendClick();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

void CGUIButton::drawState(bool pressed, const core::position2d<s32>& center, const core::rect<s32>& clip)
{
    IGUISkin* skin = Environment->getSkin();
    if (DrawBorder && skin) {
        if (pressed)
            skin->draw3DButtonPanePressed(this, AbsoluteRect, &clip);
        else
            skin->draw3DButtonPaneStandard(this, AbsoluteRect, &clip);
    }

    const boost::intrusive_ptr<video::ITexture>& image = pressed ? PressedImage : Image;
    const core::rect<s32>& source = pressed ? PressedImageRect : ImageRect;
    if (image) {
        // The source area is centred on the button: with the centre at 50 and a source 20 wide,
        // drawing starts at 40. A larger image starts outside the button and is limited by clip.
        core::position2d<s32> pos(center.X - source.getWidth() / 2, center.Y - source.getHeight() / 2);
        // The same picture pressed moves one pixel down and right.
        if (pressed && PressedImage == Image && PressedImageRect == ImageRect)
            pos += core::position2d<s32>(1, 1);
        IGUIPainter::get().image(Environment->getVideoDriver(), image, pos, source, &clip,
                                 video::SColor(0xFFFFFFFFu), UseAlphaChannel);
    }

    const ButtonSprite& sprite = ButtonSprites[pressed ? EGBS_BUTTON_DOWN : EGBS_BUTTON_UP];
    if (SpriteBank && sprite.Index != -1)
        SpriteBank->draw2DSprite((u32)sprite.Index, center, &clip, sprite.Color, ClickTime, os::Timer::getTime(),
                                 sprite.Loop, true);
}

void CGUIButton::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = OverrideFont ? OverrideFont : (skin ? skin->getFont(EGDF_BUTTON) : nullptr);
    const core::position2d<s32> center((AbsoluteRect.UpperLeftCorner.X + AbsoluteRect.LowerRightCorner.X) / 2,
                                       (AbsoluteRect.UpperLeftCorner.Y + AbsoluteRect.LowerRightCorner.Y) / 2);
    const core::rect<s32> clip = AbsoluteClippingRect;
    drawState(Pressed, center, clip);

    if (!Text.empty() && font && skin) {
        core::rect<s32> caption = AbsoluteRect;
        // Only the top edge moves, so the middle of the rectangle sinks by half of it: edges 10
        // and 30 become 12 and 30, and the middle goes from 20 to 21.
        if (Pressed)
            caption.UpperLeftCorner.Y += 2;
        font->draw(Text.c_str(), caption, skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT), true, true,
                   &clip);
    }
    IGUIElement::draw();
}

void CGUIButton::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("PushButton", IsPushButton);
    // The state is stored for a push button alone, and deserializeAttributes reads it under the
    // same condition.
    if (IsPushButton)
        out->addBool("Pressed", Pressed);
    out->addTexture("Image", Image);
    out->addRect("ImageRect", ImageRect);
    out->addTexture("PressedImage", PressedImage);
    out->addRect("PressedImageRect", PressedImageRect);
    out->addBool("Border", DrawBorder);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
}

void CGUIButton::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    IsPushButton = in->getBool("PushButton");
    // IsPushButton must be read first. The flag is assigned directly instead of through
    // setPressed, so loading leaves ClickTime alone.
    Pressed = IsPushButton ? in->getBool("Pressed") : false;

    const auto isValid = [](const core::rect<s32>& r) {
        // Equal corners pass, so an empty rectangle is used as stored. An inverted one, such as
        // left 10 and right 5, makes the whole texture the source.
        return r.LowerRightCorner.X >= r.UpperLeftCorner.X && r.LowerRightCorner.Y >= r.UpperLeftCorner.Y;
    };
    const core::rect<s32> imageRect = fileRect(in->getRect("ImageRect"));
    if (isValid(imageRect))
        setImage(in->getTexture("Image"), imageRect);
    else
        setImage(in->getTexture("Image"));
    // The pressed image comes second because setImage fills an empty PressedImage; this call then
    // replaces that with the stored value, even a null one.
    const core::rect<s32> pressedRect = fileRect(in->getRect("PressedImageRect"));
    if (isValid(pressedRect))
        setPressedImage(in->getTexture("PressedImage"), pressedRect);
    else
        setPressedImage(in->getTexture("PressedImage"));
    setDrawBorder(in->getBool("Border"));
    UseAlphaChannel = in->getBool("UseAlphaChannel");
    updateAbsolutePosition();
}

} // namespace gui
} // namespace eng
