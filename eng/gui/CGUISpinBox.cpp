/*
 * Builds a number field out of an edit box and two step buttons. The text in the edit box is the
 * only place the value lives: getValue parses it, and showValue formats a number back into it.
 * Changes are written first, then read back and clamped to the range, so the limits apply to the
 * number as shown. Events from the three children arrive in onEvent, which updates the text and
 * then tells the parent.
 */
#include "eng/gui/CGUISpinBox.h"

#include "eng/core/fast_atof.h"
#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEditBox.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUISkin.h"
#include "eng/io/IAttributes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwchar>

namespace eng {
namespace gui {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Fraction digits beyond the power table's reach are read but not counted.
const u32 MaxFractionDigits = 15;
// Larger exponents give infinity or zero anyway; the bound keeps the sum from overflowing.
const s32 MaxExponent = 1000;
// The field shows at most 98 characters: a digit, the point and this many decimals. More
// would never fit, and the formatter would build all of them first.
const s32 MaxShownDecimals = 96;

// The sub-element a spin box keeps one reference on.
template <class T>
T* keep(T* element, EGUI_ALIGNMENT l, EGUI_ALIGNMENT r, EGUI_ALIGNMENT t, EGUI_ALIGNMENT b)
{
    // The reference taken here is given back in the destructor, so the pointers stay valid even if
    // the child is removed from the element tree.
    element->grab();
    element->setSubElement(true);
    element->setAlignments(l, r, t, b);
    return element;
}

} // namespace

// Reads a leading minus, digits and a fraction, and stops at the first character that does not
// fit; text with no number gives 0. For "-1.25e2" the whole part is 1, the fraction 25 with 2
// digits, so 1 + 25 * 0.01 = 1.25, times 100 is 125, and the sign makes it -125.
f32 parseSpinBoxNumber(const char* s)
{
    const bool negative = *s == '-';
    if (negative)
        ++s;
    u32 whole = 0;
    for (; isDigit(*s); ++s)
        whole = whole * 10u + (u32)(*s - '0');
    f32 value = (f32)whole;
    if (*s == '.') {
        ++s;
        u64 fraction = 0;
        u32 digits = 0;
        for (; isDigit(*s); ++s) {
            // Further digits are still consumed, so that the loop ends on a possible exponent.
            // Fifteen digits also fit easily into the 64-bit fraction.
            if (digits < MaxFractionDigits) {
                fraction = fraction * 10u + (u64)(*s - '0');
                ++digits;
            }
        }
        value += (f32)fraction * core::fast_atof_table[digits];
        if (*s == 'e') {
            ++s;
            const bool negativeExponent = *s == '-';
            if (negativeExponent)
                ++s;
            s32 exponent = 0;
            // The test comes before the digit is added, so 999 can still grow to 9999 but no
            // further.
            for (; isDigit(*s); ++s)
                if (exponent < MaxExponent)
                    exponent = exponent * 10 + (*s - '0');
            value *= (f32)std::pow(10.0, negativeExponent ? -exponent : exponent);
        }
    }
    return negative ? -value : value;
}

CGUISpinBox::CGUISpinBox(const wchar_t* text, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : IGUISpinBox(environment, parent, id, rectangle), EditBox(nullptr), ButtonSpinUp(nullptr),
      ButtonSpinDown(nullptr), StepSize(1.f), RangeMin(-FLT_MAX), RangeMax(FLT_MAX), FormatString(L"%f"),
      DecimalPlaces(-1)
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    const s32 b = skin ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 16;
    const s32 w = rectangle.getWidth();
    const s32 h = rectangle.getHeight();

    // With a width of 100, a height of 21 and b = 16, this button covers rows 11 to 20 and the
    // upper one rows 0 to 9, which leaves row 10 free. The edit box ends at column 83, one pixel
    // short of the buttons.
    ButtonSpinDown = keep(Environment->addButton(core::rect<s32>(w - b, h / 2 + 1, w, h), this, -1), EGUIA_LOWERRIGHT,
                          EGUIA_LOWERRIGHT, EGUIA_CENTER, EGUIA_LOWERRIGHT);
    ButtonSpinUp = keep(Environment->addButton(core::rect<s32>(w - b, 0, w, h / 2), this, -1), EGUIA_LOWERRIGHT,
                        EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_CENTER);
    ButtonSpinDown->setTabStop(false);
    ButtonSpinUp->setTabStop(false);
    const bool icons = setSkinIcon(ButtonSpinDown, skin, EGDI_SMALL_CURSOR_DOWN);
    setSkinIcon(ButtonSpinUp, skin, EGDI_SMALL_CURSOR_UP);
    // The result for the down button decides for both, so the pair shows either icons or signs.
    if (!icons) {
        ButtonSpinDown->setText(L"-");
        ButtonSpinUp->setText(L"+");
    }
    EditBox = keep(Environment->addEditBox(text, core::rect<s32>(0, 0, w - b - 1, h), true, this, -1),
                   EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
}

CGUISpinBox::~CGUISpinBox()
{
    ButtonSpinUp->drop();
    ButtonSpinDown->drop();
    EditBox->drop();
}

void CGUISpinBox::showValue(f32 val)
{
    wchar_t buffer[100];
    // A negative result means the text did not fit, and the old text then stays. With 96 decimals,
    // 10 needs 99 characters and is refused.
    if (std::swprintf(buffer, 99, FormatString.c_str(), (double)val) < 0)
        return;
    EditBox->setText(buffer);
}

// The value is rounded to the shown decimals: with two places, 1.256 is stored as 1.26.
void CGUISpinBox::setValue(f32 val)
{
    showValue(val);
    verifyValueRange();
}

f32 CGUISpinBox::getValue() const
{
    const wchar_t* text = EditBox->getText();
    if (!text || !*text)
        return 0.f;
    return parseSpinBoxNumber(core::stringw2stringc(text).c_str());
}

// Clamps once: a limit the decimal places cannot show exactly would read back outside the
// range again and must not start another round.
void CGUISpinBox::verifyValueRange()
{
    const f32 v = getValue();
    if (v < RangeMin)
        showValue(RangeMin);
    else if (v > RangeMax)
        showValue(RangeMax);
}

void CGUISpinBox::setRange(f32 min, f32 max)
{
    RangeMin = min;
    RangeMax = max;
    verifyValueRange();
}

void CGUISpinBox::setDecimalPlaces(s32 places)
{
    DecimalPlaces = places;
    if (places < 0) {
        FormatString = L"%f";
    } else {
        wchar_t format[32];
        std::swprintf(format, 32, L"%%.%df", std::min(places, MaxShownDecimals));
        FormatString = format;
    }
    // Writes the current value again in the new format, so digits beyond the new precision are
    // lost for good.
    setValue(getValue());
}

void CGUISpinBox::setText(const wchar_t* text)
{
    EditBox->setText(text);
    // Replaces the raw text with the formatted number; text that holds no number becomes 0 before
    // the range is applied.
    setValue(getValue());
    verifyValueRange();
}

const wchar_t* CGUISpinBox::getText() const { return EditBox->getText(); }

bool CGUISpinBox::onEvent(const SEvent& event)
{
    if (!isEnabled() || event.EventType != EET_GUI_EVENT)
        return IGUIElement::onEvent(event);
    const SEvent::SGUIEvent& gui = event.GUIEvent;
    if (gui.EventType == EGET_BUTTON_CLICKED && gui.Caller == ButtonSpinUp)
        setValue(getValue() + StepSize);
    else if (gui.EventType == EGET_BUTTON_CLICKED && gui.Caller == ButtonSpinDown)
        setValue(getValue() - StepSize);
    else if (gui.EventType == EGET_EDITBOX_ENTER && gui.Caller == EditBox)
        verifyValueRange();
    else
        return IGUIElement::onEvent(event);
    // Sent after the update, so the parent reads the new value. It is also sent when clamping left
    // the value as it was.
    if (Parent)
        Parent->onEvent(makeGUIEvent(this, nullptr, EGET_SPINBOX_CHANGED));
    return true;
}

void CGUISpinBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addFloat("Min", getMin());
    out->addFloat("Max", getMax());
    out->addFloat("Step", getStepSize());
    out->addInt("DecimalPlaces", DecimalPlaces);
}

void CGUISpinBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    setRange(in->getFloat("Min"), in->getFloat("Max"));
    setStepSize(in->getFloat("Step"));
    // Comes last because it rewrites the text, which then uses the loaded format and is clamped to
    // the loaded range.
    setDecimalPlaces(in->getInt("DecimalPlaces"));
}

} // namespace gui
} // namespace eng
