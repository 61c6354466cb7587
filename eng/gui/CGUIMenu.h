#pragma once
#include "eng/gui/CGUIContextMenu.h"

namespace eng {
namespace gui {

// The menu bar: a strip along the top of its parent whose titles open context menus.
class CGUIMenu : public CGUIContextMenu {
public:
    CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void recalculateSize() override;
    core::rect<s32> getHRect(u32 item, const core::rect<s32>& absolute) const override;
    core::rect<s32> getRect(u32 item, const core::rect<s32>& absolute) const override;

private:
    bool onMouseUp(const core::position2d<s32>& p);
};

} // namespace gui
} // namespace eng
