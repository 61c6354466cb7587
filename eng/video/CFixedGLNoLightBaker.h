#pragma once
// The batch baker of an unlit fixed-function shader. Texture matrices and the
// diffuse colour are baked into the vertices, so materials that differ only in
// those share a batch whose material holds identity matrices and white.
#include "eng/video/BatchBakerCommon.h"

namespace eng {
namespace video {

class CFixedGLShader;

class CFixedGLNoLightBaker : public detail::baker::CBatchBakerBase {
public:
    explicit CFixedGLNoLightBaker(const CFixedGLShader* shader);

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

    void initParameters(const boost::intrusive_ptr<CMaterial>& batch, const boost::intrusive_ptr<const CMaterial>& source,
                        u8 technique) const override;
    bool checkParameters(const CMaterial& batch, const boost::intrusive_ptr<const CMaterial>& source,
                         u8 technique) const;

private:
    const CFixedGLShader* Shader;
};

} // namespace video
} // namespace eng
