// The device's own video drivers until the video layer installs its drivers: a null
// driver, and OpenGL ES 2.0 and 1.1 drivers that only clear and present.
#include "eng/CIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/IEngGLView.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace video {

namespace {

class CMinimalDriver : public IVideoDriver {
public:
    CMinimalDriver(IDevice* device, const wchar_t* name)
        : ScreenSize((s32)device->getCreationParameters().windowSize[0],
                     (s32)device->getCreationParameters().windowSize[1]),
          Name(name)
    {
    }

    const core::dimension2d<s32>& getScreenSize() const override { return ScreenSize; }
    const wchar_t* getName() const override { return Name; }

protected:
    core::dimension2d<s32> ScreenSize;
    const wchar_t* Name;
};

class CMinimalNullDriver : public CMinimalDriver {
public:
    explicit CMinimalNullDriver(IDevice* device) : CMinimalDriver(device, L"NullDriver") {}
    bool beginScene(bool, bool, SColor) override { return true; }
    bool endScene() override { return true; }
};

// Clears through the entry points of one GL generation; Table is GLES2Functions or
// GLES1Functions (the calls used here have the same form in both).
template <class Table>
class CMinimalGLDriver : public CMinimalDriver {
public:
    CMinimalGLDriver(IDevice* device, const wchar_t* name, const Table* gl) : CMinimalDriver(device, name), GL(gl) {}

    bool beginScene(bool backBuffer, bool zBuffer, SColor color) override
    {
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
        GL->Viewport(0, 0, ScreenSize.Width, ScreenSize.Height);
        if (mask)
            GL->Clear(mask);
        return true;
    }

    bool endScene() override
    {
        CIPhoneOSDevice::flush();
        return true;
    }

private:
    const Table* GL;
};

IVideoDriver* CreateMinimalNullDriver(IDevice* device) { return new CMinimalNullDriver(device); }

IVideoDriver* CreateMinimalGLES2Driver(IDevice* device)
{
    IEngGLView* view = IEngGLView::EngViewInstance();
    const GLES2Functions* gl = view ? view->getGLES2() : nullptr;
    if (!gl)
        return nullptr;
    return new CMinimalGLDriver<GLES2Functions>(device, L"OpenGL ES 2.0", gl);
}

IVideoDriver* CreateMinimalGLES1Driver(IDevice* device)
{
    IEngGLView* view = IEngGLView::EngViewInstance();
    const GLES1Functions* gl = view ? view->getGLES1() : nullptr;
    if (!gl)
        return nullptr;
    return new CMinimalGLDriver<GLES1Functions>(device, L"OpenGL ES 1.1", gl);
}

} // namespace

SVideoDriverMakers getMinimalVideoDriverMakers()
{
    SVideoDriverMakers makers;
    makers.createNullDriver = CreateMinimalNullDriver;
    makers.createOpenGLES2Driver = CreateMinimalGLES2Driver;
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
