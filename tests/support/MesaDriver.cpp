/*
 * Creates the caller's context first, then builds the ES1 or ES2 driver on that context's function
 * table, both at the same size.
 */
#include "support/MesaDriver.h"

#include "eng/video/gl/COpenGLES2Driver.h"
#include "eng/video/gl/COpenGLESDriver.h"

namespace testkit {

eng::video::IVideoDriver* CreateMesaDriver(platform::GLContext& context, platform::GLApi api, int width,
                                           int height)
{
    platform::GLContextParams p;
    p.width = width;
    p.height = height;
    p.api = api;
    if (!context.Create(p))
        return nullptr;
    const eng::core::dimension2d<int> size(width, height);
    // Any api other than ES1 takes the ES2 branch, and both drivers get a null device.
    return api == platform::GLApi::ES1 ? eng::video::createOpenGLES1Driver(nullptr, context.GLES1(), size)
                                       : eng::video::createOpenGLES2Driver(nullptr, context.GLES2(), size);
}

} // namespace testkit
