/*
 * Declares a tool bar that keeps its parent's width and places added buttons side by side.
 */
#pragma once
#include "eng/gui/IGUIToolBar.h"

namespace eng {
namespace gui {

class CGUIToolBar : public IGUIToolBar {
public:
    CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    IGUIButton* addButton(s32 id = -1, const wchar_t* text = nullptr, const wchar_t* tooltiptext = nullptr,
                          const boost::intrusive_ptr<video::ITexture>& img = nullptr,
                          const boost::intrusive_ptr<video::ITexture>& pressedimg = nullptr,
                          bool isPushButton = false, bool useAlphaChannel = false) override;

private:
    // Right edge of the last button, relative to the bar; addButton adds the gap before using it,
    // and buttons are never moved afterwards.
    s32 ButtonX;
};

} // namespace gui
} // namespace eng
