#pragma once
// The batch baker of a lit fixed-function shader. Lighting stays with the
// device (the baked normals are in world space); the batch material has one
// technique without and one with colour material, each with its shader variant.
#include "eng/video/BatchBakerCommon.h"

namespace eng {
namespace video {

class CFixedGLShader;

class CFixedGLLightBaker : public detail::baker::CBatchBakerBase {
public:
    explicit CFixedGLLightBaker(const CFixedGLShader* shader);
    ~CFixedGLLightBaker() override;

    void bake(const boost::intrusive_ptr<const CVertexStreams>& sourceStreams, const CPrimitiveStream& sourcePrimitives,
              const CMaterial* sourceMaterial, u8 sourceTechnique, const u8* sourceAttributeMap,
              const boost::intrusive_ptr<CVertexStreams>& targetStreams, CPrimitiveStream& targetPrimitives,
              const CMaterial* batchMaterial, const u8* targetAttributeMap, const IVideoDriver* driver,
              u32 vertexStart, u32 vertexEnd, u32 firstPrimitive, u32 primitiveCount, u32 targetVertex,
              u32 targetTriangle, u32 attributeMask) const override;
    boost::intrusive_ptr<CMaterial> getBatchMaterial(const boost::intrusive_ptr<const CMaterial>& material,
                                                     u8 technique) const override;
    void configureAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& buffer) const override;
    bool isCompatible(const boost::intrusive_ptr<const CMaterial>& material, u8 technique) const override;

    // The baker's shader when its colour-material bit equals the argument, else its variant.
    IShader* getShaderVariant(bool colorMaterial) const;
    void initParameters(const boost::intrusive_ptr<CMaterial>& batch, const boost::intrusive_ptr<const CMaterial>& source,
                        u8 technique) const override;
    bool checkParameters(const CMaterial& batch, const boost::intrusive_ptr<const CMaterial>& source, u8 technique,
                         bool noColorMaterial) const;
    u8 getBatchTechnique() const { return BatchTechnique; }

private:
    const CFixedGLShader* Shader;
    mutable boost::intrusive_ptr<IShader> ShaderVariant;
    mutable u8 BatchTechnique;
};

} // namespace video
} // namespace eng
