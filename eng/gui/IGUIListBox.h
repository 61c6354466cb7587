/*
 * Declares the contract for a selectable list whose items are addressed by position. Each item has
 * a text, an icon number that refers to a sprite bank, and optional colours of its own that take
 * the place of the defaults. Since positions identify items, an index kept by a caller can go
 * stale after an insert, removal or swap.
 */
#pragma once
#include "eng/core/SColor.h"
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUISpriteBank;

// The colours an item of a list box can override.
enum EGUI_LISTBOX_COLOR {
    EGUI_LBC_TEXT = 0,
    EGUI_LBC_TEXT_HIGHLIGHT,
    EGUI_LBC_ICON,
    EGUI_LBC_ICON_HIGHLIGHT,
    // Equals 4, the number of real colour kinds, and is not itself a valid kind.
    EGUI_LBC_COUNT
};

// A vertical list of text items with optional icons, one of them selected.
class IGUIListBox : public IGUIElement {
public:
    IGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_LIST_BOX, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    virtual const wchar_t* getListItem(u32 id) const = 0;
    virtual u32 addItem(const wchar_t* text) = 0;
    virtual u32 addItem(const wchar_t* text, s32 icon) = 0;
    virtual void removeItem(u32 index) = 0;
    virtual s32 getIcon(u32 index) const = 0;
    virtual void setSpriteBank(IGUISpriteBank* bank) = 0;
    virtual void clear() = 0;
    // Signed, while item indexes are unsigned; test for a negative value before using it as an
    // index.
    virtual s32 getSelected() const = 0;
    virtual void setSelected(s32 index) = 0;
    virtual void setAutoScrollEnabled(bool scroll) = 0;
    virtual bool isAutoScrollEnabled() const = 0;
    virtual void setItemOverrideColor(u32 index, video::SColor color) = 0;
    virtual void setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType, video::SColor color) = 0;
    virtual void clearItemOverrideColor(u32 index) = 0;
    virtual void clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) = 0;
    virtual bool hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) const = 0;
    // A plain colour cannot say that no override exists, so ask hasItemOverrideColor first and
    // otherwise use getItemDefaultColor.
    virtual video::SColor getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) const = 0;
    virtual video::SColor getItemDefaultColor(EGUI_LISTBOX_COLOR colorType) const = 0;
    virtual void setItem(u32 index, const wchar_t* text, s32 icon) = 0;
    virtual s32 insertItem(u32 index, const wchar_t* text, s32 icon) = 0;
    virtual void swapItems(u32 index1, u32 index2) = 0;
};

} // namespace gui
} // namespace eng
