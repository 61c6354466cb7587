#pragma once
#include "eng/core/SColor.h"
#include "eng/gui/IGUIElement.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

// Shows a texture at its natural size or stretched over the element, tinted with a colour.
class IGUIImage : public IGUIElement {
public:
    IGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_IMAGE, environment, parent, id, rectangle)
    {
    }

    virtual void setImage(const boost::intrusive_ptr<video::ITexture>& image) = 0;
    virtual void setColor(video::SColor color) = 0;
    virtual void setScaleImage(bool scale) = 0;
    virtual void setUseAlphaChannel(bool use) = 0;
    virtual bool isImageScaled() const = 0;
    virtual bool isAlphaChannelUsed() const = 0;
};

} // namespace gui
} // namespace eng
