#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// A box with a check mark and a caption; a completed click toggles the mark and tells the parent.
class IGUICheckBox : public IGUIElement {
public:
    IGUICheckBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_CHECK_BOX, environment, parent, id, rectangle)
    {
    }

    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
};

} // namespace gui
} // namespace eng
