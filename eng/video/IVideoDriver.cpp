/*
 * Holds the part of a video driver that does not depend on the graphics API: frame bookkeeping,
 * the choice between batched and direct drawing, material commits, global shader parameters and
 * texture checks. A draw either joins the pending batch or goes straight to drawImpl, which a
 * concrete driver supplies along with the real commit calls. Current material state is what the
 * next draw uses, while committed state records what the device was last given, and comparing the
 * two avoids repeated commits. Construction settles which managers exist and which are owned, init
 * then registers the globals, and clearImplementationDependentData undoes that registration for
 * owned globals. Parameter ids use 0xFFFF for "not registered" and techniques use 0xFF for "none".
 */
#include "eng/video/IVideoDriver.h"

#include "eng/IDevice.h"
#include "eng/core/engString.h"
#include "eng/os/Printer.h"
#include "eng/os/Timer.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IShaderManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/Matrix4Pool.h"
#include "eng/core/engMath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace eng {
namespace video {

const char* const IVideoDriver::DynamicLightParameterNamePrefix = "DynamicLight";
u8 IVideoDriver::DefaultAttribMap[32] = {};

namespace {

// Given to an owned texture manager as its creator, so textures made through it pass the checks in
// createTexture. A null driver gives a null handle.
boost::intrusive_ptr<ITexture> CreateDriverTexture(IVideoDriver* driver, const char* name, const STextureDesc& desc)
{
    return driver ? driver->createTexture(name, desc) : boost::intrusive_ptr<ITexture>();
}

} // namespace

// The light count and capacity start at zero and the parameter ids at 0xFFFF, so addDynamicLight
// ignores lights until init has run.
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
      SceneAmbientLightParameter(0xFFFF), InternalFlags(0), Orientation(EOO_0), MaterialSnapshot(nullptr),
      LastMaterial(nullptr), LastTechnique(0xFF), AppendBufferIndex(0), DrawingBatch(false)
{
    // Runs before missing managers are made, so the other manager pointers may still be null here.
    // Virtual calls on this object during construction also reach the base versions, not those of
    // the concrete driver.
    if (ShaderManager)
        ShaderManager->init(this, true);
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
    // The ownership bit is set only for a manager made here. The destructor deletes by these bits,
    // so a manager passed in by the caller survives this driver.
    if (!MaterialRendererManager) {
        MaterialRendererManager = new CMaterialRendererManager(this);
        InternalFlags |= EIF_OWNS_RENDERER_MANAGER;
    }
    if (!TextureManager) {
        TextureManager = new CTextureManager(this);
        TextureManager->setTextureCreator(&CreateDriverTexture);
        InternalFlags |= EIF_OWNS_TEXTURE_MANAGER;
    }
    if (GlobalMaterialParameterManager) {
        // A second driver over the first one's globals.
        char name[64];
        std::snprintf(name, sizeof(name), "%s0", DynamicLightParameterNamePrefix);
        FirstDynamicLightParameter = GlobalMaterialParameterManager->getId(name);
        // Light slot 0 tells whether the first driver has registered its globals. If it has not,
        // the fog and ambient ids stay at 0xFFFF until init. The ids of the individual light slots
        // are also left to init.
        if (FirstDynamicLightParameter != 0xFFFF) {
            for (u32 i = 0; i < 4; ++i) {
                std::snprintf(name, sizeof(name), "FogColor%u", i);
                FogParameters[i] = GlobalMaterialParameterManager->getId(name);
            }
            SceneAmbientLightParameter = GlobalMaterialParameterManager->getId("SceneAmbientLight");
        }
    } else {
        GlobalMaterialParameterManager = new CGlobalMaterialParameterManager(this);
        InternalFlags |= EIF_OWNS_PARAMETER_MANAGER;
    }
    // Comes last because the renderer manager needs the parameter manager, which may have been
    // made just above. A renderer manager passed in keeps the links it already has.
    if (InternalFlags & EIF_OWNS_RENDERER_MANAGER) {
        MaterialRendererManager->setGlobalMaterialParameterManager(GlobalMaterialParameterManager);
        MaterialRendererManager->setShaderManager(ShaderManager);
    }
}

// The order of release matters: batch objects and bakers go first, then renderers, textures and
// shaders, and the global parameters after all of them, because materials and renderers may still
// reach the globals while they are destroyed.
IVideoDriver::~IVideoDriver()
{
    releaseMaterialSnapshot();
    BatchBaker.reset();
    BatchMaterial.reset();
    CurrentAppendBuffer.reset();
    AppendBuffers.clear();
    // A cached baker holds a batch material whose renderer reaches the global parameters.
    if (ShaderManager)
        ShaderManager->removeAllBatchBakers();
    // Materials and renderers tell this driver when they go: the managers go while it is whole.
    if (InternalFlags & EIF_OWNS_RENDERER_MANAGER)
        delete MaterialRendererManager;
    // Cleared for a borrowed manager too, so nothing later in the teardown can reach it through
    // this driver.
    MaterialRendererManager = nullptr;
    if (InternalFlags & EIF_OWNS_TEXTURE_MANAGER)
        delete TextureManager;
    TextureManager = nullptr;
    DynamicLights.clear();
    // Deleted without an ownership test, because a shader manager given to the constructor belongs
    // to this driver.
    delete ShaderManager;
    ShaderManager = nullptr;
    if (InternalFlags & EIF_OWNS_PARAMETER_MANAGER)
        delete GlobalMaterialParameterManager;
    GlobalMaterialParameterManager = nullptr;
    PointStreams.reset();
    for (boost::intrusive_ptr<CVertexAttributeMap>& m : PointAttributeMaps)
        m.reset();
    // A target kept alive elsewhere must not reach back into a driver that is gone.
    for (const boost::intrusive_ptr<IRenderTarget>& target : RenderTargets)
        target->Driver = nullptr;
    // Pops from the top, so the screen target at the bottom of the stack is released last.
    while (!RenderTargets.empty())
        RenderTargets.pop_back();
    ReusableProcessBuffers.clear();
}

void IVideoDriver::setDriverName(const char* name)
{
    // Dropping the wide copy makes the next getName convert the new name.
    Name = name;
    WideName.clear();
}

// Converts the name on first use and keeps the result. The returned pointer is valid until
// setDriverName is called again, and an unnamed driver gives an empty string, not null.
const wchar_t* IVideoDriver::getName() const
{
    if (WideName.empty() && !Name.empty())
        WideName = core::stringc2stringw(Name.c_str());
    return WideName.c_str();
}

bool IVideoDriver::beginScene()
{
    // The counters restart here and not in endScene, so the totals of a finished frame stay
    // readable until the next one begins.
    ++FrameNumber;
    for (u32& s : FrameStatistics)
        s = 0;
    return true;
}

bool IVideoDriver::endScene()
{
    // Hands over the counters in the order of FrameStatistics: primitives, draw calls, 2D draw
    // calls, texture bindings. The public statistics getters read the counter object, so they
    // change only at this point.
    FPSCounter.registerFrame(os::Timer::getRealTime(), FrameStatistics[0], FrameStatistics[1], FrameStatistics[2],
                             FrameStatistics[3]);
    return true;
}

// Calls the virtual beginScene(), so a concrete driver's own frame start runs before the clears.
// Asking for both buffers gives the mask 1 | 2 = 3, and asking for neither skips clearBuffers. The
// clears are issued whatever beginScene() returned, and that result is passed on.
bool IVideoDriver::beginScene(bool backBuffer, bool zBuffer, SColor color)
{
    const bool ok = beginScene();
    int mask = 0;
    if (backBuffer) {
        // The colour must be set before clearBuffers, which takes only the mask.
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
    // The option alone is not enough: batching also needs the baker, the batch material and the
    // append buffer. While one of them is missing, draws go directly to drawImpl even with
    // EO_BATCHING on.
    if ((OptionFlags & EO_BATCHING) && BatchBaker && BatchMaterial && CurrentAppendBuffer) {
        appendBatch(streams, primitives, binding);
        return;
    }
    drawImpl(streams, primitives, binding);
}

const core::dimension2d<int>& IVideoDriver::getScreenSize() const
{
    // Static because the function returns a reference, which must outlive the call when there is
    // no target.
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

boost::intrusive_ptr<IRenderTarget> IVideoDriver::createDepthRenderTarget(const boost::intrusive_ptr<ITexture>&,
                                                                          E_PIXEL_FORMAT)
{
    return nullptr;
}

// Answers with the viewport of the top target, so without a separate scissor the whole viewport
// counts as open. An empty stack gives a default rectangle.
core::rect<int> IVideoDriver::getScissor() const
{
    const IRenderTarget* target = getCurrentRenderTarget();
    return target ? target->getViewport() : core::rect<int>();
}

// Several flags may be combined in one call. Turning EO_BATCHING off also draws what is pending,
// so no geometry is left waiting in a batch that nothing more will join.
void IVideoDriver::setOption(u32 flags, bool on)
{
    if (on) {
        OptionFlags |= flags;
        return;
    }
    // Cleared before the flush, so a call to draw made while flushing takes the direct path and
    // does not append to the batch being drawn.
    OptionFlags &= ~flags;
    if (flags & EO_BATCHING)
        flush();
}

bool IVideoDriver::flush() { return drawPendingBatch(); }

// The driver keeps bare pointers to materials and must forget them here. Otherwise a new material
// allocated at the same address could compare equal to the committed one, and setMaterialInternal
// would skip its commit.
void IVideoDriver::onMaterialDestroyed(CMaterial* material)
{
    if (!material)
        return;
    if (material == CurrentMaterial) {
        CurrentMaterial = nullptr;
        CurrentTechnique = 0xFF;
        CurrentAttributeMap = nullptr;
    }
    // Tested separately because the current and the committed material can differ, for instance
    // after the current one was cleared without a commit.
    if (material == CommittedMaterial) {
        CommittedMaterial = nullptr;
        CommittedTechnique = 0xFF;
    }
}

// Forgets the bare pointer for the same reason as with materials: a later shader at the same
// address must not pass for the committed one.
void IVideoDriver::onShaderDestroyed(IShader* shader)
{
    if (shader && shader == CommittedShader)
        CommittedShader = nullptr;
}

// May be called again with other limits: globals already registered are found by name and keep
// their values.
void IVideoDriver::init(u16 maxLights, u16 dynamicLightCount, u8 stencilBits)
{
    MaxLightCount = maxLights;
    DynamicLightCapacity = dynamicLightCount;
    StencilBits = stencilBits;
    registerGlobals();
}

void IVideoDriver::registerGlobals()
{
    CGlobalMaterialParameterManager* g = GlobalMaterialParameterManager;
    if (!g)
        return;
    char name[64];
    // A repeated init finds the names registered and grabs nothing twice.
    const auto add = [g](const char* n, E_SHADER_PARAMETER_TYPE type, E_SHADER_PARAMETER_VALUE_TYPE valueType,
                         u8 subId, bool& added) {
        // A name found here keeps its value and its existing grab. The added flag stays false,
        // which stops the callers from writing a default over it.
        const u16 existing = g->getId(n);
        if (existing != 0xFFFF) {
            added = false;
            return existing;
        }
        const u16 id = g->addParameter(n, type, valueType, 1, subId);
        added = id != 0xFFFF;
        // The grab is balanced by dropInternal in clearImplementationDependentData.
        if (added)
            g->grabInternal(id);
        return id;
    };
    bool added = false;
    for (u32 i = 0; i < DynamicLightCapacity; ++i) {
        std::snprintf(name, sizeof(name), i == 0 ? "%s0" : "%s%u", DynamicLightParameterNamePrefix, i);
        // The sub id is a byte, so slots from 255 upwards share the value 255.
        const u16 id = add(name, ESPT_LIGHT, ESPVT_LIGHT, (u8)std::min<u32>(i, 255), added);
        if (i == 0)
            FirstDynamicLightParameter = id;
        // A repeated init overwrites the ids of known slots and appends only new ones, so the
        // index in this list remains the light slot.
        if (i < DynamicLightParameters.size())
            DynamicLightParameters[i] = id;
        else
            DynamicLightParameters.push_back(id);
        // Registration stops at the first failure and the capacity shrinks to the slots that
        // worked. With 8 requested and a failure at i = 5, slots 0 to 4 remain and the capacity
        // becomes 5. A failure at slot 0 leaves FirstDynamicLightParameter at 0xFFFF, which turns
        // dynamic lights off.
        if (id == 0xFFFF) {
            DynamicLightParameters.resize(i);
            os::Printer::logf(ELL_WARNING, "video driver: only %u dynamic lights could be registered", i);
            DynamicLightCapacity = (u16)i;
            break;
        }
        if (added)
            g->setParameter(id, 0, DefaultLight);
    }
    // A smaller limit on a repeated init also cuts the light count and list: 6 lights under a new
    // capacity of 4 become 4.
    if (DynamicLightCount > DynamicLightCapacity)
        DynamicLightCount = DynamicLightCapacity;
    if (DynamicLights.size() > DynamicLightCount)
        DynamicLights.resize(DynamicLightCount);

    SceneAmbientLightParameter = add("SceneAmbientLight", ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 255, added);
    // Only the colour id of each fog is stored. Density and start/end are reached as colour + 1
    // and colour + 2, so the three must be registered back to back in this order: colour 10 means
    // density 11 and start/end 12.
    for (u32 f = 0; f < 4; ++f) {
        std::snprintf(name, sizeof(name), "FogColor%u", f);
        const u16 color = add(name, ESPT_FOG_COLOR, ESPVT_COLOR, 255, added);
        FogParameters[f] = color;
        if (added)
            g->setParameter(color, 0, SColor(255, 0, 128, 255));
        std::snprintf(name, sizeof(name), "FogDensity%u", f);
        const u16 density = add(name, ESPT_FOG_DENSITY, ESPVT_FLOAT, 255, added);
        if (added)
            g->setParameter(density, 0, 1.f);
        std::snprintf(name, sizeof(name), "FogStartEnd%u", f);
        const u16 startEnd = add(name, ESPT_FOG_START_END, ESPVT_FLOAT2, 255, added);
        if (added)
            g->setParameter(startEnd, 0, core::vector2d<float>(0.f, 1.f));
    }
}

// The snapshot is a heap copy outside reference counting, so it needs destroyHeap. Resetting the
// pointers lets this run again harmlessly, as it does when the destructor follows
// clearImplementationDependentData.
void IVideoDriver::releaseMaterialSnapshot()
{
    if (MaterialSnapshot)
        CMaterial::destroyHeap(MaterialSnapshot);
    MaterialSnapshot = nullptr;
    LastMaterial = nullptr;
    LastTechnique = 0xFF;
}

void IVideoDriver::setMaterialInternal(CMaterial* material, u8 technique,
                                       const boost::intrusive_ptr<CVertexAttributeMap>* attributeMap)
{
    // The current state is stored first because commitCurrentMaterial takes no arguments and works
    // from these members.
    CurrentMaterial = material;
    CurrentTechnique = technique;
    CurrentAttributeMap = attributeMap;
    const CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    // Guards getTechnique below against a technique the renderer lacks, including 0xFF.
    const bool validTechnique = renderer && technique < renderer->getTechniqueCount();
    // The same material and technique, unchanged since the last commit, need no full commit. Two
    // null materials with equal techniques also end here.
    if (material == CommittedMaterial && technique == CommittedTechnique && !(material && material->isChanged(technique))) {
        // The device holds it already; only a render state another pass may have changed is applied again.
        if (validTechnique) {
            const STechnique& t = renderer->getTechnique(technique);
            // After several passes the device is left with the state of the last one, so the
            // renderer is applied again before the next draw. A single pass needs this only when
            // its render state was marked as changed.
            if (t.PassCount > 1 || (t.PassCount == 1 && t.Passes[0].RenderStateChanged))
                commitMaterialRenderer(const_cast<CMaterialRenderer*>(renderer));
        }
        return;
    }
    // The committed fields are updated only afterwards, so during the commit a concrete driver can
    // still see which material and technique came before.
    commitCurrentMaterial();
    CommittedMaterial = material;
    CommittedTechnique = technique;
    markMaterialCommitted(material, technique);
}

// Clears the changed mark so that the next setMaterialInternal with this pair can skip the commit.
// It then refreshes the parameter hash if that is out of date and the technique has exactly one
// pass.
void IVideoDriver::markMaterialCommitted(CMaterial* material, u8 technique)
{
    if (!material || !material->isChanged(technique))
        return;
    material->clearChanged(technique);
    const CMaterialRenderer* renderer = material->getMaterialRenderer().get();
    // The dirty mask has one bit per technique, so technique 3 tests 1 << 3 = 8. The range test
    // comes first because both the shift and getTechnique need an existing technique.
    if (renderer && technique < renderer->getTechniqueCount() &&
        (material->getParametersHashDirty() & (1u << technique)) && renderer->getTechnique(technique).PassCount == 1)
        material->updateParametersHashCode(technique);
}

// Does nothing unless the option is on and the point streams exist. Otherwise it draws one point
// with a built-in material that uses the texture, then puts the previous material state back.
void IVideoDriver::forceCommitTexture(const boost::intrusive_ptr<ITexture>& texture)
{
    if (!getOption(EO_FORCE_COMMIT_TEXTURE) || !texture || !PointStreams || !MaterialRendererManager)
        return;
    // With batching on, the point could be collected for later instead of reaching the device now.
    // Turning it off also draws the pending batch before the material is swapped.
    const bool batching = getOption(EO_BATCHING);
    if (batching)
        setOption(EO_BATCHING, false);
    // The built-in renderer is looked up first and created only when it does not exist yet.
    u16 id = MaterialRendererManager->getBuiltInRenderer(EMT_FORCE_COMMIT_TEXTURE);
    if (id == 0xFFFF)
        id = MaterialRendererManager->createMaterialRenderer(EMT_FORCE_COMMIT_TEXTURE);
    boost::intrusive_ptr<CMaterial> instance =
        id != 0xFFFF ? MaterialRendererManager->getMaterialInstance(id, true) : boost::intrusive_ptr<CMaterial>();
    if (instance) {
        // The texture type serves both as the parameter index and, below, as the technique, so the
        // built-in renderer needs one of each per type, in the same order.
        const u16 parameter = (u16)texture->getType();
        instance->setParameter(parameter, 0, texture);
        CMaterial* savedMaterial = CurrentMaterial;
        const u8 savedTechnique = CurrentTechnique;
        const boost::intrusive_ptr<CVertexAttributeMap>* savedMap = CurrentAttributeMap;
        setMaterialInternal(instance.get(), (u8)texture->getType(), &PointAttributeMaps[0]);
        CPrimitiveStream point;
        point.ElementCount = 1;
        point.VertexStart = 0;
        point.VertexEnd = 1;
        point.IndexType = 0xFF;
        point.PrimitiveType = 0;
        draw(PointStreams, point, nullptr);
        // Takes the texture out again so the material instance does not keep hold of it after the
        // draw.
        instance->setParameter(parameter, 0, boost::intrusive_ptr<ITexture>());
        // The committed material is now the built-in instance, so a saved material must go through
        // setMaterialInternal to be committed again. With no saved material there is nothing to
        // commit, and only the current fields are restored.
        if (savedMaterial)
            setMaterialInternal(savedMaterial, savedTechnique, savedMap);
        else {
            CurrentMaterial = nullptr;
            CurrentTechnique = 0xFF;
            CurrentAttributeMap = savedMap;
        }
    }
    if (batching)
        setOption(EO_BATCHING, true);
}

// The light goes into the slot numbered by the current count: with 2 lights set it takes slot 2
// and the count becomes 3. A light beyond the capacity is ignored without a message.
void IVideoDriver::addDynamicLight(const boost::intrusive_ptr<CLight>& light)
{
    if (DynamicLightCount >= DynamicLightCapacity || !GlobalMaterialParameterManager ||
        FirstDynamicLightParameter == 0xFFFF)
        return;
    GlobalMaterialParameterManager->setParameter(getDynamicLightParameter(DynamicLightCount), 0, light);
    // Trims the list to the count before appending, so a light's index in the list equals its
    // slot.
    DynamicLights.resize(DynamicLightCount);
    DynamicLights.push_back(light);
    ++DynamicLightCount;
}

void IVideoDriver::deleteAllDynamicLights()
{
    // Uses the old count, so it must run before the reset below. Each used slot gets the light
    // that adds nothing, which keeps shaders reading these globals from still seeing the removed
    // lights.
    if (GlobalMaterialParameterManager && FirstDynamicLightParameter != 0xFFFF)
        for (u16 i = 0; i < DynamicLightCount; ++i)
            GlobalMaterialParameterManager->setParameter(getDynamicLightParameter(i), 0, DefaultLight);
    DynamicLightCount = 0;
    DynamicLights.clear();
}

const boost::intrusive_ptr<CLight>& IVideoDriver::getDynamicLight(u16 index) const
{
    static const boost::intrusive_ptr<CLight> None;
    return index < DynamicLightCount && index < DynamicLights.size() ? DynamicLights[index] : None;
}

namespace {

using core::isPowerOfTwo;

} // namespace

// Each check logs its own reason and returns null, so only a description that passes them all
// reaches createTextureImpl. The type is checked first because the later checks depend on it.
boost::intrusive_ptr<ITexture> IVideoDriver::createTexture(const char* name, const STextureDesc& desc)
{
    const char* n = name ? name : "";
    // Read as its bytes: a description from a file may carry any type value.
    std::underlying_type_t<E_TEXTURE_TYPE> rawType;
    std::memcpy(&rawType, &desc.Type, sizeof(rawType));
    const u32 type = (u32)rawType;
    // Each type has its own capability bit, found by shifting 0x40: type 1 tests 0x80. The bound
    // is tested first so that an arbitrary value is never used as a shift count.
    if (type >= ETT_COUNT || !hasCapability((u32)EC_TEXTURE_TYPE_2D << type)) {
        const char* typeName = type < ETT_COUNT ? getStringInternal((E_TEXTURE_TYPE)type) : nullptr;
        os::Printer::logf(ELL_ERROR, "adding texture %s: %s type not supported", n, typeName ? typeName : "unknown");
        return nullptr;
    }
    // Depth counts only for 3D textures. For other types it is taken as 1, so whatever the
    // description holds there cannot fail a check.
    const u32 depth = type == ETT_3D ? desc.Depth : 1;
    if (desc.Width == 0 || desc.Height == 0 || depth == 0) {
        os::Printer::logf(ELL_ERROR, "adding texture %s: null dimension not supported (provided: %dx%dx%u)", n,
                          (int)desc.Width, (int)desc.Height, depth);
        return nullptr;
    }
    // Without the capability a 256x128 texture is refused, and a 3D texture must have all three
    // sides equal.
    if (!hasCapability(EC_NON_SQUARE_TEXTURES) &&
        (desc.Width != desc.Height || (type == ETT_3D && depth != desc.Width))) {
        os::Printer::logf(ELL_ERROR, "adding texture %s: non square dimension not supported (provided: %dx%dx%u)", n,
                          (int)desc.Width, (int)desc.Height, depth);
        return nullptr;
    }
    // Rectangle textures are exempt from this rule. For the others 256x128 passes, but 300x256
    // needs the capability.
    if (type != ETT_RECTANGLE && !hasCapability(EC_NON_POWER_OF_TWO_TEXTURES) &&
        (!isPowerOfTwo(desc.Width) || !isPowerOfTwo(desc.Height) || (type == ETT_3D && !isPowerOfTwo(depth)))) {
        os::Printer::logf(ELL_ERROR,
                          "adding texture %s: non power-of-two dimension not supported (provided: %dx%dx%u)", n,
                          (int)desc.Width, (int)desc.Height, depth);
        return nullptr;
    }
    // An out-of-range format is replaced by EPF_UNKNOWN for the lookup, so the descriptor is never
    // fetched with a bad value. The check below still refuses it.
    const bool knownFormat = (u32)desc.Format < (u32)EPF_UNKNOWN;
    const pixel_format::SPixelFormatDesc& f = pixel_format::getDesc(knownFormat ? desc.Format : EPF_UNKNOWN);
    // A block size of zero is taken as 1, because the remainders below would otherwise divide by
    // zero.
    const u32 bw = f.BlockWidth ? f.BlockWidth : 1, bh = f.BlockHeight ? f.BlockHeight : 1,
              bd = f.BlockDepth ? f.BlockDepth : 1;
    // Compressed formats store whole blocks: with 4x4 blocks a width of 128 fits, while 130 leaves
    // a remainder of 2 and is refused.
    if (!knownFormat || desc.Width % bw || desc.Height % bh || depth % bd) {
        os::Printer::logf(ELL_ERROR,
                          "adding texture %s: texture size is not a multiple of its pixel format's (%s) block size "
                          "(%ux%ux%u)",
                          n, knownFormat ? pixel_format::getName(desc.Format) : "unknown", (u32)f.BlockWidth, (u32)f.BlockHeight,
                          (u32)f.BlockDepth);
        return nullptr;
    }
    // Passes on the name as given, possibly null; the empty replacement is only for the log
    // messages.
    return createTextureImpl(name, desc);
}

boost::intrusive_ptr<ITexture> IVideoDriver::createTextureImpl(const char*, const STextureDesc&) { return nullptr; }

// Works from holders to what they hold: the 2D driver's textures and the bakers first, then
// material instances, renderers and finally textures. In another order, things still held by a
// later step would count as used and stay.
void IVideoDriver::removeUnused()
{
    if (C2DDriver* d2 = Device ? Device->get2DDriver() : nullptr)
        d2->freeTextures();
    if (MaterialRendererManager) {
        MaterialRendererManager->removeAllBatchBaker();
        MaterialRendererManager->clearUnusedInstances();
        MaterialRendererManager->removeAll(false);
    }
    if (TextureManager) {
        TextureManager->clearPlaceHolders();
        TextureManager->removeUnusedTextures();
    }
}

// After this hasImplementationDependentData returns false, and the helpers need
// initImplementationDependentData again before they can draw.
void IVideoDriver::clearImplementationDependentData()
{
    PointStreams.reset();
    for (boost::intrusive_ptr<CVertexAttributeMap>& m : PointAttributeMaps)
        m.reset();
    LineStreams.reset();
    SplitStreams.reset();
    QuadStreams.reset();
    HelperVertexBufferA.reset();
    HelperVertexBufferB.reset();
    HelperIndexBuffer.reset();
    // A pending batch is dropped here without being drawn, so flush has to come first if its
    // geometry should still appear.
    BatchBaker.reset();
    BatchMaterial.reset();
    CurrentAppendBuffer.reset();
    AppendBuffers.clear();
    AppendBufferIndex = 0;
    releaseMaterialSnapshot();
    CGlobalMaterialParameterManager* g = GlobalMaterialParameterManager;
    // Only globals in a manager made by this driver are dropped. Resetting the ids to 0xFFFF makes
    // addDynamicLight refuse lights until init registers them again.
    if ((InternalFlags & EIF_OWNS_PARAMETER_MANAGER) && g && FirstDynamicLightParameter != 0xFFFF) {
        for (u16 id : DynamicLightParameters)
            g->dropInternal(id);
        DynamicLightParameters.clear();
        FirstDynamicLightParameter = 0xFFFF;
        if (SceneAmbientLightParameter != 0xFFFF)
            g->dropInternal(SceneAmbientLightParameter);
        SceneAmbientLightParameter = 0xFFFF;
        for (u16& fog : FogParameters) {
            // The stored id is the colour, and k reaches the density and start/end ids after it,
            // so 10 drops 10, 11 and 12.
            if (fog != 0xFFFF)
                for (u16 k = 0; k < 3; ++k)
                    g->dropInternal((u16)(fog + k));
            fog = 0xFFFF;
        }
        DynamicLightCount = 0;
        DynamicLights.clear();
        g->clearParameters();
    }
    // A borrowed texture manager keeps its device resources because others may use them. The
    // shader manager is owned, so it is cleared whenever there is one.
    if ((InternalFlags & EIF_OWNS_TEXTURE_MANAGER) && TextureManager)
        TextureManager->clearDriverSpecificResources();
    if (ShaderManager)
        ShaderManager->clearDriverSpecificResources();
}

// Counts come from frames registered by endScene, so a frame still being drawn is not included.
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
