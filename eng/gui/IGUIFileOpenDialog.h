#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// A movable dialog that walks directories; OK reports the chosen file to the parent.
class IGUIFileOpenDialog : public IGUIElement {
public:
    IGUIFileOpenDialog(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_FILE_OPEN_DIALOG, environment, parent, id, rectangle)
    {
    }

    // The full path of the chosen file; empty when none is.
    virtual const wchar_t* getFileName() const = 0;
};

} // namespace gui
} // namespace eng
