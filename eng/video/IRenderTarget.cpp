/*
 * Holds a target's logical size and viewport, and passes a new viewport on to the device.
 */
#include "eng/video/IRenderTarget.h"

#include "eng/video/IVideoDriver.h"

namespace eng {
namespace video {

// SizeChanged starts at 1, so a new target already reports a changed size.
IRenderTarget::IRenderTarget(IVideoDriver* driver, const core::dimension2d<int>& size)
    : Driver(driver), Size(size), Viewport(0, 0, size.Width, size.Height), Origin(0, 0), Margin(0, 0), SizeChanged(1),
      SubViewportFlag(0)
{
}

IRenderTarget::~IRenderTarget() {}

void IRenderTarget::setViewport(const core::rect<int>& viewport)
{
    Viewport = viewport;
    if (Driver && Driver->getCurrentRenderTarget() == this)
        Driver->setViewportImpl(Viewport);
}

} // namespace video
} // namespace eng
