#pragma once
#include "eng/gui/GUIDialogParts.h"
#include "eng/gui/IGUIWindow.h"

namespace eng {
namespace gui {

class CGUIWindow : public IGUIWindow {
public:
    CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIWindow() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;

    IGUIButton* getCloseButton() const override { return CloseButton; }
    IGUIButton* getMinimizeButton() const override { return MinButton; }
    IGUIButton* getMaximizeButton() const override { return RestoreButton; }

private:
    bool onMouse(const SEvent& event);
    bool onGUI(const SEvent& event);
    bool passOn(const SEvent& event) { return IGUIElement::onEvent(event); }

    SDragState Drag;
    IGUIButton* CloseButton;
    IGUIButton* MinButton;
    IGUIButton* RestoreButton;
};

} // namespace gui
} // namespace eng
