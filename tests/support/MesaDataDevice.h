#pragma once
// An engine device over a headless OpenGL ES context on Mesa (8 stencil bits) whose file system
// works in the source tree's data/ directory (REEF_SOURCE_DIR, set by ctest): the client's
// effect databases and shader programs are found as the running client finds them. The
// built-in effect loader is installed while it lives and the scene database cache uses this device.
#include "Game/platform/linux/GLContext.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IFileSystem.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "eng/video/gl/COpenGLESDriver.h"
#include "support/FrameBytes.h"
#include "support/ScopedDataDirectory.h"
#include "support/StubDevice.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace testkit {

class MesaDataDevice : public StubDevice {
public:
    MesaDataDevice(platform::GLApi api, int width, int height) : m_api(api), m_width(width), m_height(height)
    {
        const char* source = std::getenv("REEF_SOURCE_DIR");
        platform::GLContextParams params;
        params.width = width;
        params.height = height;
        params.api = api;
        params.stencilBits = 8;
        if (!source || !*source || !m_context.Create(params))
            return;
        const eng::core::dimension2d<int> size(width, height);
        VideoDriver = api == platform::GLApi::ES1 ? eng::video::createOpenGLES1Driver(this, m_context.GLES1(), size)
                                                  : eng::video::createOpenGLES2Driver(this, m_context.GLES2(), size);
        const bool inData =
            m_data.ok() && FileSystem->changeWorkingDirectoryTo((std::string(source) + "/data").c_str());
        if (!inData && VideoDriver) {
            VideoDriver->drop();
            VideoDriver = nullptr;
        }
    }
    ~MesaDataDevice() override
    {
        // Cached databases hold the driver's textures and buffers: they go first, the driver
        // while its context is still current.
        if (eng::collada::CResFileManager::Inst)
            eng::collada::CResFileManager::Inst->clear();
        if (VideoDriver)
            VideoDriver->drop();
        VideoDriver = nullptr;
    }
    // The frame's pixels, RGBA rows from the bottom.
    std::vector<eng::u8> pixels() const
    {
        return FrameBytes(m_context, m_api, m_width, m_height);
    }

private:
    // First in, last out: the driver and the cached databases go before the directory is put back.
    ScopedDataDirectory m_data;
    platform::GLApi m_api;
    int m_width, m_height;
    platform::GLContext m_context;
};

} // namespace testkit
