#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIButton;

// The buttons a message box shows.
enum EMESSAGE_BOX_FLAG {
    EMBF_OK = 0x1,
    EMBF_CANCEL = 0x2,
    EMBF_YES = 0x4,
    EMBF_NO = 0x8
};

// A movable window with a title bar; its close button asks the parent before it closes.
class IGUIWindow : public IGUIElement {
public:
    IGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_WINDOW, environment, parent, id, rectangle)
    {
    }

    virtual IGUIButton* getCloseButton() const = 0;
    virtual IGUIButton* getMinimizeButton() const = 0;
    // The restore button.
    virtual IGUIButton* getMaximizeButton() const = 0;
};

} // namespace gui
} // namespace eng
