/*
 * Declares a menu element that keeps its items by value in one vector, each with its layout and an
 * optional sub-menu of the same class. Sub-menus form a tree through these items, and
 * highlighting, clicks and closing pass down it. Index-based queries and setters tolerate an index
 * out of range, whereas the rectangle helpers expect a valid one.
 */
#pragma once
#include "eng/core/SColor.h"
#include "eng/gui/IGUIContextMenu.h"

#include <vector>

namespace eng {
namespace gui {

class IGUIFont;

class CGUIContextMenu : public IGUIContextMenu {
public:
    CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                    bool getFocus = true, bool allowFocus = true);
    ~CGUIContextMenu() override;

    u32 getItemCount() const override { return (u32)Items.size(); }
    u32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                bool checked = false) override;
    void addSeparator() override { addItem(nullptr, -1, true, false, false); }
    const wchar_t* getItemText(u32 idx) const override;
    void setItemText(u32 idx, const wchar_t* text) override;
    bool isItemEnabled(u32 idx) const override { return idx < Items.size() && Items[idx].Enabled; }
    void setItemEnabled(u32 idx, bool enabled) override;
    void setItemChecked(u32 idx, bool enabled) override;
    bool isItemChecked(u32 idx) const override { return idx < Items.size() && Items[idx].Checked; }
    void removeItem(u32 idx) override;
    void removeAllItems() override;
    s32 getSelectedItem() const override { return HighLighted; }
    s32 getItemCommandId(u32 idx) const override { return idx < Items.size() ? Items[idx].CommandId : -1; }
    void setItemCommandId(u32 idx, s32 id) override;
    IGUIContextMenu* getSubMenu(u32 idx) const override;

    // Takes a reference on the menu and releases the one the item had before.
    virtual void setSubMenu(u32 index, CGUIContextMenu* menu);
    virtual void recalculateSize();
    // Returns true if the point hit an item here or in an open sub-menu.
    virtual bool highlight(const core::position2d<s32>& p, bool canOpenSubMenu);
    // 0: nothing hit, 1: an item was chosen and reported, 2: hit but not choosable.
    virtual u32 sendClick(const core::position2d<s32>& p);
    virtual core::rect<s32> getHRect(u32 item, const core::rect<s32>& absolute) const;
    virtual core::rect<s32> getRect(u32 item, const core::rect<s32>& absolute) const;

    bool onEvent(const SEvent& event) override;
    void draw() override;
    void setVisible(bool visible) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    // Sets who receives the choice when the menu has no parent, for this menu and all sub-menus
    // below it.
    void setEventParent(IGUIElement* parent);
    bool hasOpenSubMenu() const { return openSubMenu() >= 0; }
    void closeAllSubMenus();

protected:
    // Copying an item copies the SubMenu pointer without a new reference, so only one copy may
    // count as its holder.
    struct SItem {
        core::stringw Text;
        bool IsSeparator = false;
        bool Enabled = true;
        bool Checked = false;
        // Size and vertical place inside the menu, written by recalculateSize and out of date
        // until it runs.
        core::dimension2d<s32> Dim;
        s32 PosY = 0;
        // Holds one reference, given back by releaseSubMenu or the menu's destructor.
        CGUIContextMenu* SubMenu = nullptr;
        s32 CommandId = -1;
    };

    // The index of the first item whose sub-menu is visible, or -1.
    s32 openSubMenu() const;
    // True when the skin's menu font changed since the last layout (the new one is kept).
    bool updateFont();
    // Closes and drops an item's sub-menu.
    void releaseSubMenu(SItem& item);
    bool isDescendant(IGUIElement* element) const;
    video::SColor itemTextColor(u32 index) const;
    bool onMouseUp(const core::position2d<s32>& p);

    // Index of the lit item, or -1; also the item that a click chooses.
    s32 HighLighted;
    std::vector<SItem> Items;
    // Taken from the constructor or the saved attributes; the layout uses RelativeRect instead.
    core::position2d<s32> Pos;
    // Time of the last highlight or visibility change, from which a lit item's icons are animated.
    u32 ChangeTime;
    // Not reference counted, so the element must outlive its use here.
    IGUIElement* EventParent;
    // False for sub-menus: they refuse the focus and do not remove themselves when it is lost.
    bool AllowFocus;
    // Holds one reference while set; null until the first draw that finds a font.
    IGUIFont* LastFont;
};

} // namespace gui
} // namespace eng
