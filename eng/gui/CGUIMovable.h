#pragma once
#include "eng/gui/GUIDialogParts.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace gui {

// The event routing of windows and dialogs: a disabled element passes everything to its parent;
// otherwise pointer events go to onMouse (dragging by default) and GUI events to onGUI, with a
// reference held on the element meanwhile, since ending it drops its parent's reference.
template <class Interface>
class CGUIMovable : public Interface {
public:
    CGUIMovable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : Interface(environment, parent, id, rectangle)
    {
    }

    bool onEvent(const SEvent& event) override
    {
        if (!this->isEnabled())
            return passOn(event);
        const boost::intrusive_ptr<IGUIElement> keep(this);
        switch (event.EventType) {
        case EET_MOUSE_INPUT_EVENT:
            return onMouse(event);
        case EET_GUI_EVENT:
            if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST)
                Drag.Dragging = false;
            return onGUI(event);
        default:
            return passOn(event);
        }
    }

protected:
    virtual bool onMouse(const SEvent& event) { return Drag.handle(this, event) || passOn(event); }
    virtual bool onGUI(const SEvent& event) { return passOn(event); }
    bool passOn(const SEvent& event) { return IGUIElement::onEvent(event); }
    // The skin's window with the element's text as its title, then the children.
    void drawTitled(s32 insetLeft, s32 insetTop)
    {
        if (!this->isVisible())
            return;
        drawTitledFrame(this, this->getText(), insetLeft, insetTop);
        IGUIElement::draw();
    }

    SDragState Drag;
};

} // namespace gui
} // namespace eng
