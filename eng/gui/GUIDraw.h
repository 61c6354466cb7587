#pragma once
#include "eng/core/SColor.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class ITexture;
class IVideoDriver;
} // namespace video

namespace gui {

// The 2D drawing the toolkit does: filled rectangles, four-corner gradients and texture images,
// each clipped to an optional rectangle. The process's one painter goes to the device's 2D driver;
// tests put a recording painter in its place.
class IGUIPainter {
public:
    virtual ~IGUIPainter() {}
    virtual void fill(video::IVideoDriver* driver, video::SColor color, const core::rect<s32>& r,
                      const core::rect<s32>* clip) = 0;
    virtual void fillGradient(video::IVideoDriver* driver, const core::rect<s32>& r, video::SColor upperLeft,
                              video::SColor upperRight, video::SColor lowerLeft, video::SColor lowerRight,
                              const core::rect<s32>* clip) = 0;
    virtual void image(video::IVideoDriver* driver, const boost::intrusive_ptr<video::ITexture>& texture,
                       const core::position2d<s32>& position, const core::rect<s32>& source,
                       const core::rect<s32>* clip, video::SColor color, bool useAlpha) = 0;
    // The source part of the texture stretched over destination, tinted with one colour.
    virtual void scaledImage(video::IVideoDriver* driver, const boost::intrusive_ptr<video::ITexture>& texture,
                             const core::rect<s32>& destination, const core::rect<s32>& source,
                             const core::rect<s32>* clip, video::SColor color, bool useAlpha) = 0;

    // The painter in use.
    static IGUIPainter& get();
    // Puts another painter in its place (not owned); null brings the 2D driver's back.
    static void set(IGUIPainter* painter);
};

} // namespace gui
} // namespace eng
