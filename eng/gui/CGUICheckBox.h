#pragma once
#include "eng/gui/IGUICheckBox.h"

namespace eng {
namespace gui {

class CGUICheckBox : public IGUICheckBox {
public:
    CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                 const core::rect<s32>& rectangle);
    ~CGUICheckBox() override;

    void setChecked(bool checked) override { Checked = checked; }
    bool isChecked() const override { return Checked; }
    bool onEvent(const SEvent& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    // Toggles the mark and reports it; a box outside the tree keeps its state.
    void toggle();
    bool onMouse(const SEvent::SMouseInput& mouse);

    bool Pressed;
    bool Checked;
    u32 CheckTime;
};

} // namespace gui
} // namespace eng
