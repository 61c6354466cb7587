/*
 * Sets up an ES 1.1 driver from the view's function table and the device's window size, and ends a
 * frame by presenting it and then clearing the buffers the mask names.
 */
#include "eng/video/gl/COpenGLESDriver.h"

#include "eng/CIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/IEngGLView.h"
#include "eng/os/Printer.h"

namespace eng {
namespace video {

// The clean-up runs while the object is still a COpenGLESDriver, so virtual calls inside it
// resolve to this class.
COpenGLESDriver::~COpenGLESDriver() { clearImplementationDependentData(); }

bool COpenGLESDriver::swapBuffersImpl(int mask)
{
    CIPhoneOSDevice::flush();
    if (mask)
        clearBuffers(mask);
    return true;
}

IVideoDriver* createOpenGLES1Driver(IDevice* device, const GLES1Functions* gl, const core::dimension2d<int>& size)
{
    if (!gl || !gl->GetString) {
        os::Printer::log("OpenGL|ES 1.1 driver", "no GL entry points", ELL_ERROR);
        return nullptr;
    }
    COpenGLESDriver* driver = new COpenGLESDriver(device);
    driver->setGLFunctions(gl);
    if (!driver->genericDriverInit(size, false)) {
        driver->drop();
        return nullptr;
    }
    return driver;
}

IVideoDriver* createOpenGLES1Driver(IDevice* device)
{
    // Without a view the table is null and the overload logs and returns null; without a device
    // the size stays 0 by 0.
    IEngGLView* view = IEngGLView::EngViewInstance();
    core::dimension2d<int> size(0, 0);
    if (device)
        size = core::dimension2d<int>((int)device->getCreationParameters().windowSize[0],
                                      (int)device->getCreationParameters().windowSize[1]);
    return createOpenGLES1Driver(device, view ? view->getGLES1() : nullptr, size);
}

} // namespace video
} // namespace eng
