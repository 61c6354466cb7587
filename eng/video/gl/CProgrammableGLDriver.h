#pragma once
// The OpenGL ES 2.0 pipeline: vertex streams bound to program attributes, material
// and global parameters copied into uniforms, and the automatic parameters derived
// from the transformations, the viewport and the time.
#include "eng/video/gl/CCommonGLDriver.h"
#include "eng/video/gl/CGLSLShader.h"

namespace eng {
namespace video {

class CGlobalMaterialParameterManager;
class CLight;
class CMaterial;

template <class ShaderHandler>
class CProgrammableGLDriver;

template <>
class CProgrammableGLDriver<CGLSLShaderHandler>
    : public CCommonGLDriver<CProgrammableGLDriver<CGLSLShaderHandler>, detail::CProgrammableGLFunctionPointerSet> {
public:
    using Base = CCommonGLDriver<CProgrammableGLDriver<CGLSLShaderHandler>, detail::CProgrammableGLFunctionPointerSet>;
    static constexpr u32 DerivedMatrixCount = 19;
    static constexpr u32 ViewDirtyMask = 0xEF7B;
    static constexpr u32 WorldDirtyMask = 0xDCE7;
    static constexpr u32 ProjectionDirtyMask = 0x78A52;

    explicit CProgrammableGLDriver(IDevice* device);
    ~CProgrammableGLDriver() override;

    E_DRIVER_TYPE getDriverType() const override { return EDT_PROGRAMMABLE_PIPELINE; }
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& m) override;
    void restoreShadowState() override;
    u32 getMaxUserClipPlanes() const override { return 6; }
    void onMaterialDestroyed(CMaterial* material) override;
    void onShaderDestroyed(IShader* shader) override;
    bool swapBuffersImpl(int flags) override;

    void setupArrays(const CGLSLShader* shader, const CVertexStreams* streams, const u8* attributeMap);
    // Copies the sources' values of bindings [first, end) into the shader's uniforms.
    void commitCurrentMaterialParametersAux(const CGLSLShader* shader, const SRenderPass& pass,
                                            const CMaterial& material, u32 first, u32 end);
    void commitCurrentMaterialParametersAux(const CGLSLShader* shader, const SRenderPass& pass,
                                            const CGlobalMaterialParameterManager& globals, u32 first, u32 end);
    void commitCurrentMaterialAutomaticParameters(const CGLSLShader* shader, const CVertexStreams* streams,
                                                  const u8* attributeMap);
    void commitLightParameter(const CGLSLShader* shader, const CLight* light, const SShaderParameterDef& def);

    // Called by the common driver's start-up.
    bool checkVersion(u32 glVersion) { return ShaderHandler.doVersionCheck(glVersion, getGLES2Functions()); }
    static u32 pipelineCapabilities(int) { return 0x4 | 0x8 | 0x100 | 0x800 | 0x40000 | 0x80000 | 0x200000; }
    void initLights(u8 stencilBits) { init(8, 8, stencilBits); }
    bool initPipeline();
    // Called by the common driver.
    void commitShader(IShader* shader);
    void commitValueBindings(const SRenderPass& pass, const CMaterial& material);
    // Per pass: texture and global bindings, automatic parameters, arrays; false when there is no program.
    bool drawPass(u8 pass, const CVertexStreams& streams, const u8* attributeMap, const CPrimitiveStream& primitives);
    // Nothing of a pass outlives its draw here.
    void endPass() {}

    const CGLSLShaderHandler& getShaderHandler() const { return ShaderHandler; }
    CGLSLShaderHandler& getShaderHandler() { return ShaderHandler; }
    u32 getMaxVertexAttributes() const { return MaxVertexAttributes; }
    void setMaxVertexAttributes(u32 n) { MaxVertexAttributes = n; }
    u32 getDirtyMask() const { return DirtyMask; }
    // Derived matrix k (parameter type 42 + k), recomputed when dirty.
    const core::CMatrix4<float>& getDerivedMatrix(u32 k);

private:
    template <class Source>
    void commitBindings(const CGLSLShader* shader, const SRenderPass& pass, const Source& source, u32 first, u32 end);
    // Uploads one value of the source's value block to the uniform of the shader definition.
    void commitValue(const CGLSLShader* shader, const SShaderParameterDef& shaderDef, const SShaderParameterDef& srcDef,
                     const u8* values, u32& unit);
    void commitSamplers(const SShaderParameterDef& shaderDef, const SShaderParameterDef& srcDef, const u8* values,
                        u32& unit);
    void commitAutomatic(const SShaderParameterDef& def);
    void uploadVector(const SShaderParameterDef& def, const float v[4]);
    void recompute(u32 k);

    CGLSLShaderHandler ShaderHandler;
    u32 MaxVertexAttributes;
    core::CMatrix4<float> View;
    core::CMatrix4<float> World;
    core::CMatrix4<float> Projection;
    core::CMatrix4<float> Derived[DerivedMatrixCount];
    u32 DirtyMask;
    // The texture unit the next sampler of the pass being committed takes.
    u32 NextSamplerUnit;
};

using CProgrammableGLDriverES2 = CProgrammableGLDriver<CGLSLShaderHandler>;

} // namespace video
} // namespace eng
