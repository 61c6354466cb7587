#pragma once
// The part of both OpenGL ES drivers that does not depend on the API level: a
// shadow copy of the fixed GL state so that only changes reach the device, the
// stored transformations, the screen-to-window mapping and the extension bits.
#include "eng/thread/CMutex.h"
#include "eng/video/GLFunctions.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/SRenderState.h"

#include <unordered_set>

namespace eng {
namespace video {

namespace detail {
namespace driver {
// The frame-buffer state exchanged by getRenderState / setRenderState.
struct SRenderState {
    // bits 0-7 stencil write mask, 8-15 clear stencil, 16-19 colour mask r g b a,
    // 20 dither, 21 scissor test; 22-31 belong to the caller.
    u32 Flags = 0;
    SColor ClearColor;
    f32 ClearDepth = 1.f;
    f32 DepthNear = 0.f;
    f32 DepthFar = 1.f;
    s32 Scissor[4] = {0, 0, 0, 0};
};
} // namespace driver
} // namespace detail

// The extensions the drivers look at, in the order of their bits.
enum E_GL_EXTENSION : u32 {
    EGLE_ARB_texture_non_power_of_two,
    EGLE_OES_texture_npot,
    EGLE_APPLE_texture_2D_limited_npot,
    EGLE_EXT_texture3D,
    EGLE_OES_texture_3D,
    EGLE_ARB_texture_rectangle,
    EGLE_NV_texture_rectangle,
    EGLE_EXT_texture_filter_anisotropic,
    EGLE_EXT_framebuffer_object,
    EGLE_ARB_framebuffer_object,
    EGLE_OES_framebuffer_object,
    EGLE_OES_texture_cube_map,
    EGLE_OES_blend_subtract,
    EGLE_EXT_blend_minmax,
    EGLE_OES_blend_func_separate,
    EGLE_OES_blend_equation_separate,
    EGLE_OES_rgb8_rgba8,
    EGLE_ARM_rgba8,
    EGLE_EXT_texture_format_BGRA8888,
    EGLE_APPLE_texture_format_BGRA8888,
    EGLE_IMG_texture_format_BGRA8888,
    EGLE_EXT_texture_type_2_10_10_10_REV,
    EGLE_EXT_texture_compression_dxt1,
    EGLE_EXT_texture_compression_s3tc,
    EGLE_IMG_texture_compression_pvrtc,
    EGLE_AMD_compressed_ATC_texture,
    EGLE_OES_compressed_ETC1_RGB8_texture,
    EGLE_ARB_texture_float,
    EGLE_ARB_half_float_pixel,
    EGLE_NV_half_float,
    EGLE_OES_texture_half_float,
    EGLE_OES_texture_float,
    EGLE_OES_depth_texture,
    EGLE_OES_depth24,
    EGLE_OES_depth32,
    EGLE_EXT_packed_depth_stencil,
    EGLE_NV_packed_depth_stencil,
    EGLE_OES_packed_depth_stencil,
    EGLE_OES_stencil1,
    EGLE_OES_stencil4,
    EGLE_OES_stencil8,
    EGLE_APPLE_texture_max_level,
    EGLE_EXT_texture_lod_bias,
    EGLE_COUNT
};

// Names of E_GL_EXTENSION, in order, null-terminated.
const char* const* getStringsInternal(E_GL_EXTENSION*);

class CCommonGLDriverBase;

// A GL object of one driver. The driver tells every live object when it goes, so that
// one outliving it lets go of its GL name then and never reaches back into it.
class CGLObjectLink {
public:
    explicit CGLObjectLink(CCommonGLDriverBase* owner);
    virtual ~CGLObjectLink();
    CGLObjectLink(const CGLObjectLink&) = delete;
    CGLObjectLink& operator=(const CGLObjectLink&) = delete;

    // Null once the driver has gone.
    CCommonGLDriverBase* getOwner() const { return Owner; }
    // Deletes the GL object; the driver is still whole.
    virtual void releaseGL() = 0;

private:
    friend class CCommonGLDriverBase;
    CCommonGLDriverBase* Owner;
};

class CCommonGLDriverBase : public IVideoDriver {
public:
    // Capability bits the GL drivers set at start-up.
    enum : u32 { EC_FRAMEBUFFER_OBJECT = 0x800, EC_BLEND_EQUATION = 0x40000 };
    static constexpr u32 PixelFormatRows = 39;
    static constexpr u32 ExtensionWords = 14;

    struct SPixelFormatRow {
        u16 TextureFormat;
        u16 RenderTargetFormat;
        u32 InternalFormat;
        u32 Format;
        u32 Type;
        u32 RenderBufferFormat;
    };

    // Resource bases shared by both drivers (CGLRenderTargetBase.h, CGLResourceBases.h).
    class CBufferBase;
    class CTextureBase;
    class CRenderTargetBase;
    class CFramebufferBase;

    CCommonGLDriverBase(IDevice* device, IShaderManager* shaderManager);
    ~CCommonGLDriverBase() override;

    // The entry points the setters call; exactly one generation is in use.
    void setGLFunctions(const GLES2Functions* gl);
    void setGLFunctions(const GLES1Functions* gl);
    const GLES2Functions* getGLES2Functions() const { return GL2; }
    const GLES1Functions* getGLES1Functions() const { return GL1; }

    // Getters: the cached values, no GL call.
    E_PIXEL_FORMAT getColorFormat() const override { return ColorFormat; }
    const core::CMatrix4<float>& getTransform(E_TRANSFORMATION_STATE state) const override;
    bool getBlendEnable() const override { return BlendEnable; }
    SColor getBlendColor() const override { return BlendColor; }
    E_BLEND_EQUATION getBlendEquation() const override { return BlendEquation; }
    void getBlendFunc(E_BLEND_FACTOR& src, E_BLEND_FACTOR& dst) const override;
    void getColorMask(bool& r, bool& g, bool& b, bool& a) const override;
    SColor getClearColor() const override { return ClearColor; }
    bool getCullFaceEnable() const override { return CullFaceEnable; }
    E_FACE_SIDE getCullFace() const override { return CullFace; }
    E_FACE_WINDING getFrontFace() const override { return FrontFace; }
    bool getDepthTestEnable() const override { return DepthTestEnable; }
    E_COMPARE_FUNC getDepthFunc() const override { return DepthFunc; }
    bool getDepthMask() const override { return DepthMask; }
    float getClearDepth() const override { return ClearDepth; }
    void getDepthRange(float& zNear, float& zFar) const override;
    bool getDitherEnable() const override { return DitherEnable; }
    float getLineWidth() const override { return LineWidth; }
    float getPointSize() const override { return PointSize; }
    E_POLYGON_MODE getPolygonModeFront() const override { return PolygonModeFront; }
    E_POLYGON_MODE getPolygonModeBack() const override { return PolygonModeBack; }
    bool getPolygonOffsetFillEnable() const override { return PolygonOffsetFillEnable; }
    bool getPolygonOffsetLineEnable() const override { return PolygonOffsetLineEnable; }
    bool getPolygonOffsetPointEnable() const override { return PolygonOffsetPointEnable; }
    void getPolygonOffset(float& factor, float& units) const override;
    bool getSampleAlphaToCoverageEnable() const override { return SampleAlphaToCoverageEnable; }
    bool getSampleCoverageEnable() const override { return SampleCoverageEnable; }
    bool getSampleCoverageInvert() const override { return SampleCoverageInvert; }
    float getSampleCoverageValue() const override { return SampleCoverageValue; }
    bool getScissorEnable() const override { return ScissorEnable; }
    core::rect<int> getScissor() const override { return Scissor; }
    bool getStencilTestEnable() const override { return StencilTestEnable; }
    E_COMPARE_FUNC getStencilFunc() const override { return (E_COMPARE_FUNC)StencilFunc[0]; }
    u8 getStencilFuncRef(bool* = nullptr) const override { return StencilFunc[1]; }
    u8 getStencilFuncMask(bool* = nullptr) const override { return StencilFunc[2]; }
    E_STENCIL_OP getStencilOpFail() const override { return (E_STENCIL_OP)StencilOp[0]; }
    E_STENCIL_OP getStencilOpZFail() const override { return (E_STENCIL_OP)StencilOp[1]; }
    E_STENCIL_OP getStencilOpZPass() const override { return (E_STENCIL_OP)StencilOp[2]; }
    u8 getStencilMask(bool* = nullptr) const override { return StencilWriteMask; }
    u8 getClearStencil() const override { return ClearStencil; }

    // Setters: a value equal to the cached one makes no call; a new one flushes
    // the pending batch, then reaches GL once, then is cached.
    void setBlendEnable(bool on) override;
    void setBlendColor(SColor c) override;
    void setBlendEquation(E_BLEND_EQUATION e) override;
    void setBlendFunc(E_BLEND_FACTOR src, E_BLEND_FACTOR dst) override;
    void setColorMask(bool r, bool g, bool b, bool a) override;
    void setClearColor(SColor c) override;
    void setCullFaceEnable(bool on) override;
    void setCullFace(E_FACE_SIDE side) override;
    void setFrontFace(E_FACE_WINDING w) override;
    void setDepthTestEnable(bool on) override;
    void setDepthFunc(E_COMPARE_FUNC f) override;
    void setDepthMask(bool on) override;
    void setClearDepth(float d) override;
    void setDepthRange(float zNear, float zFar) override;
    void setDitherEnable(bool on) override;
    void setLineWidth(float w) override;
    void setPointSize(float s) override;
    void setPolygonModeFront(E_POLYGON_MODE m) override { PolygonModeFront = m; }
    void setPolygonModeBack(E_POLYGON_MODE m) override { PolygonModeBack = m; }
    void setPolygonOffsetFillEnable(bool on) override;
    void setPolygonOffsetLineEnable(bool) override {}
    void setPolygonOffsetPointEnable(bool) override {}
    void setPolygonOffset(float factor, float units) override;
    void setSampleAlphaToCoverageEnable(bool on) override;
    void setSampleCoverageEnable(bool on) override;
    void setSampleCoverageInvert(bool on) override;
    void setSampleCoverageValue(float v) override;
    void setScissorEnable(bool on) override;
    void setScissor(const core::rect<int>& r) override;
    void setStencilTestEnable(bool on) override;
    void setStencilFunc(E_COMPARE_FUNC f) override;
    void setStencilFuncRef(u8 ref) override;
    void setStencilFuncMask(u8 mask) override;
    void setStencilOpFail(E_STENCIL_OP op) override;
    void setStencilOpZFail(E_STENCIL_OP op) override;
    void setStencilOpZPass(E_STENCIL_OP op) override;
    void setStencilMask(u8 mask) override;
    void setClearStencil(u8 s) override;
    void setViewportImpl(const core::rect<int>& viewport) override;

    // Frame-buffer state record; bits 22-31 of the flags word are left as they are.
    void getRenderState(detail::driver::SRenderState& out) const;
    void setRenderState(const detail::driver::SRenderState& state);
    // The fixed-function part of a render pass, against the cache, without flushing.
    void applyRenderState(const detail::renderpass::SRenderState& state);
    // Sends the cache to GL unconditionally (after foreign GL use).
    void restoreRenderState();
    // Forgets the bound textures of units first and above; no GL call.
    bool disableTextures(u32 first);

    // Maps an engine screen rectangle to GL window coordinates.
    bool fixUpScreenArea(const core::rect<int>& r, int& x, int& y, int& w, int& h, bool allowEmpty,
                         bool forceScreen) const;
    void fixUpProjectionMatrix(core::CMatrix4<f32>& m) const;
    // What every concrete GL driver supplies.
    virtual void set2DProjection() = 0;
    E_DRIVER_TYPE getDriverType() const override = 0;
    void beginScene2D() override = 0;
    void endScene2D() override = 0;
    void draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& textureRect, const SColor* colors,
                         const core::rect<int>* clip) override = 0;
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) override = 0;
    void restoreShadowState() override = 0;
    boost::intrusive_ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data,
                                               bool ownData) override = 0;
    boost::intrusive_ptr<IRenderTarget> createRenderTarget(const boost::intrusive_ptr<ITexture>& texture,
                                                           u32 mipLevel) override = 0;
    boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc) override = 0;
    bool swapBuffers(int mask) override = 0;
    void clearBuffers(int mask) override = 0;
    void drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                  CDriverBinding** binding) override = 0;
    void commitCurrentMaterial() override = 0;
    void commitMaterialRenderer(CMaterialRenderer* renderer) override = 0;

    // The live GL objects of this driver.
    void link(CGLObjectLink* object) { Links.insert(object); }
    void unlink(CGLObjectLink* object) { Links.erase(object); }
    // Every live object drops its GL object and forgets the driver.
    void releaseLinks();

    // Fills the pixel-format table from the recorded extensions.
    void initPixelFormatTable(bool es2);
    // Records the extensions of a GL_EXTENSIONS string.
    void initExtensions(const u8* extensionString);
    bool hasExtension(E_GL_EXTENSION e) const
    {
        return (u32)e < EGLE_COUNT && (Extensions[(u32)e >> 5] >> ((u32)e & 31)) & 1u;
    }

    bool getFlipY() const { return FlipY; }
    void setFlipY(bool on) { FlipY = on; }
    u32 getGLVersion() const { return GLVersion; }
    u8 getMaxColorAttachments() const { return MaxColorAttachments; }
    void setMaxColorAttachments(u8 n) { MaxColorAttachments = n; }
    SPixelFormatRow& getPixelFormatRow(u32 i) { return PixelFormats[i < PixelFormatRows ? i : 0]; }
    u32 getBoundBuffer(E_BUFFER_TYPE t) const { return BoundBuffers[t == EBT_INDEX ? 1 : 0]; }
    ITexture* getBoundTexture(E_TEXTURE_TYPE type, u32 unit) const
    {
        return type < ETT_COUNT && unit < 4 ? BoundTextures[type][unit] : nullptr;
    }

    // Shared by both drivers, indexed by the engine enumerations.
    static const u32 CompareFuncMap[8];
    static const u32 StencilOpMapES2[8];
    static const u32 StencilOpMapES1[8];
    static const u32 FaceCullingMap[3];
    static const u32 FaceWindingMap[2];
    static const u32 BlendEquationMap[5];
    static const u32 BlendFactorMap[15];

    // Re-sends the cached scissor when the current target maps it to another GL box.
    void refreshScissor();

protected:
    // A fresh context is taken to hold the zero rectangles the cache starts with.
    struct SGLBox {
        int X = 0, Y = 0, W = 0, H = 0;
        bool operator==(const SGLBox& o) const { return X == o.X && Y == o.Y && W == o.W && H == o.H; }
    };
    struct SQuadVertex {
        f32 U, V;
        SColor Color;
        f32 X, Y, Z;
    };

    // Calls f with whichever table is in use.
    template <class F>
    void gl(F&& f) const
    {
        if (GL2)
            f(*GL2);
        else if (GL1)
            f(*GL1);
    }
    void glEnableCap(u32 cap, bool on) const;
    u32 stencilOpGL(u8 op) const;
    u32 windingGL(E_FACE_WINDING w) const;
    E_ORIENTATION effectiveOrientation() const;
    void sendColor(bool clear, SColor c) const;
    void sendBlendEquation(E_BLEND_EQUATION e) const;
    void sendStencilFunc() const;
    void sendStencilOp() const;
    // GL window box of a screen rectangle under the current mapping (empty allowed).
    SGLBox glBox(const core::rect<int>& r) const;
    void sendScissor();
    // The active unit and the unpack alignment as cached, after foreign GL use.
    void resendTextureUnitState() const;
    // True the first time a texture (or render target) of `from` is made as `to`: the
    // substitution is a note on speed, told once per pair, not once per texture.
    bool firstFormatSubstitution(u32 from, u32 to, bool renderTarget);

    const GLES2Functions* GL2;
    const GLES1Functions* GL1;

    bool Saved2DOption;
    SQuadVertex QuadVertices[4];
    bool BlendEnable, CullFaceEnable, DepthTestEnable, DepthMask, DitherEnable, PolygonOffsetFillEnable,
        PolygonOffsetLineEnable, PolygonOffsetPointEnable, SampleAlphaToCoverageEnable, SampleCoverageEnable,
        SampleCoverageInvert, ScissorEnable, StencilTestEnable;
    E_FACE_SIDE CullFace;
    E_FACE_WINDING FrontFace;
    E_COMPARE_FUNC DepthFunc;
    E_POLYGON_MODE PolygonModeFront, PolygonModeBack;
    bool ColorMask[4];
    u8 StencilFunc[3]; // function, reference, mask
    u8 StencilOp[3];   // fail, depth fail, depth pass
    u8 StencilWriteMask;
    u8 ClearStencil;
    E_BLEND_EQUATION BlendEquation;
    u8 BlendFunc[2];
    SColor BlendColor;
    SColor ClearColor;
    f32 ClearDepth, DepthNear, DepthFar, LineWidth, PointSize, PolygonOffsetFactor, PolygonOffsetUnits,
        SampleCoverageValue;
    core::rect<int> Scissor;
    E_ORIENTATION ScissorOrientation;
    core::rect<int> Viewport;
    E_ORIENTATION ViewportOrientation;
    // The GL boxes last sent: one rectangle maps to another box on another target or margin.
    SGLBox ScissorBox, ViewportBox;
    u32 BoundBuffers[2];
    u32 ActiveTextureUnit;
    u32 UnpackAlignment;
    u32 EnabledVertexArrays;
    E_PIXEL_FORMAT ColorFormat;
    core::CMatrix4<float> Matrices[6];
    ITexture* BoundTextures[ETT_COUNT][4];
    bool FlipY;
    u8 MaxColorAttachments;
    u32 GLVersion;
    f32 MaxAnisotropy;
    SPixelFormatRow PixelFormats[PixelFormatRows];
    u32 Extensions[ExtensionWords];
    bool AlwaysFullCompressedUpload;
    // Set while 2D drawing is on (the 2D drawing code keeps it).
    bool In2DMode;
    std::unordered_set<CGLObjectLink*> Links;
    thread::CMutex SubstitutionsLock;
    std::unordered_set<u32> ReportedSubstitutions;
};

} // namespace video
} // namespace eng
