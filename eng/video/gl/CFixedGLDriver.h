#pragma once
// The OpenGL ES 1.1 pipeline: the committed fixed shader turned into fixed-function
// GL state (lights, material colours, fog, texture combiners, clip planes, point
// sprites) through a shadow record, so that only changes reach GL; per draw the
// matrices go to GL's stacks and each client array is pointed at its stream.
#include "eng/core/ProcessBuffer.h"
#include "eng/core/vector2d.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/gl/CCommonGLDriver.h"

#include <memory>

namespace eng {
namespace video {

class CGlobalMaterialParameterManager;
class CLight;
class CMaterial;
class COpenGLESDriver;

namespace detail {
// The OpenGL ES 1.1 entry points; frame buffer objects come from GL_OES_framebuffer_object.
struct CFixedGLFunctionPointerSet : CSharedGLFunctionPointers<GLES1Functions> {
    static constexpr bool IsES2 = false;
    static const Table& table(const CCommonGLDriverBase& d) { return *d.getGLES1Functions(); }
    static void genFramebuffers(const Table& t, GLsizei n, GLuint* names)
    {
        if (t.GenFramebuffersOES)
            t.GenFramebuffersOES(n, names);
    }
    static void bindFramebuffer(const Table& t, GLuint name)
    {
        if (t.BindFramebufferOES)
            t.BindFramebufferOES(GL_FRAMEBUFFER_OES, name);
    }
    static GLenum checkFramebufferStatus(const Table& t)
    {
        return t.CheckFramebufferStatusOES ? t.CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) : 0;
    }
    static void deleteFramebuffers(const Table& t, GLsizei n, const GLuint* names)
    {
        if (t.DeleteFramebuffersOES)
            t.DeleteFramebuffersOES(n, names);
    }
    static void framebufferTexture2D(const Table& t, GLenum attachment, GLenum target, GLuint name, GLint level)
    {
        if (t.FramebufferTexture2DOES)
            t.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, attachment, target, name, level);
    }
    static void framebufferRenderbuffer(const Table& t, GLenum attachment, GLuint name)
    {
        if (t.FramebufferRenderbufferOES)
            t.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, attachment, GL_RENDERBUFFER_OES, name);
    }
    static void genRenderbuffers(const Table& t, GLsizei n, GLuint* names)
    {
        if (t.GenRenderbuffersOES)
            t.GenRenderbuffersOES(n, names);
    }
    static void bindRenderbuffer(const Table& t, GLuint name)
    {
        if (t.BindRenderbufferOES)
            t.BindRenderbufferOES(GL_RENDERBUFFER_OES, name);
    }
    static void renderbufferStorage(const Table& t, GLenum format, GLsizei w, GLsizei h)
    {
        if (t.RenderbufferStorageOES)
            t.RenderbufferStorageOES(GL_RENDERBUFFER_OES, format, w, h);
    }
    static void deleteRenderbuffers(const Table& t, GLsizei n, const GLuint* names)
    {
        if (t.DeleteRenderbuffersOES)
            t.DeleteRenderbuffersOES(n, names);
    }
    static void generateMipmap(const Table& t, GLenum target)
    {
        if (t.GenerateMipmapOES)
            t.GenerateMipmapOES(target);
        else
            t.TexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
    }
};
} // namespace detail

template <class Driver>
class CFixedGLDriver;

template <>
class CFixedGLDriver<COpenGLESDriver>
    : public CCommonGLDriver<COpenGLESDriver, detail::CFixedGLFunctionPointerSet> {
public:
    using Base = CCommonGLDriver<COpenGLESDriver, detail::CFixedGLFunctionPointerSet>;
    using TexCoordArray = core::SScopedProcessArray<core::vector2d<f32>>;
    using ColorArray = core::SScopedProcessArray<core::vector4d<f32>>;
    static constexpr u32 MaxUnits = 4;
    static constexpr u32 MaxLights = 8;
    static constexpr u32 MaxClipPlanes = 6;
    enum : u32 { EC_POINT_SPRITE = 0x100000 };
    enum : u16 { DIRTY_VIEW = 1, DIRTY_WORLD = 2, DIRTY_PROJECTION = 4 };
    enum : u32 { ARRAY_NORMAL = 1u << 17, ARRAY_COLOR = 1u << 18 };

    struct SLightShadow {
        f32 Position[4] = {0, 0, 0, 0};
        f32 SpotDirection[3] = {0, 0, 0};
        f32 Ambient[4] = {0, 0, 0, 0};
        f32 Diffuse[4] = {0, 0, 0, 0};
        f32 Specular[4] = {0, 0, 0, 0};
        f32 Attenuation[3] = {1, 0, 0};
        f32 SpotExponent = 0;
        f32 SpotCutoff = 180;
    };

    struct SShadowState {
        SShadowState();
        u32 EnabledTextureUnits = 0;
        u32 ClientActiveUnit = 0;
        SFixedGLShaderTexEnv TexEnv[MaxUnits];
        SColor TexEnvColor[MaxUnits];
        u32 TexGen[MaxUnits] = {0, 0, 0, 0};
        SColor MaterialAmbient{51, 51, 51, 255};
        SColor MaterialDiffuse{204, 204, 204, 255};
        SColor MaterialSpecular{0, 0, 0, 255};
        SColor MaterialEmission{0, 0, 0, 255};
        f32 MaterialShininess = 0;
        SLightShadow Lights[MaxLights];
        f32 LightModelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.f};
        bool AlphaTestEnable = false;
        u32 AlphaFunc = ECF_ALWAYS;
        f32 AlphaRef = 0;
        bool ColorMaterialEnable = false;
        bool FogEnable = false;
        u32 FogMode = EFM_NONE;
        u32 FogHint = ERH_DONT_CARE;
        // GL's own initial fog colour and density, so the first change is always sent.
        SColor FogColor{0, 0, 0, 0};
        f32 FogDensity = 1, FogStart = 0, FogEnd = 1;
        bool LightingEnable = false;
        u8 EnabledLights = 0;
        bool LightModelTwoSide = false;
        bool NormalizeEnable = false;
        u32 ShadeModel = ESM_SMOOTH;
        bool ClipPlaneEnable[MaxClipPlanes] = {false, false, false, false, false, false};
        bool PointSpriteEnable = false;
        u8 CoordReplaceMask = 0;
    };

    // One pass of one draw: the generated arrays and the matrix pushes, undone at the end.
    struct SDrawSetup {
        SDrawSetup(CFixedGLDriver* driver, u32 pushed) : Driver(driver), PushedMatrices(pushed) {}
        ~SDrawSetup();
        SDrawSetup(const SDrawSetup&) = delete;
        SDrawSetup& operator=(const SDrawSetup&) = delete;
        CFixedGLDriver* Driver;
        TexCoordArray TexCoords[MaxUnits];
        ColorArray Colors;
        u32 PushedMatrices;
    };

    explicit CFixedGLDriver(IDevice* device);
    ~CFixedGLDriver() override;

    E_DRIVER_TYPE getDriverType() const override { return EDT_FIXED_PIPELINE; }
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& m) override;
    void restoreShadowState() override;
    u32 getMaxUserClipPlanes() const override { return MaxUserClipPlanes; }
    bool swapBuffersImpl(int clear) override;

    // Called by the common driver's start-up.
    // An OpenGL ES 2.0 or later context is not one for the fixed pipeline.
    bool checkVersion(u32 glVersion) { return glVersion < 200; }
    // What the advertised extensions and the window's stencil bits offer this generation.
    u32 pipelineCapabilities(int stencilBits) const;
    void initLights(u8 stencilBits) { init(MaxLights, MaxLights, stencilBits); }
    bool initPipeline();
    bool driverInit(const core::dimension2d<s32>& screenSize);
    // Called by the common driver.
    void commitShader(const IShader* shader);
    // Lighting follows the shader's lights unless the material switches it off.
    void commitValueBindings(const SRenderPass& pass, const CMaterial& material);
    bool drawPass(u8 pass, const CVertexStreams& streams, const u8* attributeMap, const CPrimitiveStream& primitives);
    void endPass() { Setup.reset(); }

    u32 commitCurrentMaterialIndirectParameters(u8 pass, const CVertexStreams* streams, const u8* attributeMap);
    template <class Source>
    void commitCurrentMaterialParametersAux(const CFixedGLShader* shader, const Source* source, const u32* first,
                                            const u32* last);
    void commitLightParameter(u8 light, const CLight* l, E_SHADER_PARAMETER_TYPE type);

    // Per-draw setup.
    u32 commitMatrices(const CFixedGLShader* shader, const CVertexStreams* streams, const u8* attributeMap);
    void setupArrays(const CFixedGLShader* shader, const CVertexStreams* streams, const u8* attributeMap,
                     const CPrimitiveStream& primitives, TexCoordArray* texCoords, ColorArray& colors);
    bool softTexGen(E_TEX_GEN_TYPE type, const CVertexStreams* streams, const u8* attributeMap,
                    const CPrimitiveStream& primitives, TexCoordArray& out);
    bool softColorGen(E_COLOR_GEN type, const CVertexStreams* streams, const u8* attributeMap,
                      const CPrimitiveStream& primitives, ColorArray& out);

    const SShadowState& getShadowState() const { return Shadow; }
    u16 getTransformDirtyBits() const { return TransformDirty; }
    u8 getIdentityTextureMatrixBits() const { return IdentityTextureMatrices; }

private:
    void commitLighting(bool on);
    void commitVertexState(const SFixedGLShaderVertexState& v);
    void commitFragmentState(const SFixedGLShaderFragmentState& f);
    void commitTexEnv(u32 unit, const SFixedGLShaderTexEnv& env);
    void sendTexEnvCombiner(const SFixedGLShaderTexEnv& env, bool force);
    void commitClipPlanes(const SFixedGLShaderFragmentState& f);
    void commitPointSprites(const SFixedGLShaderFragmentState& f);
    void disableDroppedArrays(u32 dropped);
    void commitValue(const CFixedGLShader* shader, const SShaderParameterDef& shaderDef,
                     const SShaderParameterDef& srcDef, const u8* values, bool& textureMode);
    void commitTextureMatrix(u32 unit, const core::CMatrix4<float>* m, bool& textureMode);
    void sendMaterialColor(GLenum name, SColor& shadow, SColor c);
    void sendFog(GLenum name, f32& shadow, f32 v);
    void selectClientUnit(u32 unit);
    // Sends every client array enable as the mask records it.
    void restoreClientArrays();
    void enableArray(u32 bit, u32 wanted, GLenum array);
    void disableArray(u32 bit, u32 wanted, GLenum array);
    // Binds the stream's buffer; the array pointer, or null when the stream is missing.
    bool bindStream(const SVertexStream* s, const u8*& pointer);
    const SVertexStream* streamFor(const CVertexStreams* streams, const u8* attributeMap, u32 attribute) const;
    // The inverse world matrix (the world itself when it is the identity or singular).
    core::CMatrix4<float> inverseWorld() const;
    core::vector3d<f32> colorGenLightDirection(const core::CMatrix4<float>& inverse) const;

    u32 MaxUserClipPlanes;
    u16 TransformDirty;
    u8 IdentityTextureMatrices;
    SShadowState Shadow;
    bool HasPointSprite;
    u32 ColorGen;
    const CLight* ColorGenLight;
    SColor ColorGenConstant;
    SColor ConstantVertexColor;
    // The setup of the pass being drawn; it ends after the pass's primitives.
    std::unique_ptr<SDrawSetup> Setup;
};

} // namespace video
} // namespace eng
