#pragma once
#include "eng/gui/IGUIScrollBar.h"

namespace eng {
namespace gui {

class CGUIButton;

class CGUIScrollBar : public IGUIScrollBar {
public:
    CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                  const core::rect<s32>& rectangle, bool noclip = false);
    ~CGUIScrollBar() override;

    s32 getMax() const override { return Max; }
    void setMax(s32 max) override;
    s32 getSmallStep() const override { return SmallStep; }
    void setSmallStep(s32 step) override { SmallStep = step > 0 ? step : 10; }
    s32 getLargeStep() const override { return LargeStep; }
    void setLargeStep(s32 step) override { LargeStep = step > 0 ? step : 50; }
    s32 getPos() const override { return Pos; }
    void setPos(s32 pos) override;

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    void refreshControls();
    CGUIButton* upButton() const { return UpButton; }
    CGUIButton* downButton() const { return DownButton; }

private:
    // Bar length and thickness, and the leading edge and pointer coordinate along the bar.
    s32 length() const;
    s32 thickness() const;
    s32 leadingEdge() const;
    s32 posFromMouse(const core::position2d<s32>& p) const;
    // The position moved by delta, clamped to the range; steps may be as large as the range.
    s32 offsetPos(s64 delta) const;
    // Sets the position and reports a change to the parent.
    void setPosAndReport(s32 pos);
    void sendChanged();
    bool onMouse(const SEvent& event);
    bool onKey(const SEvent::SKeyInput& key);
    void stepTray();
    CGUIButton* makeButton(const core::rect<s32>& r);
    void placeButton(CGUIButton* button, const core::rect<s32>& r, s32 icon, EGUI_ALIGNMENT l, EGUI_ALIGNMENT ri,
                     EGUI_ALIGNMENT t, EGUI_ALIGNMENT b);

    CGUIButton* UpButton;
    CGUIButton* DownButton;
    core::rect<s32> SliderRect;
    bool Dragging;
    bool Horizontal;
    bool DraggedBySlider;
    bool TrayClick;
    s32 Pos;
    s32 DrawPos;
    s32 DrawHeight;
    s32 Max;
    s32 SmallStep;
    s32 LargeStep;
    s32 DesiredPos;
    u32 LastChange;
};

} // namespace gui
} // namespace eng
