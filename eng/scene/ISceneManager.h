#pragma once
#include "eng/io/IAttributeExchangingObject.h"

namespace eng {

struct SEvent;

namespace scene {

// The scene manager as the engine device uses it.
class ISceneManager : public virtual io::IAttributeExchangingObject {
public:
    // Offers an event to the scene; true when absorbed.
    virtual bool postEventFromUser(const SEvent& event) = 0;
};

} // namespace scene
} // namespace eng
