#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/SAllocator.h"
#include "eng/core/SColor.h"
#include "eng/core/SharedString.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/triangle3d.h"
#include "eng/core/vector2d.h"
#include "eng/core/dimension2d.h"
#include "eng/core/matrix4.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/CDriverBinding.h"
#include "eng/video/CFPSCounter.h"
#include "eng/video/CLight.h"
#include "eng/video/CVertexAttributeMap.h"
#include "eng/video/CImage.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/EVideoTypes.h"
#include "eng/video/IBatchBaker.h"
#include "eng/video/IBuffer.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/PixelFormat.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

namespace eng {

class IDevice;

namespace video {

class CGlobalMaterialParameterManager;
class CMaterial;
class CMaterialRenderer;
class CMaterialRendererManager;
class CTextureManager;
class IShader;
class IShaderManager;
class ITexture;
struct STextureDesc;

// The abstract video driver through which everything draws. One frame is
// beginScene ... draws ... endScene, then swapBuffers presents.
//
// The operations a concrete driver supplies have neutral bodies here (nothing
// drawn, device-state getters answer the usual defaults) so that stand-in
// drivers only override what they use; the real drivers override all of them.
class IVideoDriver : public IReferenceCounted {
public:
    // Option flags (setOption).
    enum E_OPTION : u32 {
        EO_MIPMAP_GENERATION = 0x10,
        EO_BATCHING = 0x100,
        EO_BATCH_AROUND_DIRECT_DRAWS = 0x200,
        EO_GLSL_HIGH_PRECISION = 0x400,
        EO_GLSL_BIAS = 0x800,
        EO_GLSL_FORCE_BIAS = 0x1000,
        EO_FORCE_COMMIT_TEXTURE = 0x2000
    };
    // Capability flags, written by the concrete driver at start-up.
    enum E_CAPABILITY : u32 {
        EC_MIPMAP_GENERATION = 0x4,
        EC_STENCIL_SHADOWS = 0x8,
        EC_NON_SQUARE_TEXTURES = 0x10,
        EC_NON_POWER_OF_TWO_TEXTURES = 0x20,
        EC_TEXTURE_TYPE_2D = 0x40, // 0x40 << E_TEXTURE_TYPE
        EC_FORCE_COMMIT_TEXTURE = 0x01000000
    };
    // Internal flags.
    enum E_INTERNAL_FLAG : u32 {
        EIF_CLEAR_WHOLE_FRAMEBUFFER = 0x1,
        EIF_IN_DRAW_IMPL = 0x2,
        EIF_PUSHING_RENDER_TARGET = 0x4,
        EIF_APPEND_BUFFER_RECONFIGURE = 0x8,
        EIF_OWNS_RENDERER_MANAGER = 0x10,
        EIF_OWNS_TEXTURE_MANAGER = 0x20,
        EIF_OWNS_PARAMETER_MANAGER = 0x40
    };

    // Base text of the dynamic-light global parameters ("DynamicLight0", ...).
    static const char* const DynamicLightParameterNamePrefix;
    // Attribute -> stream record of the streams being drawn without an attribute map
    // (0xFF for attributes the streams lack); rebuilt before each use.
    static u8 DefaultAttribMap[32];

    // What a driver compiling static geometry keeps between beginCompile and endCompile.
    struct ICompileData;

    // Any manager and the light may be null: the missing managers and the default
    // light are made here (and the managers deleted with the driver). The shader
    // manager, when given, is initialised for this driver and owned by it.
    explicit IVideoDriver(IDevice* device = nullptr, IShaderManager* shaderManager = nullptr,
                          CMaterialRendererManager* rendererManager = nullptr,
                          CTextureManager* textureManager = nullptr,
                          CGlobalMaterialParameterManager* parameterManager = nullptr,
                          const boost::intrusive_ptr<CLight>& defaultLight = boost::intrusive_ptr<CLight>());
    ~IVideoDriver() override;

    // Frame.
    virtual bool beginScene();
    virtual bool endScene();
    // The client's frame start: beginScene, then the colour and depth buffers
    // cleared as asked (colour to the given colour).
    virtual bool beginScene(bool backBuffer, bool zBuffer, SColor color);
    virtual void beginScene2D() {}
    virtual void endScene2D() {}
    // One rectangle with the current material: textured from textureRect (in texels) when the
    // material has a texture; corner colours upper-left, lower-left, lower-right, upper-right.
    virtual void draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& textureRect,
                                 const SColor* colors, const core::rect<int>* clip)
    {
    }

    // Geometry: the one entry (nothing for an empty primitive stream).
    virtual void draw(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                      CDriverBinding** binding,
                      const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer =
                          boost::intrusive_ptr<const scene::CMeshBuffer>());

    virtual E_DRIVER_TYPE getDriverType() const { return EDT_NULL; }
    virtual u32 getMaximalPrimitiveCount() const { return 0xFFFFFFFFu; }
    virtual bool checkDriverReset() { return false; }
    // The size of the current (top) render target; (0, 0) without one.
    virtual const core::dimension2d<int>& getScreenSize() const;
    virtual E_PIXEL_FORMAT getColorFormat() const { return EPF_UNKNOWN; }
    // The driver's name as wide text.
    virtual const wchar_t* getName() const;

    virtual void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) {}
    virtual const core::CMatrix4<float>& getTransform(E_TRANSFORMATION_STATE state) const;
    virtual void restoreShadowState() {}

    // Null (logged) in the base.
    virtual boost::intrusive_ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data,
                                                       bool ownData);
    virtual void setMaxTextureSize(const core::dimension2d<int>& size) { MaxTextureSize = size; }
    virtual boost::intrusive_ptr<IRenderTarget> createRenderTarget(const boost::intrusive_ptr<ITexture>& texture,
                                                                   u32 flags);
    // A target drawing into the texture with a depth buffer of its size; null where the
    // driver has no such targets.
    virtual boost::intrusive_ptr<IRenderTarget> createDepthRenderTarget(const boost::intrusive_ptr<ITexture>& texture,
                                                                        E_PIXEL_FORMAT depthFormat);
    // Fills level 0 of a 2D texture with zeros on the device, making the level first when there is
    // none yet: a big atlas costs no client block and no upload. False where the driver cannot draw
    // into the texture; the caller then sends zeros of its own.
    virtual bool clearTexture(const boost::intrusive_ptr<ITexture>& texture)
    {
        (void)texture;
        return false;
    }

    // Render-target stack; the bottom entry (the screen target) is never popped.
    virtual void pushRenderTarget(const boost::intrusive_ptr<IRenderTarget>& target);
    virtual boost::intrusive_ptr<IRenderTarget> popRenderTarget();
    // The device reports its framebuffer size in device orientation.
    virtual void onResize(const core::dimension2d<int>& deviceSize);
    // Centres a logical screen of that size (plus the offset) in the current target.
    virtual void mapScreenToSubViewport(const core::dimension2d<int>& size, const core::position2d<int>* offset,
                                        bool clearFirst, bool flag);

    virtual bool captureFramebufferImpl(const boost::intrusive_ptr<ITexture>& texture,
                                        const core::position2d<int>& position, const core::rect<int>& source, u8 level,
                                        E_TEXTURE_CUBE_MAP_FACE face, bool flag)
    {
        return false;
    }

    // An image of that part of the frame just drawn (all of it for null); null when the
    // driver cannot read its frame back.
    virtual boost::intrusive_ptr<CImage> createScreenShot(const core::rect<int>* area) { return nullptr; }

    virtual void setOption(u32 flags, bool on);
    virtual bool swapBuffers(int flags) { return true; }
    // mask: 1 colour, 2 depth, 4 stencil.
    virtual void clearBuffers(int mask) {}

    // Device state.
    virtual bool getBlendEnable() const { return false; }
    virtual void setBlendEnable(bool) {}
    virtual SColor getBlendColor() const { return SColor(0); }
    virtual void setBlendColor(SColor) {}
    virtual E_BLEND_EQUATION getBlendEquation() const { return EBE_ADD; }
    virtual void setBlendEquation(E_BLEND_EQUATION) {}
    virtual void getBlendFunc(E_BLEND_FACTOR& source, E_BLEND_FACTOR& destination) const
    {
        source = EBF_ONE;
        destination = EBF_ZERO;
    }
    virtual void setBlendFunc(E_BLEND_FACTOR, E_BLEND_FACTOR) {}
    virtual void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const
    {
        red = green = blue = alpha = true;
    }
    virtual void setColorMask(bool, bool, bool, bool) {}
    virtual SColor getClearColor() const { return SColor(0); }
    virtual void setClearColor(SColor) {}
    virtual bool getCullFaceEnable() const { return false; }
    virtual void setCullFaceEnable(bool) {}
    virtual E_FACE_SIDE getCullFace() const { return EFS_BACK; }
    virtual void setCullFace(E_FACE_SIDE) {}
    virtual E_FACE_WINDING getFrontFace() const { return EFW_CCW; }
    virtual void setFrontFace(E_FACE_WINDING) {}
    virtual bool getDepthTestEnable() const { return false; }
    virtual void setDepthTestEnable(bool) {}
    virtual E_COMPARE_FUNC getDepthFunc() const { return ECF_LESS; }
    virtual void setDepthFunc(E_COMPARE_FUNC) {}
    virtual bool getDepthMask() const { return true; }
    virtual void setDepthMask(bool) {}
    virtual float getClearDepth() const { return 0.f; }
    virtual void setClearDepth(float) {}
    virtual void getDepthRange(float& zNear, float& zFar) const
    {
        zNear = 0.f;
        zFar = 1.f;
    }
    virtual void setDepthRange(float, float) {}
    virtual bool getDitherEnable() const { return false; }
    virtual void setDitherEnable(bool) {}
    virtual float getLineWidth() const { return 1.f; }
    virtual void setLineWidth(float) {}
    virtual float getPointSize() const { return 1.f; }
    virtual void setPointSize(float) {}
    virtual E_POLYGON_MODE getPolygonModeFront() const { return EPM_FILL; }
    virtual void setPolygonModeFront(E_POLYGON_MODE) {}
    virtual E_POLYGON_MODE getPolygonModeBack() const { return EPM_FILL; }
    virtual void setPolygonModeBack(E_POLYGON_MODE) {}
    virtual bool getPolygonOffsetFillEnable() const { return false; }
    virtual void setPolygonOffsetFillEnable(bool) {}
    virtual bool getPolygonOffsetLineEnable() const { return false; }
    virtual void setPolygonOffsetLineEnable(bool) {}
    virtual bool getPolygonOffsetPointEnable() const { return false; }
    virtual void setPolygonOffsetPointEnable(bool) {}
    virtual void getPolygonOffset(float& factor, float& units) const
    {
        factor = 0.f;
        units = 1.f;
    }
    virtual void setPolygonOffset(float, float) {}
    virtual bool getSampleAlphaToCoverageEnable() const { return false; }
    virtual void setSampleAlphaToCoverageEnable(bool) {}
    virtual bool getSampleCoverageEnable() const { return false; }
    virtual void setSampleCoverageEnable(bool) {}
    virtual bool getSampleCoverageInvert() const { return false; }
    virtual void setSampleCoverageInvert(bool) {}
    virtual float getSampleCoverageValue() const { return 0.f; }
    virtual void setSampleCoverageValue(float) {}
    virtual bool getScissorEnable() const { return false; }
    virtual void setScissorEnable(bool) {}
    virtual core::rect<int> getScissor() const;
    virtual void setScissor(const core::rect<int>&) {}
    virtual bool getStencilTestEnable() const { return false; }
    virtual void setStencilTestEnable(bool) {}
    virtual E_COMPARE_FUNC getStencilFunc() const { return ECF_ALWAYS; }
    virtual void setStencilFunc(E_COMPARE_FUNC) {}
    virtual u8 getStencilFuncRef(bool* = nullptr) const { return 0; }
    virtual void setStencilFuncRef(u8) {}
    virtual u8 getStencilFuncMask(bool* = nullptr) const { return 0xFF; }
    virtual void setStencilFuncMask(u8) {}
    virtual E_STENCIL_OP getStencilOpFail() const { return ESO_KEEP; }
    virtual void setStencilOpFail(E_STENCIL_OP) {}
    virtual E_STENCIL_OP getStencilOpZFail() const { return ESO_KEEP; }
    virtual void setStencilOpZFail(E_STENCIL_OP) {}
    virtual E_STENCIL_OP getStencilOpZPass() const { return ESO_KEEP; }
    virtual void setStencilOpZPass(E_STENCIL_OP) {}
    virtual u8 getStencilMask(bool* = nullptr) const { return 0xFF; }
    virtual void setStencilMask(u8) {}
    virtual u8 getClearStencil() const { return 0; }
    virtual void setClearStencil(u8) {}

    // Applies a viewport of the current target to the device.
    virtual void setViewportImpl(const core::rect<int>& viewport) {}
    virtual u32 getMaxUserClipPlanes() const { return 0; }

    // Process buffers: temporary (type 0) or kept by a driver binding (type 1).
    virtual E_DRIVER_ALLOCATION_RESULT getProcessBuffer(E_PROCESS_BUFFER_TYPE type, u32 vertexStart, u32 vertexEnd,
                                                        u32 attributeMask,
                                                        const boost::intrusive_ptr<CVertexStreams>& streams,
                                                        CDriverBinding** binding, bool allocate);
    virtual void releaseProcessBuffer(E_PROCESS_BUFFER_TYPE type, const boost::intrusive_ptr<CVertexStreams>& streams,
                                      u32 vertexStart, u32 attributeMask, CDriverBinding* binding);
    virtual CDriverBinding* createBinding();

    // Draws the pending batch; true.
    virtual bool flush();
    // Draws with the current material, immediately.
    virtual void drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams,
                          const CPrimitiveStream& primitives, CDriverBinding** binding)
    {
    }
    virtual void commitCurrentMaterial() {}
    virtual void commitMaterialRenderer(CMaterialRenderer* renderer) {}
    virtual void onMaterialDestroyed(CMaterial* material);
    virtual void onShaderDestroyed(IShader* shader);

    // Stores the light limits and the stencil depth, and registers the dynamic-light,
    // ambient and fog globals (when this driver made its parameter manager).
    void init(u16 maxLights, u16 dynamicLightCount, u8 stencilBits);

    // Materials. A null material clears the current one.
    virtual void setMaterial(const boost::intrusive_ptr<CMaterial>& material, u8 technique,
                             const boost::intrusive_ptr<CVertexAttributeMap>* attributeMap);
    // Makes the material current without batching; commits only what the device lacks.
    void setMaterialInternal(CMaterial* material, u8 technique,
                             const boost::intrusive_ptr<CVertexAttributeMap>* attributeMap);
    // The steps of batching: a new baker and batch material for the material, one draw
    // appended to the batch (or drawn directly when it cannot join), the batch drawn.
    void resetBatchMaterial(const boost::intrusive_ptr<CMaterial>& material, u8 technique);
    bool appendBatch(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                     CDriverBinding** binding);
    bool drawPendingBatch();
    // The attribute map of a draw joining a batch: the current one, or one made from the streams.
    const u8* sourceAttributeMap(const CVertexStreams& streams) const;
    const boost::intrusive_ptr<scene::CAppendMeshBuffer>& getCurrentAppendBuffer() const { return CurrentAppendBuffer; }
    u32 getAppendBufferCount() const { return (u32)AppendBuffers.size(); }
    const boost::intrusive_ptr<CMaterial>& getBatchMaterial() const { return BatchMaterial; }
    // Forces a texture onto the device by drawing one point with it (option 0x2000 only).
    void forceCommitTexture(const boost::intrusive_ptr<ITexture>& texture);

    // Dynamic lights, stored in the "DynamicLight<n>" globals.
    void addDynamicLight(const boost::intrusive_ptr<CLight>& light);
    void deleteAllDynamicLights();
    // A null handle for an index at or past the current count.
    const boost::intrusive_ptr<CLight>& getDynamicLight(u16 index) const;
    u16 getDynamicLightCount() const { return DynamicLightCount; }

    // Checks the description against this driver's capabilities (logged) before the
    // concrete driver makes the texture; null when it does not fit.
    boost::intrusive_ptr<ITexture> createTexture(const char* name, const STextureDesc& desc);
    // The concrete driver's texture; null in the base.
    virtual boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc);

    // Drops the renderers, instances, bakers and place-holders nothing else holds.
    void removeUnused();
    // Releases the helper data of the immediate helpers and batching, the globals this
    // driver registered, and the managers' device resources.
    void clearImplementationDependentData();

    // Makes the helper streams and buffers of the immediate helpers (and, with
    // capability 0x01000000, the point streams of forceCommitTexture).
    virtual void initImplementationDependentData();
    bool hasImplementationDependentData() const { return (bool)LineStreams; }

    // Immediate drawing with the current material and transforms. The helper buffers
    // point at the given memory for the call only. Nothing is drawn before
    // initImplementationDependentData ran.
    virtual void draw2DLine(const core::position2d<int>& start, const core::position2d<int>& end, SColor color);
    virtual void draw3DLine(const core::vector3d<float>& start, const core::vector3d<float>& end, SColor color);
    // Two indices per line, each below pointCount; one colour per point.
    virtual void draw2DLines(const core::position2d<int>* points, const u16* indices, const SColor* colors,
                             u32 pointCount, u32 lineCount);
    virtual void draw3DLines(const core::vector3d<float>* points, const u16* indices, const SColor* colors,
                             u32 pointCount, u32 lineCount);
    virtual void draw3DTriangle(const core::triangle3d<float>& triangle, SColor color);
    virtual void draw3DBox(const core::aabbox3d<float>& box, SColor color);
    // Corners: (-1,-1), (-1,1), (1,-1), (1,1) in clip space; the transforms are kept.
    void drawFullScreenQuad(const SColor* colors);
    // Clips a textured rectangle and its corner colours (top-left, bottom-left,
    // bottom-right, top-right; may be null); false when nothing is visible.
    static bool clip(core::rect<int>& destination, core::rect<float>& textureRect, const core::rect<int>& clipRect,
                     SColor* colors);

    IShaderManager* getShaderManager() const { return ShaderManager; }
    CMaterialRendererManager* getMaterialRendererManager() const { return MaterialRendererManager; }
    CTextureManager* getTextureManager() const { return TextureManager; }
    CGlobalMaterialParameterManager* getGlobalMaterialParameterManager() const
    {
        return GlobalMaterialParameterManager;
    }
    u16 getFirstDynamicLightParameter() const { return FirstDynamicLightParameter; }
    // The global parameter of dynamic light i (0xFFFF past the capacity).
    u16 getDynamicLightParameter(u32 i) const
    {
        return i < DynamicLightParameters.size() ? DynamicLightParameters[i] : (u16)0xFFFF;
    }
    u16 getSceneAmbientLightParameter() const { return SceneAmbientLightParameter; }
    // The colour id of fog i; density and start/end follow it.
    u16 getFogParameter(u32 i) const { return i < 4 ? FogParameters[i] : (u16)0xFFFF; }
    u32 getMaxBatchedVertexCount() const { return MaxBatchedVertexCount; }
    // The largest draw, in vertices, that may join a batch.
    void setMaxBatchedVertexCount(u32 count) { MaxBatchedVertexCount = count; }

    // Statistics of the last ended frame.
    int getFPS() const { return FPSCounter.getFPS(); }
    // 0: last frame, 1: per second over the last interval, other: total.
    u32 getPrimitiveCountDrawn(u32 mode = 0) const;
    u32 getDrawCallCount() const { return FPSCounter.getDrawCalls(); }
    u32 getDrawCall2DCount() const { return FPSCounter.getDrawCalls2D(); }
    u32 getTextureBindingCount() const { return FPSCounter.getTextureBindings(); }
    u32 getFrameNumber() const { return FrameNumber; }

    // Screen mapping.
    void setOrientation(E_ORIENTATION orientation);
    E_ORIENTATION getOrientation() const { return Orientation; }
    void fixUpProjectionMatrixOrientation(core::CMatrix4<float>& matrix) const;
    template <class T>
    void screen2Device(core::rect<T>& r) const;
    template <class T>
    void device2Screen(core::rect<T>& r) const;
    // Places the logical screen at the rectangle inside the framebuffer; returns the previous size.
    core::dimension2d<int> setFramebufferScreenInternal(const core::rect<int>& r);

    void drawMeshBuffer(const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer);

    // Access.
    IDevice* getDevice() const { return Device; }
    u32 getOptions() const { return OptionFlags; }
    bool getOption(u32 flag) const { return (OptionFlags & flag) != 0; }
    u32 getCapabilities() const { return CapabilityFlags; }
    bool hasCapability(u32 flag) const { return (CapabilityFlags & flag) == flag; }
    u32 getInternalFlags() const { return InternalFlags; }
    u32 getTextureUnitCount() const { return TextureUnitCount; }
    const core::dimension2d<int>& getMaxTextureSize() const { return MaxTextureSize; }
    u8 getStencilBits() const { return StencilBits; }
    u16 getMaxLightCount() const { return MaxLightCount; }
    u16 getDynamicLightCapacity() const { return DynamicLightCapacity; }
    const boost::intrusive_ptr<CLight>& getDefaultLight() const { return DefaultLight; }
    const core::SSharedString& getDriverName() const { return Name; }
    const core::SSharedString& getDriverInformation() const { return Information; }
    CMaterial* getCurrentMaterial() const { return CurrentMaterial; }
    u8 getCurrentTechnique() const { return CurrentTechnique; }
    CMaterial* getCommittedMaterial() const { return CommittedMaterial; }
    u8 getCommittedTechnique() const { return CommittedTechnique; }
    IShader* getCommittedShader() const { return CommittedShader; }
    const boost::intrusive_ptr<CVertexAttributeMap>* getCurrentAttributeMap() const { return CurrentAttributeMap; }
    // Render-target stack, bottom first.
    u32 getRenderTargetCount() const { return (u32)RenderTargets.size(); }
    // Drawing goes to the screen: no render target is pushed over it.
    bool drawsToScreen() const { return RenderTargets.size() <= 1; }
    IRenderTarget* getRenderTarget(u32 index) const
    {
        return index < RenderTargets.size() ? RenderTargets[index].get() : nullptr;
    }
    IRenderTarget* getCurrentRenderTarget() const
    {
        return RenderTargets.empty() ? nullptr : RenderTargets.back().get();
    }
    IRenderTarget* getScreenRenderTarget() const
    {
        return RenderTargets.empty() ? nullptr : RenderTargets.front().get();
    }
    u32 getReusableProcessBufferCount() const { return (u32)ReusableProcessBuffers.size(); }

protected:
    void setDriverName(const char* name);
    void setDriverInformation(const char* text) { Information = text; }
    // The statistics of the frame being drawn; the concrete drivers add to them.
    void addPrimitivesDrawn(u32 n) { FrameStatistics[0] += n; }
    void addDrawCall() { ++FrameStatistics[1]; }
    void addDrawCall2D() { ++FrameStatistics[2]; }
    void addTextureBinding() { ++FrameStatistics[3]; }
    u32 getFramePrimitives() const { return FrameStatistics[0]; }

    template <class T>
    using Vector = std::vector<T, core::SAllocator<T>>;

    core::SSharedString Name;
    core::SSharedString Information;
    u16 FirstDynamicLightParameter;
    // One per light slot: a later init that adds slots finds other parameters registered in
    // between, so the ids need not follow each other.
    std::vector<u16> DynamicLightParameters;
    u16 DynamicLightCount;
    u16 DynamicLightCapacity;
    u16 MaxLightCount;
    boost::intrusive_ptr<CLight> DefaultLight;
    core::dimension2d<int> MaxTextureSize;
    u32 TextureUnitCount;
    u32 FrameNumber;
    CFPSCounter FPSCounter;
    // primitives, draw calls, 2D draw calls, texture bindings
    u32 FrameStatistics[4];
    u32 OptionFlags;
    u32 CapabilityFlags;
    u32 RenderMode;
    // Helper geometry of the immediate drawing helpers and 2D quads, made at start-up by the GL drivers.
    boost::intrusive_ptr<CVertexStreams> LineStreams;
    boost::intrusive_ptr<CVertexStreams> SplitStreams;
    boost::intrusive_ptr<CVertexStreams> QuadStreams;
    boost::intrusive_ptr<IBuffer> HelperVertexBufferA;
    boost::intrusive_ptr<IBuffer> HelperVertexBufferB;
    boost::intrusive_ptr<IBuffer> HelperIndexBuffer;
    Vector<boost::intrusive_ptr<IBuffer>> ReusableProcessBuffers;
    Vector<boost::intrusive_ptr<IRenderTarget>> RenderTargets;
    IDevice* Device;
    IShaderManager* ShaderManager;
    CMaterialRendererManager* MaterialRendererManager;
    CTextureManager* TextureManager;
    CGlobalMaterialParameterManager* GlobalMaterialParameterManager;
    const boost::intrusive_ptr<CVertexAttributeMap>* CurrentAttributeMap;
    CMaterial* CurrentMaterial;
    CMaterial* CommittedMaterial;
    IShader* CommittedShader;
    u8 CurrentTechnique;
    u8 CommittedTechnique;
    u16 FogParameters[4];
    u32 MaxBatchedVertexCount;
    u8 StencilBits;
    u16 SceneAmbientLightParameter;
    u32 InternalFlags;
    E_ORIENTATION Orientation;
    // One vertex at the origin, drawn to force a texture onto the device.
    boost::intrusive_ptr<CVertexStreams> PointStreams;
    boost::intrusive_ptr<CVertexAttributeMap> PointAttributeMaps[4];
    // Batching state.
    boost::intrusive_ptr<IBatchBaker> BatchBaker;
    boost::intrusive_ptr<CMaterial> BatchMaterial;
    // A process-heap copy of the last material given, for drawing around the batch.
    CMaterial* MaterialSnapshot;
    // Held, so that a material destroyed after it was given is never read.
    boost::intrusive_ptr<const CMaterial> LastMaterial;
    u8 LastTechnique;
    u32 AppendBufferIndex;
    Vector<boost::intrusive_ptr<scene::CAppendMeshBuffer>> AppendBuffers;
    boost::intrusive_ptr<scene::CAppendMeshBuffer> CurrentAppendBuffer;
    bool DrawingBatch;
    // The lights set in the dynamic-light globals, for getDynamicLight.
    std::vector<boost::intrusive_ptr<CLight>> DynamicLights;

private:
    void releaseMaterialSnapshot();
    void markMaterialCommitted(CMaterial* material, u8 technique);
    void reconfigureAppendBuffer();
    void registerGlobals();
    // Draws lines through the helper buffers: xyz holds pointCount float triples.
    void drawHelperLineList(void* xyz, const SColor* colors, const u16* indices, u32 pointCount, u32 lineCount);
    mutable std::wstring WideName;
};

namespace detail {
// Turning a rectangle can leave its corners crossed; this puts them back in order.
template <class T>
void swapRectCorners(core::rect<T>& r, bool swapX, bool swapY)
{
    if (swapX)
        std::swap(r.UpperLeftCorner.X, r.LowerRightCorner.X);
    if (swapY)
        std::swap(r.UpperLeftCorner.Y, r.LowerRightCorner.Y);
}
} // namespace detail

template <class T>
void IVideoDriver::screen2Device(core::rect<T>& r) const
{
    const IRenderTarget* screen = getScreenRenderTarget();
    if (!screen)
        return;
    const core::dimension2d<int>& margin = screen->getMargin();
    if (Orientation == EOO_0 && margin.Width == 0 && margin.Height == 0)
        return;
    const T W = (T)(screen->getSize().Width + margin.Width);
    const T H = (T)(screen->getSize().Height + margin.Height);
    const T ox = (T)screen->getOrigin().X;
    const T oy = (T)screen->getOrigin().Y;
    core::position2d<T>* corners[2] = {&r.UpperLeftCorner, &r.LowerRightCorner};
    for (core::position2d<T>* c : corners) {
        const T X = c->X + ox;
        const T Y = c->Y + oy;
        switch (Orientation) {
        case EOO_0: c->X = X; c->Y = Y; break;
        case EOO_90: c->X = Y; c->Y = W - X; break;
        case EOO_180: c->X = W - X; c->Y = H - Y; break;
        case EOO_270: c->X = H - Y; c->Y = X; break;
        }
    }
    detail::swapRectCorners(r, Orientation == EOO_180 || Orientation == EOO_270,
                            Orientation == EOO_90 || Orientation == EOO_180);
}

template <class T>
void IVideoDriver::device2Screen(core::rect<T>& r) const
{
    const IRenderTarget* screen = getScreenRenderTarget();
    if (!screen)
        return;
    const core::dimension2d<int>& margin = screen->getMargin();
    if (Orientation == EOO_0 && margin.Width == 0 && margin.Height == 0)
        return;
    const T W = (T)(screen->getSize().Width + margin.Width);
    const T H = (T)(screen->getSize().Height + margin.Height);
    const T ox = (T)screen->getOrigin().X;
    const T oy = (T)screen->getOrigin().Y;
    core::position2d<T>* corners[2] = {&r.UpperLeftCorner, &r.LowerRightCorner};
    for (core::position2d<T>* c : corners) {
        const T X = c->X;
        const T Y = c->Y;
        switch (Orientation) {
        case EOO_0: c->X = X; c->Y = Y; break;
        case EOO_90: c->X = W - Y; c->Y = X; break;
        case EOO_180: c->X = W - X; c->Y = H - Y; break;
        case EOO_270: c->X = Y; c->Y = H - X; break;
        }
        c->X -= ox;
        c->Y -= oy;
    }
    detail::swapRectCorners(r, Orientation == EOO_90 || Orientation == EOO_180,
                            Orientation == EOO_180 || Orientation == EOO_270);
}

// Sphere-map texture coordinates of count vertices (strides in bytes); n is turned by
// the normal matrix when given, else by the upper 3x3 of the model-view matrix.
void computeSphereMapTexCoords(const core::CMatrix4<float>& modelView, const core::CMatrix4<float>* normalMatrix,
                               u32 count, const void* positions, u32 positionStride, const void* normals,
                               u32 normalStride, core::vector2d<float>* out, u32 outStride);

// The makers of the video drivers the device chooses from. Each returns a driver with one
// reference for the caller, or null when it cannot be made for the device. The device's
// own minimal drivers (clear and present only) stand in until the real drivers are installed.
struct SVideoDriverMakers {
    IVideoDriver* (*createNullDriver)(IDevice* device);
    IVideoDriver* (*createOpenGLES2Driver)(IDevice* device);
    IVideoDriver* (*createOpenGLES1Driver)(IDevice* device);
};

SVideoDriverMakers& getVideoDriverMakers();
// The device's minimal drivers, for restoring the makers.
SVideoDriverMakers getMinimalVideoDriverMakers();

} // namespace video
} // namespace eng
