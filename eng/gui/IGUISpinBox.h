#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIEditBox;

// A numeric field: an edit box with buttons that add or subtract a step, clamped into a range.
class IGUISpinBox : public IGUIElement {
public:
    IGUISpinBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_SPIN_BOX, environment, parent, id, rectangle)
    {
    }

    virtual IGUIEditBox* getEditBox() const = 0;
    virtual void setValue(f32 val) = 0;
    virtual f32 getValue() const = 0;
    virtual void setRange(f32 min, f32 max) = 0;
    virtual f32 getMin() const = 0;
    virtual f32 getMax() const = 0;
    virtual void setStepSize(f32 step = 1.f) = 0;
    virtual void setDecimalPlaces(s32 places) = 0;
    virtual f32 getStepSize() const = 0;
    virtual void verifyValueRange() = 0;
};

} // namespace gui
} // namespace eng
