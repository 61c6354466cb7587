/*
 * Declares a list box of text rows with optional icons, its own scroll bar and one selected row.
 * Item storage and measurements are shared by the input and drawing methods: pointer positions are
 * turned into rows through ItemHeight and the bar's position, and drawing uses the same two
 * values. Choices are reported to the parent element as GUI events.
 */
#pragma once
#include "eng/gui/IGUIListBox.h"

#include <vector>

namespace eng {
namespace gui {

class IGUIFont;
class IGUIScrollBar;

class CGUIListBox : public IGUIListBox {
public:
    CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                bool clip = true, bool drawBack = false, bool moveOverSelect = false);
    ~CGUIListBox() override;

    u32 getItemCount() const override { return (u32)Items.size(); }
    const wchar_t* getListItem(u32 id) const override;
    u32 addItem(const wchar_t* text) override { return addItem(text, -1); }
    u32 addItem(const wchar_t* text, s32 icon) override;
    void removeItem(u32 index) override;
    s32 getIcon(u32 index) const override;
    void setSpriteBank(IGUISpriteBank* bank) override;
    void clear() override;
    s32 getSelected() const override { return Selected; }
    void setSelected(s32 index) override;
    void setAutoScrollEnabled(bool scroll) override { AutoScroll = scroll; }
    bool isAutoScrollEnabled() const override { return AutoScroll; }
    void setItemOverrideColor(u32 index, video::SColor color) override;
    void setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType, video::SColor color) override;
    void clearItemOverrideColor(u32 index) override;
    void clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) override;
    bool hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) const override;
    video::SColor getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) const override;
    video::SColor getItemDefaultColor(EGUI_LISTBOX_COLOR colorType) const override;
    void setItem(u32 index, const wchar_t* text, s32 icon) override;
    s32 insertItem(u32 index, const wchar_t* text, s32 icon) override;
    void swapItems(u32 index1, u32 index2) override;

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    // The list owns the bar and adds no reference here, so a caller that keeps the pointer needs
    // its own.
    IGUIScrollBar* getScrollBar() const { return ScrollBar; }
    s32 getItemHeight() const { return ItemHeight; }

private:
    // One row. An icon of -1 means none, and each override replaces the skin's default colour only
    // while its Use flag is set.
    struct ListItem {
        core::stringw text;
        s32 icon = -1;
        struct Override {
            bool Use = false;
            video::SColor Color;
        } OverrideColors[EGUI_LBC_COUNT];
    };

    void recalculateItemHeight();
    void recalculateItemWidth(s32 icon);
    void selectNew(s32 ypos, bool onlyHover = false);
    void autoScroll();
    void sendEvent(EGUI_EVENT_TYPE type);
    bool handleEvent(const SEvent& event);
    bool onMouse(const SEvent& event);
    bool onKeyMove(u32 key);
    void typeToSearch(wchar_t ch);
    bool findFrom(s32 first, s32 last, s32* found) const;
    video::SColor itemColor(const ListItem& item, EGUI_LISTBOX_COLOR type) const;
    void drawItem(const ListItem& item, bool selected, const core::rect<s32>& row, const core::rect<s32>& clip);
    // The cast to unsigned makes a negative type fail the same test as one that is too large.
    bool validColor(u32 index, EGUI_LISTBOX_COLOR type) const { return index < Items.size() && (u32)type < EGUI_LBC_COUNT; }

    std::vector<ListItem> Items;
    // Index into Items, or -1 for no selection.
    s32 Selected;
    s32 ItemHeight;
    s32 TotalItemHeight;
    // Width of the widest icon measured since the last clear(); text in all rows is indented by
    // it.
    s32 ItemsIconWidth;
    // A counted reference to the skin's default font, null when there is none.
    IGUIFont* Font;
    IGUISpriteBank* IconBank;
    IGUIScrollBar* ScrollBar;
    // True from a left press until the release or the loss of focus; meanwhile pointer moves
    // change the selection.
    bool Selecting;
    bool DrawBack;
    // Lets pointer moves select without a button held, and keeps key moves from sending change
    // events.
    bool MoveOverSelect;
    // Time of the latest choice, used to recognise a repeated choice and passed on when the
    // selected row's icon is drawn.
    u32 SelectTime;
    bool AutoScroll;
    // The word typed so far; it starts over when the pause since LastKeyTime is too long.
    core::stringw KeyBuffer;
    u32 LastKeyTime;
};

} // namespace gui
} // namespace eng
