#pragma once
#include "eng/core/IReferenceCounted.h"

namespace eng {

class IEventReceiver;
struct SEvent;

namespace gui {

// The GUI environment as the engine device uses it.
class IGUIEnvironment : public IReferenceCounted {
public:
    // Offers an event to the GUI elements; true when absorbed.
    virtual bool postEventFromUser(const SEvent& event) = 0;
    // Where GUI events are reported.
    virtual void setUserEventReceiver(IEventReceiver* receiver) = 0;
};

} // namespace gui
} // namespace eng
