#pragma once
// The mesh of a skin controller: a source mesh whose vertices follow bones found
// under the attached node. Per buffer it picks the first technique that takes
// the material's render technique: bones in a texture, a matrix palette, dual
// quaternions, or software skinning, which takes any.
#include "eng/collada/CColladaHardwareSkinTechniques.h"
#include "eng/collada/CColladaSoftwareSkinTechnique.h"
#include "eng/collada/ISkinnedMesh.h"
#include "eng/collada/SSkinBuffer.h"

#include <memory>
#include <vector>

namespace eng {
namespace collada {

class CColladaDatabase;
class CRootSceneNode;

class CSkinnedMesh : public ISkinnedMesh {
public:
    // Check hasSource(): a skin whose source names neither a geometry nor a controller has none.
    CSkinnedMesh(const CColladaDatabase& db, video::IVideoDriver* driver, SController& controller,
                 CRootSceneNode* root);
    ~CSkinnedMesh() override;

    bool hasSource() const { return Source != nullptr; }

    E_MESH_TYPE getType() const override { return EMT_SKINNED; }
    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    u32 getMeshBufferCount() const override { return u32(Buffers.size()); }
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(u32 i) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 i) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 i) const override;
    void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<f32>& getBoundingBox() const override;

    void attach(scene::ISceneNode* node);
    scene::ISceneNode* getAttachedNode() const { return AttachedNode; }
    void onAnimate(u32 timeMs) override;
    void init(video::IVideoDriver* driver, bool perDraw) override;
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver, u32 buffer) override;
    void releaseProcessBuffer(video::IVideoDriver* driver, u32 buffer) override;

    void updateTechnique(u32 buffer) override;
    void skin(u32 buffer) override;
    bool needOutputBuffer() const override;
    void setIsSkinningEnabled(bool enabled) override;
    // The node's transformation times the bind shape matrix while skinning is off.
    core::CMatrix4<f32> getTransform(const core::CMatrix4<f32>& m) const override;

    // For checks: the technique a buffer uses (null before the first choice) and the shared cache.
    const detail::IColladaSkinTechnique* getTechnique(u32 buffer) const { return Buffers[buffer].Technique; }
    const detail::CColladaHardwareTextureSkinTechnique& getTextureTechnique() const { return *TextureTechnique; }
    const SSkinCache& getCache() const { return Cache; }
    const SSkin& getSkin() const { return *Skin; }

private:
    void instanciateMesh(const CColladaDatabase& db, video::IVideoDriver* driver, CRootSceneNode* root);
    // The driver of the buffer's material renderer.
    static video::IVideoDriver* driverOf(const SSkinBuffer& buffer);
    void chooseTechnique(u32 buffer) const;
    void initTechnique(u32 buffer, video::IVideoDriver* driver);
    // Chooses, then initialises when the render technique changed since.
    void refresh(u32 buffer);
    scene::CMeshBuffer* sourceBuffer(u32 buffer) const;

    SSkin* Skin;
    bool PerDraw = true;
    // The driver given to init, for buffers without a material.
    video::IVideoDriver* Driver = nullptr;
    bool SourceReleasePending = false;
    mutable core::aabbox3d<f32> Box;
    std::unique_ptr<detail::CColladaHardwareTextureSkinTechnique> TextureTechnique;
    std::unique_ptr<detail::CColladaHardwareMatrixSkinTechnique> MatrixTechnique;
    std::unique_ptr<detail::CColladaHardwareQuatSkinTechnique> QuatTechnique;
    std::unique_ptr<detail::CColladaSoftwareSkinTechnique> SoftwareTechnique;
    mutable std::vector<SSkinBuffer> Buffers;
    boost::intrusive_ptr<IMesh> Source;
    scene::ISceneNode* AttachedNode = nullptr;
    mutable SSkinCache Cache;
};

} // namespace collada
} // namespace eng
