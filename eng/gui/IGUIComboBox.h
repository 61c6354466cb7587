#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// A drop-down choice: a field showing the selected item and a button that opens the list.
class IGUIComboBox : public IGUIElement {
public:
    IGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_COMBO_BOX, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    virtual const wchar_t* getItem(u32 idx) const = 0;
    virtual u32 addItem(const wchar_t* text) = 0;
    virtual void removeItem(u32 idx) = 0;
    virtual void clear() = 0;
    virtual s32 getSelected() const = 0;
    virtual void setSelected(s32 idx) = 0;
    virtual void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) = 0;
};

} // namespace gui
} // namespace eng
