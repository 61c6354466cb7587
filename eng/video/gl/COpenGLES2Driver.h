#pragma once
// The OpenGL ES 2.0 driver the device creates.
#include "eng/video/gl/CProgrammableGLDriver.h"

namespace eng {
namespace video {

class COpenGLES2Driver : public CProgrammableGLDriverES2 {
public:
    explicit COpenGLES2Driver(IDevice* device) : CProgrammableGLDriverES2(device) {}
    ~COpenGLES2Driver() override;

    E_DRIVER_TYPE getDriverType() const override { return EDT_OGLES2; }
    // Presents through the device, then clears what the mask asks for.
    bool swapBuffersImpl(int mask) override;
};

// A started driver over the GL view's entry points, or null (logged) when the
// context cannot carry it.
IVideoDriver* createOpenGLES2Driver(IDevice* device);
// The same over the given entry points (the current context's, or a test's fake) and
// window size.
IVideoDriver* createOpenGLES2Driver(IDevice* device, const GLES2Functions* gl, const core::dimension2d<int>& size);

} // namespace video
} // namespace eng
