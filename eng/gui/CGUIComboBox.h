/*
 * Declares a combo box element that keeps its choices as strings and the chosen one as an index
 * into them. The button, the text and the list box are separate elements reached through pointers,
 * so the element's own state is mainly Items and Selected.
 */
#pragma once
#include "eng/gui/IGUIComboBox.h"

#include <vector>

namespace eng {
namespace gui {

class IGUIButton;
class IGUIListBox;
class IGUIStaticText;

class CGUIComboBox : public IGUIComboBox {
public:
    CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIComboBox() override;

    u32 getItemCount() const override { return (u32)Items.size(); }
    const wchar_t* getItem(u32 idx) const override;
    u32 addItem(const wchar_t* text) override;
    void removeItem(u32 idx) override;
    void clear() override;
    // Returns the stored index unchecked, so it is only as valid as the last step that changed
    // Items or Selected left it.
    s32 getSelected() const override { return Selected; }
    void setSelected(s32 idx) override;
    void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) override;

    bool onEvent(const SEvent& event) override;
    void draw() override;
    const wchar_t* getText() const override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    void openCloseMenu();
    // Gives out the plain pointer without taking a reference; a caller that keeps it must grab it.
    // The next two accessors work the same way.
    IGUIListBox* getListBox() const { return ListBox; }
    IGUIButton* getListButton() const { return ListButton; }
    IGUIStaticText* getSelectedText() const { return SelectedText; }

private:
    bool onKey(const SEvent& event);
    bool onGUI(const SEvent& event);
    bool onMouse(const SEvent& event);
    // Keeps the selection inside the items and reports a change from old.
    void clampAndReport(s32 old);
    void sendChanged();
    bool isInsideList(IGUIElement* element) const;

    IGUIButton* ListButton;
    IGUIStaticText* SelectedText;
    IGUIListBox* ListBox;
    std::vector<core::stringw> Items;
    // Signed, unlike the u32 item indices, so compare the two with care.
    s32 Selected;
    bool HasFocus;
    IGUIElement* LastFocus;
    EGUI_ALIGNMENT HAlign;
    EGUI_ALIGNMENT VAlign;
};

} // namespace gui
} // namespace eng
