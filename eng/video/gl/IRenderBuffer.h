#pragma once
// A render buffer: GPU storage of one pixel format that a render target can
// attach instead of a texture.
#include "eng/core/IReferenceCounted.h"
#include "eng/core/dimension2d.h"
#include "eng/video/PixelFormat.h"

namespace eng {
namespace video {

class IRenderBuffer : public IReferenceCounted {
public:
    IRenderBuffer(E_PIXEL_FORMAT format, const core::dimension2d<int>& size) : Format(format), Size(size) {}
    ~IRenderBuffer() override {}

    virtual void unbind() {}

    E_PIXEL_FORMAT getPixelFormat() const { return Format; }
    const core::dimension2d<int>& getSize() const { return Size; }

protected:
    E_PIXEL_FORMAT Format;
    core::dimension2d<int> Size;
};

} // namespace video
} // namespace eng
