/*
 * The interface of a menu whose items are addressed by an index and can carry a command id, a
 * check mark and a sub-menu. The implementing class stores the items.
 */
#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// A pop-up menu of text items, separators, checked items and cascading sub-menus.
class IGUIContextMenu : public IGUIElement {
public:
    // The kind is a parameter because the enum has two menu kinds, EGUIET_CONTEXT_MENU and
    // EGUIET_MENU.
    IGUIContextMenu(EGUI_ELEMENT_TYPE type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                    const core::rect<s32>& rectangle)
        : IGUIElement(type, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    virtual u32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                        bool checked = false) = 0;
    virtual void addSeparator() = 0;
    virtual const wchar_t* getItemText(u32 idx) const = 0;
    virtual void setItemText(u32 idx, const wchar_t* text) = 0;
    virtual bool isItemEnabled(u32 idx) const = 0;
    virtual void setItemEnabled(u32 idx, bool enabled) = 0;
    virtual void setItemChecked(u32 idx, bool enabled) = 0;
    virtual bool isItemChecked(u32 idx) const = 0;
    virtual void removeItem(u32 idx) = 0;
    virtual void removeAllItems() = 0;
    // Signed, while the item methods take u32: a negative result passed on would become a huge
    // index, 4294967295 for -1.
    virtual s32 getSelectedItem() const = 0;
    virtual s32 getItemCommandId(u32 idx) const = 0;
    virtual void setItemCommandId(u32 idx, s32 id) = 0;
    virtual IGUIContextMenu* getSubMenu(u32 idx) const = 0;
};

} // namespace gui
} // namespace eng
