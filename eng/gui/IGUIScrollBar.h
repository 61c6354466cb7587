#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// A bar with arrow buttons, a tray and a slider; its position runs from 0 to a maximum.
class IGUIScrollBar : public IGUIElement {
public:
    IGUIScrollBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_SCROLL_BAR, environment, parent, id, rectangle)
    {
    }

    virtual s32 getMax() const = 0;
    virtual void setMax(s32 max) = 0;
    virtual s32 getSmallStep() const = 0;
    virtual void setSmallStep(s32 step) = 0;
    virtual s32 getLargeStep() const = 0;
    virtual void setLargeStep(s32 step) = 0;
    virtual s32 getPos() const = 0;
    virtual void setPos(s32 pos) = 0;
};

} // namespace gui
} // namespace eng
