#include "eng/video/IVideoDriver.h"

#include "eng/core/engString.h"
#include "eng/os/Printer.h"
#include "eng/os/Timer.h"
#include "eng/video/Matrix4Pool.h"

#include <algorithm>

namespace eng {
namespace video {

const char* const IVideoDriver::DynamicLightParameterNamePrefix = "DynamicLight";

IVideoDriver::IVideoDriver(IDevice* device, IShaderManager* shaderManager, CMaterialRendererManager* rendererManager,
                           CTextureManager* textureManager, CGlobalMaterialParameterManager* parameterManager,
                           const boost::intrusive_ptr<CLight>& defaultLight)
    : FirstDynamicLightParameter(0xFFFF), DynamicLightCount(0), DynamicLightCapacity(0), MaxLightCount(0),
      DefaultLight(defaultLight), MaxTextureSize(0, 0), TextureUnitCount(4), FrameNumber(0), FrameStatistics{0, 0, 0, 0},
      OptionFlags(EO_MIPMAP_GENERATION), CapabilityFlags(EC_TEXTURE_TYPE_2D), RenderMode(0), Device(device),
      ShaderManager(shaderManager), MaterialRendererManager(rendererManager), TextureManager(textureManager),
      GlobalMaterialParameterManager(parameterManager), CurrentAttributeMap(nullptr), CurrentMaterial(nullptr),
      CommittedMaterial(nullptr), CommittedShader(nullptr), CurrentTechnique(0xFF), CommittedTechnique(0xFF),
      FogParameters{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, MaxBatchedVertexCount(128), StencilBits(0),
      SceneAmbientLightParameter(0xFFFF), InternalFlags(0), Orientation(EOO_0)
{
    if (!DefaultLight) {
        // The value of every unused dynamic-light slot: a light that adds nothing.
        DefaultLight = CLight::allocate(nullptr);
        DefaultLight->AmbientColor = SColorf(0.f, 0.f, 0.f, 0.f);
        DefaultLight->DiffuseColor = SColorf(0.f, 0.f, 0.f, 0.f);
        DefaultLight->SpecularColor = SColorf(0.f, 0.f, 0.f, 0.f);
        DefaultLight->Attenuation.set(1.f, 0.f, 0.f);
        DefaultLight->Radius = 0.f;
        DefaultLight->InnerConeAngle = 0.f;
        DefaultLight->OuterConeAngle = 0.f;
        DefaultLight->Falloff = 0.f;
        DefaultLight->Type = ELT_AMBIENT;
        DefaultLight->CastShadows = false;
    }
}

IVideoDriver::~IVideoDriver()
{
    // A target kept alive elsewhere must not reach back into a driver that is gone.
    for (const boost::intrusive_ptr<IRenderTarget>& target : RenderTargets)
        target->Driver = nullptr;
    while (!RenderTargets.empty())
        RenderTargets.pop_back();
    ReusableProcessBuffers.clear();
}

void IVideoDriver::setDriverName(const char* name)
{
    Name = name;
    WideName.clear();
}

const wchar_t* IVideoDriver::getName() const
{
    if (WideName.empty() && !Name.empty())
        WideName = core::stringc2stringw(Name.c_str());
    return WideName.c_str();
}

bool IVideoDriver::beginScene()
{
    ++FrameNumber;
    for (u32& s : FrameStatistics)
        s = 0;
    return true;
}

bool IVideoDriver::endScene()
{
    FPSCounter.registerFrame(os::Timer::getRealTime(), FrameStatistics[0], FrameStatistics[1], FrameStatistics[2],
                             FrameStatistics[3]);
    return true;
}

bool IVideoDriver::beginScene(bool backBuffer, bool zBuffer, SColor color)
{
    const bool ok = beginScene();
    int mask = 0;
    if (backBuffer) {
        setClearColor(color);
        mask |= 1;
    }
    if (zBuffer)
        mask |= 2;
    if (mask)
        clearBuffers(mask);
    return ok;
}

void IVideoDriver::draw(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                        CDriverBinding** binding, const boost::intrusive_ptr<const scene::CMeshBuffer>&)
{
    if (primitives.ElementCount == 0)
        return;
    drawImpl(streams, primitives, binding);
}

const core::dimension2d<int>& IVideoDriver::getScreenSize() const
{
    static const core::dimension2d<int> None(0, 0);
    return RenderTargets.empty() ? None : RenderTargets.back()->getSize();
}

const core::CMatrix4<float>& IVideoDriver::getTransform(E_TRANSFORMATION_STATE) const { return core::IdentityMatrix; }

boost::intrusive_ptr<IBuffer> IVideoDriver::createBuffer(E_BUFFER_TYPE, E_BUFFER_USAGE, u32, void*, bool)
{
    os::Printer::log("createBuffer: this driver makes no buffers", ELL_ERROR);
    return nullptr;
}

boost::intrusive_ptr<IRenderTarget> IVideoDriver::createRenderTarget(const boost::intrusive_ptr<ITexture>&, u32)
{
    return nullptr;
}

core::rect<int> IVideoDriver::getScissor() const
{
    const IRenderTarget* target = getCurrentRenderTarget();
    return target ? target->getViewport() : core::rect<int>();
}

void IVideoDriver::setOption(u32 flags, bool on)
{
    if (on) {
        OptionFlags |= flags;
        return;
    }
    OptionFlags &= ~flags;
    if (flags & EO_BATCHING)
        flush();
}

bool IVideoDriver::flush() { return true; }

void IVideoDriver::onMaterialDestroyed(CMaterial* material)
{
    if (!material)
        return;
    if (material == CurrentMaterial) {
        CurrentMaterial = nullptr;
        CurrentTechnique = 0xFF;
        CurrentAttributeMap = nullptr;
    }
    if (material == CommittedMaterial) {
        CommittedMaterial = nullptr;
        CommittedTechnique = 0xFF;
    }
}

void IVideoDriver::onShaderDestroyed(IShader* shader)
{
    if (shader && shader == CommittedShader)
        CommittedShader = nullptr;
}

void IVideoDriver::init(u16 maxLights, u16 dynamicLightCount, u8 stencilBits)
{
    MaxLightCount = maxLights;
    DynamicLightCapacity = dynamicLightCount;
    StencilBits = stencilBits;
}

u32 IVideoDriver::getPrimitiveCountDrawn(u32 mode) const
{
    switch (mode) {
    case 0: return FPSCounter.getPrimitive();
    case 1: return FPSCounter.getPrimitiveAverage();
    default: return FPSCounter.getPrimitiveTotal();
    }
}

} // namespace video
} // namespace eng
