// Start-up of the common driver: the context's version, extensions and limits,
// the capability bits, the pixel-format table, the window frame buffer and the
// initial GL state. Included once per driver instance.
#include "eng/os/Printer.h"
#include "eng/video/gl/CCommonGLDriver.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace eng {
namespace video {

namespace glinit {
// 100 x major + minor of the first "%u.%u" after the first digit; 0 when there is none.
inline u32 parseGLVersion(const char* text)
{
    if (!text)
        return 0;
    while (*text && (*text < '0' || *text > '9'))
        ++text;
    unsigned major = 0, minor = 0;
    const int n = std::sscanf(text, "%u.%u", &major, &minor);
    if (n < 1)
        return 0;
    return 100 * major + (n >= 2 ? minor : 0);
}
} // namespace glinit

template <class D, class F>
bool CCommonGLDriver<D, F>::genericDriverInit(const core::dimension2d<int>& screenSize, bool)
{
    const auto& gl = glt();
    const char* versionText = (const char*)gl.GetString(GL_VERSION);
    if (!versionText) {
        os::Printer::log("OpenGL|ES driver init", "the context gives no version string", ELL_ERROR);
        return false;
    }
    GLVersion = glinit::parseGLVersion(versionText);
    if (GLVersion < 101)
        os::Printer::log("    Warning: OpenGL|ES driver version is not 1.1 or better.", ELL_WARNING);
    else
        os::Printer::log("    OpenGL|ES driver version is 1.1 or better.", ELL_INFORMATION);
    if (!pipeline().checkVersion(GLVersion))
        return false;

    initExtensions(gl.GetString(GL_EXTENSIONS));
    if (hasExtension(EGLE_EXT_texture_filter_anisotropic))
        gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &MaxAnisotropy);
    GLint units = 0, stencil = 0;
    gl.GetIntegerv(F::IsES2 ? GL_MAX_TEXTURE_IMAGE_UNITS : GL_MAX_TEXTURE_UNITS, &units);
    TextureUnitCount = units < 0 ? 0 : units > 4 ? 4 : (u32)units;
    gl.GetIntegerv(GL_STENCIL_BITS, &stencil);

    u32 caps = 0x1 | 0x10 | 0x1000 | EC_FORCE_COMMIT_TEXTURE | (CapabilityFlags & EC_TEXTURE_TYPE_2D);
    if (TextureUnitCount > 1)
        caps |= 0x2;
    if (hasExtension(EGLE_ARB_texture_non_power_of_two) || hasExtension(EGLE_OES_texture_npot) ||
        hasExtension(EGLE_APPLE_texture_2D_limited_npot))
        caps |= EC_NON_POWER_OF_TWO_TEXTURES;
    if (hasExtension(EGLE_EXT_texture3D) || hasExtension(EGLE_OES_texture_3D))
        caps |= 0x80;
    if (hasExtension(EGLE_ARB_texture_rectangle) || hasExtension(EGLE_NV_texture_rectangle))
        caps |= 0x200;
    if (hasExtension(EGLE_EXT_texture_filter_anisotropic))
        caps |= 0x20000;
    caps |= pipeline().pipelineCapabilities(stencil);
    CapabilityFlags = caps;
    MaxColorAttachments = 1;
    initPixelFormatTable(F::IsES2);

    os::Printer::log("Driver informations:", ELL_INFORMATION);
    std::string name = versionText;
    if (name.find("OpenGL ") == std::string::npos)
        name = "OpenGL " + name;
    setDriverName(name.c_str());
    os::Printer::log("    Driver ", name.c_str(), ELL_INFORMATION);
    const char* renderer = (const char*)gl.GetString(GL_RENDERER);
    const char* vendor = (const char*)gl.GetString(GL_VENDOR);
    if (renderer && vendor) {
        os::Printer::log("    Renderer ", renderer, ELL_INFORMATION);
        os::Printer::log("    Vendor ", vendor, ELL_INFORMATION);
        setDriverInformation(vendor);
    }
    if (renderer && std::strncmp(renderer, "PowerVR MBX", 11) == 0) {
        const char* paren = std::strchr(versionText, '(');
        int build = 0;
        if (paren && std::sscanf(paren + 1, "%d", &build) == 1 && build < 49)
            AlwaysFullCompressedUpload = true;
    }
    pipeline().initLights((u8)(stencil < 0 ? 0 : stencil > 255 ? 255 : stencil));

    GLint bound = 0;
    if (hasCapability(EC_FRAMEBUFFER_OBJECT))
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    WindowFramebuffer = (u32)bound;
    pushRenderTarget(boost::intrusive_ptr<IRenderTarget>(new CFramebuffer(this, screenSize, WindowFramebuffer), false));
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!pipeline().initPipeline())
        return false;
    gl.BindBuffer(GL_ARRAY_BUFFER, BoundBuffers[0]);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, BoundBuffers[1]);
    restoreShadowState();
    clearBuffers(1);
    initImplementationDependentData();
    return true;
}

} // namespace video
} // namespace eng
