/*
 * Implements a movable window with title bar buttons. Clicks on those buttons come back as GUI
 * events, where only the close button is acted on here; other events are passed on. A press on the
 * window or focus moving inside it brings it to the front of its parent.
 */
#include "eng/gui/CGUIWindow.h"

#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEnvironment.h"

namespace eng {
namespace gui {

CGUIWindow::CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : CGUIMovable(environment, parent, id, rectangle), CloseButton(nullptr), MinButton(nullptr),
      RestoreButton(nullptr)
{
    IGUISkin* skin = Environment->getSkin();
    const s32 w = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    // Buttons are placed from right to left: a window 200 wide with buttons of 15 puts them at
    // 181, 164 and 147.
    s32 x = rectangle.getWidth() - w - 4;
    CloseButton = addTitleBarButton(Environment, this, x, w, EGDT_WINDOW_CLOSE, L"Close", EGDI_WINDOW_CLOSE);
    x -= w + 2;
    RestoreButton = addTitleBarButton(Environment, this, x, w, EGDT_WINDOW_RESTORE, L"Restore", EGDI_WINDOW_RESTORE);
    // Hidden but still created, so the destructor can drop all three without checks.
    RestoreButton->setVisible(false);
    x -= w + 2;
    MinButton = addTitleBarButton(Environment, this, x, w, EGDT_WINDOW_MINIMIZE, L"Minimize", EGDI_WINDOW_MINIMIZE);
    MinButton->setVisible(false);

    setTabGroup(true);
    setAutomaticTabOrder();
}

CGUIWindow::~CGUIWindow()
{
    // Releases the references the window holds on its buttons, apart from those held by the
    // element tree.
    MinButton->drop();
    RestoreButton->drop();
    CloseButton->drop();
}

bool CGUIWindow::onMouse(const SEvent& event)
{
    if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN && Parent)
        Parent->bringToFront(this);
    return CGUIMovable::onMouse(event);
}

bool CGUIWindow::onGUI(const SEvent& event)
{
    switch (event.GUIEvent.EventType) {
    case EGET_BUTTON_CLICKED:
        if (event.GUIEvent.Caller != CloseButton)
            break;
        // The parent may keep the window by answering true.
        if (Parent && Parent->onEvent(makeGUIEvent(this, nullptr, EGET_ELEMENT_CLOSED)))
            return true;
        // Removal may release the last reference to the window, so return at once and touch no
        // member afterwards.
        remove();
        return true;
    case EGET_ELEMENT_FOCUSED:
        if (Parent && isAncestorOrSelf(this, event.GUIEvent.Caller))
            Parent->bringToFront(this);
        break;
    default:
        break;
    }
    return passOn(event);
}

void CGUIWindow::draw()
{
    IGUISkin* skin = Environment->getSkin();
    if (!skin)
        return;
    drawTitled(skin->getSize(EGDS_TEXT_DISTANCE_X), skin->getSize(EGDS_TEXT_DISTANCE_Y));
}

} // namespace gui
} // namespace eng
