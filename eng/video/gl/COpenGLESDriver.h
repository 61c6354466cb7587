#pragma once
// The OpenGL ES 1.1 driver the device creates.
#include "eng/video/gl/CFixedGLDriver.h"

namespace eng {
namespace video {

class COpenGLESDriver : public CFixedGLDriver<COpenGLESDriver> {
public:
    explicit COpenGLESDriver(IDevice* device) : CFixedGLDriver<COpenGLESDriver>(device) {}
    ~COpenGLESDriver() override;

    E_DRIVER_TYPE getDriverType() const override { return EDT_OGLES1; }
    // Presents through the device, then clears what the mask asks for.
    bool swapBuffersImpl(int mask) override;
};

// A started driver over the GL view's ES 1.1 entry points, or null (logged) when the
// context cannot carry it.
IVideoDriver* createOpenGLES1Driver(IDevice* device);
// The same over the given entry points and window size.
IVideoDriver* createOpenGLES1Driver(IDevice* device, const GLES1Functions* gl, const core::dimension2d<int>& size);

} // namespace video
} // namespace eng
