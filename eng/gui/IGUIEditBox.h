/*
 * The interface of a text field, covering its font and colour, layout modes, password display and
 * length limit. The text itself goes through the element base.
 */
#pragma once
#include "eng/core/SColor.h"
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIFont;

// An editable text field: cursor, mark, clipboard, limit, password mask, multi-line and word wrap.
class IGUIEditBox : public IGUIElement {
public:
    IGUIEditBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_EDIT_BOX, environment, parent, id, rectangle)
    {
    }

    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    virtual void setOverrideColor(video::SColor color) = 0;
    // Separate from setOverrideColor, so the colour and its use can be set independently.
    virtual void enableOverrideColor(bool enable) = 0;
    virtual void setDrawBorder(bool border) = 0;
    virtual void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) = 0;
    virtual void setWordWrap(bool enable) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    virtual void setMultiLine(bool enable) = 0;
    virtual bool isMultiLineEnabled() const = 0;
    virtual void setAutoScroll(bool enable) = 0;
    virtual bool isAutoScrollEnabled() const = 0;
    // The mask character defaults to an asterisk, so switching the mode on needs one argument
    // only.
    virtual void setPasswordBox(bool passwordBox, wchar_t passwordChar = L'*') = 0;
    virtual bool isPasswordBox() const = 0;
    // Not const, unlike the other getters, so it cannot be called through a const edit box.
    virtual core::dimension2d<s32> getTextDimension() = 0;
    virtual void setMax(u32 max) = 0;
    virtual u32 getMax() const = 0;
};

} // namespace gui
} // namespace eng
