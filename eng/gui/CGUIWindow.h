/*
 * Declares a movable window element that keeps pointers to three title-bar buttons and overrides
 * drawing and the handling of mouse and GUI events.
 */
#pragma once
#include "eng/gui/CGUIMovable.h"
#include "eng/gui/IGUIWindow.h"

namespace eng {
namespace gui {

class CGUIWindow : public CGUIMovable<IGUIWindow> {
public:
    CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIWindow() override;

    void draw() override;

    IGUIButton* getCloseButton() const override { return CloseButton; }
    IGUIButton* getMinimizeButton() const override { return MinButton; }
    // The maximize button and RestoreButton are the same object, so a change to one is a change to
    // the other.
    IGUIButton* getMaximizeButton() const override { return RestoreButton; }

protected:
    bool onMouse(const SEvent& event) override;
    bool onGUI(const SEvent& event) override;

private:
    IGUIButton* CloseButton;
    IGUIButton* MinButton;
    IGUIButton* RestoreButton;
};

} // namespace gui
} // namespace eng
