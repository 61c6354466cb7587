#pragma once
#include "eng/IEventReceiver.h"

namespace eng {
namespace gui {

// A GUI event from caller about element (may be null).
inline SEvent makeGUIEvent(IGUIElement* caller, IGUIElement* element, EGUI_EVENT_TYPE type)
{
    SEvent event;
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = element;
    event.GUIEvent.EventType = type;
    return event;
}

} // namespace gui
} // namespace eng
