/*
 * Implements a video driver whose buffers, textures and framebuffers do no device work: binding,
 * mapping and drawing are empty or return null. Both constructors end up in initDriver, which puts
 * a first framebuffer on the render-target stack. The stand-alone one then also runs init and sets
 * up the helper data, while the one built over another driver takes over that driver's managers
 * and light and skips those steps.
 */
#include "eng/video/CNullDriver.h"

#include "eng/IDevice.h"
#include "eng/video/CNullShader.h"

namespace eng {
namespace video {

CNullDriver::CBuffer::CBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data, u8 flags)
    : IBuffer(type, usage, size, data, flags)
{
}

boost::intrusive_ptr<IBuffer> CNullDriver::CBuffer::cloneImpl() const
{
    // Shares the pointer; IBuffer::clone gives an owning clone its own copy.
    return boost::intrusive_ptr<IBuffer>(
        new CBuffer(getType(), getUsage(), getSize(), getData(), (u8)(getFlags() & EF_OWNS_DATA)), false);
}

CNullDriver::CTexture::CTexture(const char* name, IVideoDriver* driver, const STextureDesc& desc)
    : ITexture(name, driver, desc)
{
}

bool CNullDriver::CTexture::bindImpl(bool)
{
    // Both low state bits are cleared and false is returned, whatever the argument.
    setStateFlag(0x3, false);
    return false;
}

CNullDriver::CNullDriver(IDevice* device)
    : IVideoDriver(device, new CNullShaderManager(), nullptr, nullptr, nullptr, boost::intrusive_ptr<CLight>())
{
    setDriverName("NullDriver");
    setDriverInformation("Not available on this driver.");
    initDriver();
    init(1, 1, 0);
    // Memory-only helper data, so that the immediate helpers run here too (and draw nothing).
    initImplementationDependentData();
}

CNullDriver::CNullDriver(IVideoDriver* other)
    : IVideoDriver(other ? other->getDevice() : nullptr, new CNullShaderManager(),
                   other ? other->getMaterialRendererManager() : nullptr,
                   other ? other->getTextureManager() : nullptr,
                   other ? other->getGlobalMaterialParameterManager() : nullptr,
                   other ? other->getDefaultLight() : boost::intrusive_ptr<CLight>())
{
    initDriver();
}

CNullDriver::~CNullDriver() {}

void CNullDriver::initDriver()
{
    // Stays 0 by 0 when there is no device to ask for its window size.
    core::dimension2d<int> size(0, 0);
    if (Device) {
        const SCreationParameters& p = Device->getCreationParameters();
        size = core::dimension2d<int>((int)p.windowSize[0], (int)p.windowSize[1]);
    }
    // The pointer adopts the reference made by new, so no extra one is left behind.
    pushRenderTarget(boost::intrusive_ptr<IRenderTarget>(new CFramebuffer(this, size), false));
}

// The cast holds because both constructors give the base a CNullShaderManager, even when the other
// managers are borrowed.
CNullShaderManager* CNullDriver::getNullShaderManager() const { return static_cast<CNullShaderManager*>(ShaderManager); }

void CNullDriver::setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix)
{
    // The unsigned cast turns a negative state into a huge number, so one comparison guards both
    // ends. A state outside 0 to 2 is ignored here and reads back as the identity matrix.
    if ((u32)state < 3)
        Transforms[state] = matrix;
}

const core::CMatrix4<float>& CNullDriver::getTransform(E_TRANSFORMATION_STATE state) const
{
    return (u32)state < 3 ? Transforms[state] : core::IdentityMatrix;
}

boost::intrusive_ptr<IBuffer> CNullDriver::createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size,
                                                        void* data, bool ownData)
{
    return boost::intrusive_ptr<IBuffer>(new CBuffer(type, usage, size, data, ownData ? IBuffer::EF_OWNS_DATA : 0),
                                         false);
}

boost::intrusive_ptr<ITexture> CNullDriver::createTextureImpl(const char* name, const STextureDesc& desc)
{
    return boost::intrusive_ptr<ITexture>(new CTexture(name, this, desc), false);
}

CNullDriver* createNullDriver(IDevice* device) { return new CNullDriver(device); }

} // namespace video
} // namespace eng
