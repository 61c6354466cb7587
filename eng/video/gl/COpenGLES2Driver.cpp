/*
 * Builds and starts the ES 2.0 driver over a table of GL entry points, giving back null when the
 * table is missing or initialisation fails, and presents each finished frame before clearing for
 * the next.
 */
#include "eng/video/gl/COpenGLES2Driver.h"

#include "eng/CIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/IEngGLView.h"
#include "eng/os/Printer.h"

namespace eng {
namespace video {

// Done here because virtual calls made from a base destructor would no longer reach this class.
COpenGLES2Driver::~COpenGLES2Driver() { clearImplementationDependentData(); }

bool COpenGLES2Driver::swapBuffersImpl(int mask)
{
    // The finished frame goes out first; clearing earlier would wipe it.
    CIPhoneOSDevice::flush();
    if (mask)
        clearBuffers(mask);
    return true;
}

IVideoDriver* createOpenGLES2Driver(IDevice* device, const GLES2Functions* gl, const core::dimension2d<int>& size)
{
    if (!gl || !gl->GetString) {
        os::Printer::log("OpenGL|ES 2.0 driver", "no GL entry points", ELL_ERROR);
        return nullptr;
    }
    COpenGLES2Driver* driver = new COpenGLES2Driver(device);
    // Must precede the initialisation, whose pipeline step already queries GL.
    driver->setGLFunctions(gl);
    if (!driver->genericDriverInit(size, false)) {
        driver->drop();
        return nullptr;
    }
    return driver;
}

IVideoDriver* createOpenGLES2Driver(IDevice* device)
{
    IEngGLView* view = IEngGLView::EngViewInstance();
    core::dimension2d<int> size(0, 0);
    if (device)
        size = core::dimension2d<int>((int)device->getCreationParameters().windowSize[0],
                                      (int)device->getCreationParameters().windowSize[1]);
    return createOpenGLES2Driver(device, view ? view->getGLES2() : nullptr, size);
}

} // namespace video
} // namespace eng
