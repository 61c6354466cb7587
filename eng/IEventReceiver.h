#pragma once
#include "eng/core/engTypes.h"

namespace eng {

enum EEVENT_TYPE {
    EET_GUI_EVENT = 0,
    EET_MOUSE_INPUT_EVENT,
    EET_KEY_INPUT_EVENT,
    EET_LOG_TEXT_EVENT,
    EET_USER_EVENT
};

// One input or engine event as the device delivers it.
struct SEvent {
    struct SUserEvent {
        s32 UserData1;
        s32 UserData2;
    };

    EEVENT_TYPE EventType;
    union {
        SUserEvent UserEvent;
    };

    SEvent() : EventType(EET_USER_EVENT), UserEvent{0, 0} {}
};

// Takes events; returns true when the event was absorbed and must go no further.
class IEventReceiver {
public:
    virtual ~IEventReceiver() {}
    virtual bool onEvent(const SEvent& event) = 0;
};

} // namespace eng
