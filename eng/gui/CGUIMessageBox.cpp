/*
 * Builds and runs a dialog whose buttons are described by one table, Answers, pairing a flag with
 * a caption, a key and the event that ends the box. refreshControls() lets placeMessage() size the
 * text and the box, then lays out the buttons; it runs again after deserialization, so it creates,
 * moves or removes them as the flags require. A click ends the box at once, while keys take two
 * steps: the press marks a button and sets Pressed, the release ends the box.
 */
#include "eng/gui/CGUIMessageBox.h"

#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/io/IAttributes.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace gui {

// The order matters: buttons stand from left to right in it, and the first one shown is offered
// the focus.
const CGUIMessageBox::SAnswer CGUIMessageBox::Answers[4] = {
    {EMBF_OK, EGDT_MSG_BOX_OK, KEY_RETURN, EGET_MESSAGEBOX_OK},
    {EMBF_CANCEL, EGDT_MSG_BOX_CANCEL, KEY_ESCAPE, EGET_MESSAGEBOX_CANCEL},
    {EMBF_YES, EGDT_MSG_BOX_YES, KEY_KEY_Y, EGET_MESSAGEBOX_YES},
    {EMBF_NO, EGDT_MSG_BOX_NO, KEY_KEY_N, EGET_MESSAGEBOX_NO},
};

namespace {
// Parallel to Answers: entry i names the attribute for the flag in Answers[i], so both must be
// reordered together.
const char* const FlagKeys[4] = {"OkayButton", "CancelButton", "YesButton", "NoButton"};
}

CGUIMessageBox::CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, s32 flags,
                               IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : CGUIWindow(environment, parent, id, rectangle), OkButton(nullptr), CancelButton(nullptr), YesButton(nullptr),
      NoButton(nullptr), StaticText(nullptr), Flags(flags), MessageText(text ? text : L""), Pressed(false)
{
    Type = EGUIET_MESSAGE_BOX;
    Environment->setFocus(nullptr);
    getMaximizeButton()->remove();
    getMinimizeButton()->remove();
    if (caption)
        setText(caption);
    // The box must hold the focus before refreshControls(), which hands it on to a button only in
    // that case.
    Environment->setFocus(this);
    refreshControls();
}

CGUIMessageBox::~CGUIMessageBox()
{
    // These drops match the grab() calls made when the controls were created.
    if (StaticText)
        StaticText->drop();
    for (const SAnswer& answer : Answers)
        if (IGUIButton* button = getButton(answer.Flag))
            button->drop();
}

IGUIButton* CGUIMessageBox::getButton(EMESSAGE_BOX_FLAG flag) const
{
    return const_cast<CGUIMessageBox*>(this)->buttonOf(flag);
}

// Returns a reference to the member itself, so that refreshControls() can store a new button in it
// or clear it.
IGUIButton*& CGUIMessageBox::buttonOf(EMESSAGE_BOX_FLAG flag)
{
    switch (flag) {
    case EMBF_OK:
        return OkButton;
    case EMBF_CANCEL:
        return CancelButton;
    case EMBF_YES:
        return YesButton;
    default:
        return NoButton;
    }
}

// Places the wrapped message and the box around it; returns the message's height.
s32 CGUIMessageBox::placeMessage(s32 titleHeight, s32 buttonHeight, s32 buttonWidth)
{
    const s32 cw = AbsoluteClippingRect.getWidth();
    const s32 ch = AbsoluteClippingRect.getHeight();
    // With a clipping area of 400 by 300, title height 20 and buttons of 80 by 20, the text spans
    // X 40 to 360 and Y 30 to 270. That height is provisional; it is cut to the wrapped text
    // below.
    const s32 top = titleHeight + buttonHeight / 2;
    const core::rect<s32> textRect(buttonWidth / 2, top, buttonWidth / 2 + cw - buttonWidth,
                                   top + ch - 3 * buttonHeight);
    if (!StaticText) {
        StaticText = Environment->addStaticText(MessageText.c_str(), textRect, false, false, this, -1, false);
        StaticText->setWordWrap(true);
        StaticText->setSubElement(true);
        // The member keeps its own reference, and later calls reuse the element.
        StaticText->grab();
    } else {
        StaticText->setRelativeRect(textRect);
        StaticText->setText(MessageText.c_str());
    }
    const s32 h = StaticText->getTextHeight();
    core::rect<s32> r = StaticText->relativeRect();
    r.LowerRightCorner.Y = r.UpperLeftCorner.Y + h;
    StaticText->setRelativeRect(r);

    // The 2.5 button heights are half a one above the text, half below it, one for the buttons and
    // half as bottom margin. A text of 40 with title 20 and buttons of 20 gives 110; in a parent
    // 600 high the box runs from 245 to 355.
    const s32 height = h + (s32)(2.5f * (f32)buttonHeight) + titleHeight;
    const s32 parentHeight = Parent ? Parent->absoluteRect().getHeight() : 0;
    core::rect<s32> box = DesiredRect;
    box.UpperLeftCorner.Y = (parentHeight - height) / 2;
    box.LowerRightCorner.Y = box.UpperLeftCorner.Y + height;
    setRelativeRect(box);
    return h;
}

void CGUIMessageBox::refreshControls()
{
    IGUISkin* skin = Environment->getSkin();
    if (!skin)
        return;
    const s32 bh = skin->getSize(EGDS_BUTTON_HEIGHT);
    const s32 bw = skin->getSize(EGDS_BUTTON_WIDTH);
    const s32 th = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 2;
    const s32 bd = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
    const s32 h = placeMessage(th, bh, bw);

    // The buttons are counted first because the row's left edge depends on how many there are.
    s32 count = 0;
    for (const SAnswer& answer : Answers)
        count += (Flags & answer.Flag) ? 1 : 0;
    core::rect<s32> b;
    b.UpperLeftCorner.Y = th + bh / 2 + h + bh / 2;
    b.LowerRightCorner.Y = b.UpperLeftCorner.Y + bh;
    // Each button counts with a gap, the last one too. Two buttons of 80 with gaps of 18 in a
    // width of 400 start at (400 - 196) / 2 = 102 and at 200.
    b.UpperLeftCorner.X = (AbsoluteClippingRect.getWidth() - count * (bw + bd)) / 2;
    b.LowerRightCorner.X = b.UpperLeftCorner.X + bw;

    IGUIButton* focusCandidate = nullptr;
    for (const SAnswer& answer : Answers) {
        IGUIButton*& button = buttonOf(answer.Flag);
        if (!(Flags & answer.Flag)) {
            // Happens when newly loaded flags no longer include the answer. The pointer is cleared
            // because the key and click handlers take a null button as an absent answer.
            if (button) {
                button->remove();
                button->drop();
                button = nullptr;
            }
            continue;
        }
        if (button) {
            button->setRelativeRect(b);
        } else {
            button = Environment->addButton(b, this, -1);
            button->setSubElement(true);
            button->grab();
        }
        button->setText(skin->getDefaultText(answer.Caption));
        // Advances only past a button that is shown, so absent answers leave no hole in the row.
        b += core::position2d<s32>(bw + bd, 0);
        if (!focusCandidate)
            focusCandidate = button;
    }
    // If the focus is elsewhere, a new layout leaves it there.
    if (Environment->hasFocus(this) && focusCandidate)
        Environment->setFocus(focusCandidate);
}

void CGUIMessageBox::end(EGUI_EVENT_TYPE kind) { endDialog(this, kind); }

bool CGUIMessageBox::onButton(const SEvent& event)
{
    IGUIElement* caller = event.GUIEvent.Caller;
    // The close button counts as Cancel even when the box has no Cancel button.
    if (caller && caller == getCloseButton()) {
        end(EGET_MESSAGEBOX_CANCEL);
        return true;
    }
    for (const SAnswer& answer : Answers) {
        // The null test on the caller matters: getButton() returns null for an absent answer,
        // which would equal a null caller.
        if (caller && caller == getButton(answer.Flag)) {
            end(answer.Event);
            return true;
        }
    }
    return CGUIWindow::onEvent(event);
}

void CGUIMessageBox::onKeyDown(u32 key)
{
    if (key == KEY_ESCAPE) {
        // Escape first takes back an answer that is already marked. With Pressed cleared, the
        // later release of that key does nothing, since onEvent() then skips onKeyUp().
        if (Pressed) {
            for (IGUIButton* button : {OkButton, YesButton, NoButton})
                if (button)
                    button->setPressed(false);
            Pressed = false;
            return;
        }
        IGUIButton* close = getCloseButton();
        // Without a Cancel button Escape marks the close button, provided that it is visible.
        IGUIButton* target = CancelButton ? CancelButton : (close->isVisible() ? close : nullptr);
        if (target) {
            target->setPressed(true);
            Pressed = true;
        }
        return;
    }
    for (const SAnswer& answer : Answers) {
        IGUIButton* button = getButton(answer.Flag);
        if (answer.Flag != EMBF_CANCEL && key == answer.Key && button) {
            button->setPressed(true);
            Pressed = true;
        }
    }
}

// A release of a marked key ends the box; the close button stands in for Cancel.
bool CGUIMessageBox::onKeyUp(u32 key)
{
    for (const SAnswer& answer : Answers) {
        const bool present = getButton(answer.Flag) || (answer.Flag == EMBF_CANCEL && getCloseButton());
        if (key == answer.Key && present) {
            end(answer.Event);
            // Consumes the release, so it is not passed to the window after the box has ended.
            return true;
        }
    }
    return false;
}

bool CGUIMessageBox::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return CGUIWindow::onEvent(event);
    // Every answer drops the parent's reference while this handler still runs.
    const boost::intrusive_ptr<IGUIElement> keep(this);
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_BUTTON_CLICKED)
        return onButton(event);
    // A key press goes on to the window even when it marks a button; only a release that ends the
    // box stops here.
    if (event.EventType == EET_KEY_INPUT_EVENT) {
        if (event.KeyInput.PressedDown)
            onKeyDown(event.KeyInput.Key);
        else if (Pressed && onKeyUp(event.KeyInput.Key))
            return true;
    }
    return CGUIWindow::onEvent(event);
}

void CGUIMessageBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    // Calls the element's version directly, bypassing CGUIWindow in the same way as
    // deserializeAttributes() does.
    IGUIElement::serializeAttributes(out, options);
    for (u32 i = 0; i < 4; ++i)
        out->addBool(FlagKeys[i], (Flags & Answers[i].Flag) != 0);
    out->addString("MessageText", MessageText.c_str());
}

void CGUIMessageBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    Flags = 0;
    for (u32 i = 0; i < 4; ++i)
        if (in->getBool(FlagKeys[i]))
            Flags |= Answers[i].Flag;
    MessageText = in->getStringW("MessageText").c_str();
    IGUIElement::deserializeAttributes(in, options);
    // Comes last because it builds the controls from the flags and the text just read.
    refreshControls();
}

} // namespace gui
} // namespace eng
