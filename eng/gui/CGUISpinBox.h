#pragma once
#include "eng/gui/IGUISpinBox.h"

namespace eng {
namespace gui {

class IGUIButton;

// The leading decimal number of a text: '-', digits, an optional fraction and, only after a
// fraction, an exponent. Reading stops at the first other character.
f32 parseSpinBoxNumber(const char* text);

class CGUISpinBox : public IGUISpinBox {
public:
    CGUISpinBox(const wchar_t* text, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle);
    ~CGUISpinBox() override;

    IGUIEditBox* getEditBox() const override { return EditBox; }
    void setValue(f32 val) override;
    f32 getValue() const override;
    void setRange(f32 min, f32 max) override;
    f32 getMin() const override { return RangeMin; }
    f32 getMax() const override { return RangeMax; }
    void setStepSize(f32 step = 1.f) override { StepSize = step; }
    void setDecimalPlaces(s32 places) override;
    f32 getStepSize() const override { return StepSize; }
    void verifyValueRange() override;

    bool onEvent(const SEvent& event) override;
    void setText(const wchar_t* text) override;
    const wchar_t* getText() const override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    IGUIButton* upButton() const { return ButtonSpinUp; }
    IGUIButton* downButton() const { return ButtonSpinDown; }

private:
    // Formats the value without checking the range.
    void showValue(f32 val);

    IGUIEditBox* EditBox;
    IGUIButton* ButtonSpinUp;
    IGUIButton* ButtonSpinDown;
    f32 StepSize;
    f32 RangeMin;
    f32 RangeMax;
    core::stringw FormatString;
    s32 DecimalPlaces;
};

} // namespace gui
} // namespace eng
