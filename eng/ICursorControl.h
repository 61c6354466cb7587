#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"

namespace eng {

// The pointer's position and visibility.
class ICursorControl : public IReferenceCounted {
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Relative to the window size (0 to 1).
    virtual void setPosition(const core::position2d<f32>& pos) = 0;
    virtual void setPosition(f32 x, f32 y) = 0;
    // In pixels.
    virtual void setPosition(const core::position2d<s32>& pos) = 0;
    virtual void setPosition(s32 x, s32 y) = 0;
    virtual const core::position2d<s32>& getPosition() = 0;
    virtual core::position2d<f32> getRelativePosition() = 0;
    // Null turns the reference rectangle off.
    virtual void setReferenceRect(core::rect<s32>* rect = nullptr) = 0;
};

} // namespace eng
