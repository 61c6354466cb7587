#pragma once
#include "eng/gui/IGUIElement.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

class IGUIButton;

// A full-width strip under the bars already at the parent's top, with a row of image buttons.
class IGUIToolBar : public IGUIElement {
public:
    IGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TOOL_BAR, environment, parent, id, rectangle)
    {
    }

    // A new button right of the last one; the bar owns it.
    virtual IGUIButton* addButton(s32 id = -1, const wchar_t* text = nullptr, const wchar_t* tooltiptext = nullptr,
                                  const boost::intrusive_ptr<video::ITexture>& img = nullptr,
                                  const boost::intrusive_ptr<video::ITexture>& pressedimg = nullptr,
                                  bool isPushButton = false, bool useAlphaChannel = false) = 0;
};

} // namespace gui
} // namespace eng
