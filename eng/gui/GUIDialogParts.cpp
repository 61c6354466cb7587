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
    if (IGUIElement* parent = element->parentElement()) {
        const core::rect<s32>& p = parent->absoluteRect();
        if (point.X <= p.UpperLeftCorner.X || point.X >= p.LowerRightCorner.X || point.Y <= p.UpperLeftCorner.Y ||
            point.Y >= p.LowerRightCorner.Y)
            return;
    }
    element->move(core::position2d<s32>(point.X - Origin.X, point.Y - Origin.Y));
    Origin = point;
}

namespace {

const wchar_t* skinText(IGUISkin* skin, EGUI_DEFAULT_TEXT text, const wchar_t* fallback)
{
    return skin ? skin->getDefaultText(text) : fallback;
}

IGUIButton* keptAtRightEdge(IGUIButton* button)
{
    button->setSubElement(true);
    button->setAlignments(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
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

void drawTitledFrame(IGUIElement* element, const wchar_t* title, s32 insetLeft, s32 insetTop)
{
    IGUISkin* skin = element->getEnvironment()->getSkin();
    if (!skin)
        return;
    const core::rect<s32>& clip = element->getAbsoluteClippingRect();
    core::rect<s32> r = skin->draw3DWindowBackground(element, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                     element->absoluteRect(), &clip);
    if (!title || !*title)
        return;
    r.UpperLeftCorner.X += insetLeft;
    r.UpperLeftCorner.Y += insetTop;
    r.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
    if (IGUIFont* font = skin->getFont(EGDF_WINDOW))
        font->draw(title, r, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, &clip);
}

void endDialog(IGUIElement* element, EGUI_EVENT_TYPE kind)
{
    if (IGUIElement* parent = element->parentElement())
        parent->onEvent(makeGUIEvent(element, nullptr, kind));
    element->remove();
}

} // namespace gui
} // namespace eng
