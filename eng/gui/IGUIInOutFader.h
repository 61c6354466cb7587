#pragma once
#include "eng/core/SColor.h"
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// Covers its rectangle with a colour that fades in or out over engine time.
class IGUIInOutFader : public IGUIElement {
public:
    IGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_IN_OUT_FADER, environment, parent, id, rectangle)
    {
    }

    virtual video::SColor getColor() const = 0;
    virtual void setColor(video::SColor color) = 0;
    virtual void setColor(video::SColor source, video::SColor dest) = 0;
    virtual void fadeIn(u32 time) = 0;
    virtual void fadeOut(u32 time) = 0;
    virtual bool isReady() const = 0;
};

} // namespace gui
} // namespace eng
