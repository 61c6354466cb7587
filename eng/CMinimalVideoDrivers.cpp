// The device's video drivers: the null driver and the OpenGL ES 2.0 and 1.1 drivers.
#include "eng/IDevice.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "eng/video/gl/COpenGLESDriver.h"

namespace eng {
namespace video {

namespace {
IVideoDriver* CreateNullVideoDriver(IDevice* device) { return createNullDriver(device); }
} // namespace

SVideoDriverMakers getMinimalVideoDriverMakers()
{
    SVideoDriverMakers makers;
    makers.createNullDriver = CreateNullVideoDriver;
    makers.createOpenGLES2Driver = [](IDevice* device) { return createOpenGLES2Driver(device); };
    makers.createOpenGLES1Driver = [](IDevice* device) { return createOpenGLES1Driver(device); };
    return makers;
}

SVideoDriverMakers& getVideoDriverMakers()
{
    static SVideoDriverMakers makers = getMinimalVideoDriverMakers();
    return makers;
}

} // namespace video
} // namespace eng
