// The device's video drivers: the null driver, the OpenGL ES 2.0 driver, and an
// OpenGL ES 1.1 driver that only clears and presents.
#include "eng/CIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/IEngGLView.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/gl/COpenGLES2Driver.h"

namespace eng {
namespace video {

namespace {

// The screen target of a minimal driver: the window's framebuffer, always bound.
class CMinimalScreenTarget : public IRenderTarget {
public:
    CMinimalScreenTarget(IVideoDriver* driver, const core::dimension2d<int>& size) : IRenderTarget(driver, size) {}
    void bind() override {}
    void unbind() override {}
};

class CMinimalDriver : public IVideoDriver {
public:
    CMinimalDriver(IDevice* device, const char* name) : IVideoDriver(device)
    {
        setDriverName(name);
        const core::dimension2d<int> size((int)device->getCreationParameters().windowSize[0],
                                          (int)device->getCreationParameters().windowSize[1]);
        pushRenderTarget(boost::intrusive_ptr<IRenderTarget>(new CMinimalScreenTarget(this, size), false));
    }
};

// Clears through the OpenGL ES 1.1 entry points.
template <class Table>
class CMinimalGLDriver : public CMinimalDriver {
public:
    CMinimalGLDriver(IDevice* device, const char* name, const Table* gl) : CMinimalDriver(device, name), GL(gl) {}

    bool beginScene(bool backBuffer, bool zBuffer, SColor color) override
    {
        IVideoDriver::beginScene();
        GLbitfield mask = 0;
        if (backBuffer) {
            GL->ClearColor(color.getRed() / 255.0f, color.getGreen() / 255.0f, color.getBlue() / 255.0f,
                           color.getAlpha() / 255.0f);
            GL->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (zBuffer) {
            GL->DepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        GL->Viewport(0, 0, getScreenSize().Width, getScreenSize().Height);
        if (mask)
            GL->Clear(mask);
        return true;
    }

    bool endScene() override
    {
        CIPhoneOSDevice::flush();
        return IVideoDriver::endScene();
    }

private:
    const Table* GL;
};

IVideoDriver* CreateNullVideoDriver(IDevice* device) { return createNullDriver(device); }

IVideoDriver* CreateMinimalGLES1Driver(IDevice* device)
{
    IEngGLView* view = IEngGLView::EngViewInstance();
    const GLES1Functions* gl = view ? view->getGLES1() : nullptr;
    if (!gl)
        return nullptr;
    return new CMinimalGLDriver<GLES1Functions>(device, "OpenGL ES 1.1", gl);
}

} // namespace

SVideoDriverMakers getMinimalVideoDriverMakers()
{
    SVideoDriverMakers makers;
    makers.createNullDriver = CreateNullVideoDriver;
    makers.createOpenGLES2Driver = [](IDevice* device) { return createOpenGLES2Driver(device); };
    makers.createOpenGLES1Driver = CreateMinimalGLES1Driver;
    return makers;
}

SVideoDriverMakers& getVideoDriverMakers()
{
    static SVideoDriverMakers makers = getMinimalVideoDriverMakers();
    return makers;
}

} // namespace video
} // namespace eng
