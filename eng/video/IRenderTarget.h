#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/dimension2d.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"

namespace eng {
namespace video {

class IVideoDriver;

// A surface the driver draws into. The screen target describes the logical
// screen as a sub-rectangle (origin, margin) of the device framebuffer.
class IRenderTarget : public IReferenceCounted {
public:
    IRenderTarget(IVideoDriver* driver, const core::dimension2d<int>& size);
    ~IRenderTarget() override;

    // Stores the viewport; applies it to the device only while this target is current.
    virtual void setViewport(const core::rect<int>& viewport);
    virtual void bind() = 0;
    virtual void unbind() = 0;

    IVideoDriver* getVideoDriver() const { return Driver; }
    const core::dimension2d<int>& getSize() const { return Size; }
    const core::rect<int>& getViewport() const { return Viewport; }
    const core::position2d<int>& getOrigin() const { return Origin; }
    const core::dimension2d<int>& getMargin() const { return Margin; }
    bool isSizeChanged() const { return SizeChanged != 0; }
    bool getSubViewportFlag() const { return SubViewportFlag != 0; }
    // The logical size the target is drawn at (marked changed when it differs).
    void setReferenceSize(const core::dimension2d<int>& size) { setSize(size); }
    // Framebuffer extent in screen orientation: size plus margin.
    core::dimension2d<int> getExtent() const
    {
        return core::dimension2d<int>(Size.Width + Margin.Width, Size.Height + Margin.Height);
    }

protected:
    friend class IVideoDriver;

    // Replaces the size; marks it changed when it differs.
    void setSize(const core::dimension2d<int>& size)
    {
        if (size != Size) {
            Size = size;
            SizeChanged = 1;
        }
    }

    IVideoDriver* Driver;
    core::dimension2d<int> Size;
    core::rect<int> Viewport;
    core::position2d<int> Origin;
    core::dimension2d<int> Margin;
    u8 SizeChanged;
    u8 SubViewportFlag;
};

} // namespace video
} // namespace eng
