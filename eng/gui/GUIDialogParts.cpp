/*
 * Building blocks for movable, titled dialogs: dragging with the mouse, the close, OK and cancel
 * buttons, the framed title and the closing step. SDialogButtons::add makes the buttons through
 * the two button helpers, answer compares a clicked element with them, and endDialog tells the
 * parent and then detaches the dialog.
 */
#include "eng/gui/GUIDialogParts.h"

#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"

namespace eng {
namespace gui {

void SDragState::follow(IGUIElement* element, const core::position2d<s32>& point)
{
    // Without a parent there is no border to stop at. On the early return Origin stays as it was,
    // so the next point inside makes up the whole distance at once.
    if (IGUIElement* parent = element->parentElement()) {
        const core::rect<s32>& p = parent->absoluteRect();
        if (point.X <= p.UpperLeftCorner.X || point.X >= p.LowerRightCorner.X || point.Y <= p.UpperLeftCorner.Y ||
            point.Y >= p.LowerRightCorner.Y)
            return;
    }
    // Only the step since the last followed point is applied: from Origin (100, 50) to (110, 45)
    // the element moves by (10, -5).
    element->move(core::position2d<s32>(point.X - Origin.X, point.Y - Origin.Y));
    Origin = point;
}

bool SDragState::handle(IGUIElement* element, const SEvent& event)
{
    const core::position2d<s32> point(event.MouseInput.X, event.MouseInput.Y);
    switch (event.MouseInput.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        start(point);
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        Dragging = false;
        return true;
    case EMIE_MOUSE_MOVED:
        if (Dragging)
            follow(element, point);
        // A move without a drag counts as not handled, so the caller can pass it on.
        return Dragging;
    default:
        return false;
    }
}

core::rect<s32> centredRect(const IGUIElement* parent, s32 width, s32 height)
{
    const core::rect<s32> p = parent ? parent->absoluteRect() : core::rect<s32>(0, 0, 0, 0);
    // A 400 by 200 dialog in an 800 by 600 parent gets (200, 200, 600, 400). Without a parent, or
    // in a smaller one, the corner becomes negative.
    const s32 x = (p.getWidth() - width) / 2;
    const s32 y = (p.getHeight() - height) / 2;
    return core::rect<s32>(x, y, x + width, y + height);
}

namespace {

const wchar_t* skinText(IGUISkin* skin, EGUI_DEFAULT_TEXT text, const wchar_t* fallback)
{
    return skin ? skin->getDefaultText(text) : fallback;
}

IGUIButton* keptAtRightEdge(IGUIButton* button)
{
    // Left and right edges both follow the parent's right edge, so the button keeps its width
    // while the dialog is resized; top and bottom stay put.
    button->setSubElement(true);
    button->setAlignments(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    // This is the reference the caller receives and has to drop.
    button->grab();
    return button;
}

} // namespace

IGUIButton* addTitleBarButton(IGUIEnvironment* environment, IGUIElement* parent, s32 x, s32 w,
                              EGUI_DEFAULT_TEXT toolTip, const wchar_t* fallbackToolTip, EGUI_DEFAULT_ICON icon)
{
    IGUISkin* skin = environment->getSkin();
    IGUIButton* button = environment->addButton(core::rect<s32>(x, 3, x + w, 3 + w), parent, -1, L"",
                                                skinText(skin, toolTip, fallbackToolTip));
    button->setTabStop(false);
    setSkinIcon(button, skin, icon);
    return keptAtRightEdge(button);
}

IGUIButton* addRightButton(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& r,
                           EGUI_DEFAULT_TEXT caption, const wchar_t* fallbackCaption)
{
    IGUIButton* button =
        environment->addButton(r, parent, -1, skinText(environment->getSkin(), caption, fallbackCaption));
    return keptAtRightEdge(button);
}

void SDialogButtons::add(IGUIEnvironment* environment, IGUIElement* dialog)
{
    IGUISkin* skin = environment->getSkin();
    // The 15 stands in for the button width when no skin is set. With a dialog 350 wide the close
    // button then spans 331 to 346 and the other two 270 to 340.
    const s32 bw = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const s32 w = dialog->relativeRect().getWidth();
    Close = addTitleBarButton(environment, dialog, w - bw - 4, bw, EGDT_WINDOW_CLOSE, L"Close", EGDI_WINDOW_CLOSE);
    OK = addRightButton(environment, dialog, core::rect<s32>(w - 80, 30, w - 10, 50), EGDT_MSG_BOX_OK, L"OK");
    Cancel =
        addRightButton(environment, dialog, core::rect<s32>(w - 80, 55, w - 10, 75), EGDT_MSG_BOX_CANCEL, L"Cancel");
}

void SDialogButtons::drop()
{
    // The pointers are not cleared, so this may run only once for each add.
    for (IGUIButton* button : {Close, OK, Cancel})
        if (button)
            button->drop();
}

bool SDialogButtons::answer(IGUIElement* dialog, const IGUIElement* caller, bool ok) const
{
    // A button that was never added is null too and would match a null caller.
    if (!caller)
        return false;
    if (caller == Close || caller == Cancel) {
        endDialog(dialog, EGET_FILE_CHOOSE_DIALOG_CANCELLED);
        return true;
    }
    // A click on OK that is not allowed yields false and leaves the dialog open.
    if (caller == OK && ok) {
        endDialog(dialog, EGET_FILE_SELECTED);
        return true;
    }
    return false;
}

void drawTitledFrame(IGUIElement* element, const wchar_t* title, s32 insetLeft, s32 insetTop)
{
    IGUISkin* skin = element->getEnvironment()->getSkin();
    if (!skin)
        return;
    const core::rect<s32>& clip = element->getAbsoluteClippingRect();
    // The skin returns the rectangle that the title is then placed in.
    core::rect<s32> r = skin->draw3DWindowBackground(element, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                     element->absoluteRect(), &clip);
    if (!title || !*title)
        return;
    r.UpperLeftCorner.X += insetLeft;
    r.UpperLeftCorner.Y += insetTop;
    // Room for the close button plus a gap: a button width of 15 takes 20 pixels off the right.
    r.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
    if (IGUIFont* font = skin->getFont(EGDF_WINDOW))
        font->draw(title, r, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, &clip);
}

void endDialog(IGUIElement* element, EGUI_EVENT_TYPE kind)
{
    // The event goes out first, while element still has its parent. If the handler already removed
    // element, the remove below finds no parent and does nothing.
    if (IGUIElement* parent = element->parentElement())
        parent->onEvent(makeGUIEvent(element, nullptr, kind));
    element->remove();
}

} // namespace gui
} // namespace eng
