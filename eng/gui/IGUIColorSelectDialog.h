#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// A movable dialog for picking a colour; OK and Cancel go to the parent before it closes.
class IGUIColorSelectDialog : public IGUIElement {
public:
    IGUIColorSelectDialog(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_COLOR_SELECT_DIALOG, environment, parent, id, rectangle)
    {
    }
};

} // namespace gui
} // namespace eng
