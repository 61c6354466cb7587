#pragma once
// A skinned character built from interchangeable parts: one module (a skin
// controller) or none per category. Modules skinned on the CPU whose materials
// are equal share one merged output buffer, so they cost one draw; modules
// skinned by a shader keep their own buffers.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/ISkinnedMesh.h"
#include "eng/collada/SCollada.h"

#include <vector>

namespace eng {
namespace collada {

class CRootSceneNode;

class CModularSkinnedMesh : public ISkinnedMesh {
public:
    struct SModule {
        int Index = -1;
        boost::intrusive_ptr<ISkinnedMesh> Mesh;
    };
    struct SModularBuffer {
        boost::intrusive_ptr<scene::CMeshBuffer> OutputBuffer;
        boost::intrusive_ptr<video::CMaterial> Material;
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
        std::vector<u32> Slots;
        boost::intrusive_ptr<video::IBuffer> VertexBuffer;
        bool Merged = false;
        // Vertices the merged modules bring; 16-bit indices reach 65,536 at most.
        u32 VertexCount = 0;
    };

    // allocation 0: buffers are resized to exactly what they need; else they only grow.
    CModularSkinnedMesh(const CColladaDatabase& db, SInstanceModularSkin* record, CRootSceneNode* root,
                        int allocation, bool processBuffers, video::IVideoDriver* driver);
    ~CModularSkinnedMesh() override;

    void setModuleCount(u32 count, bool update);
    void setCategoryModule(int category, int module, bool update);
    void updateBuffer(bool processBuffers);

    int getModuleId(const char* name) const;
    u32 getCategoryCount() const { return u32(Record->Categories.size()); }
    const char* getCategoryName(u32 c) const;
    // 0 for a category out of range.
    u32 getCategoryModuleCount(u32 c) const;
    const char* getModuleName(u32 c, u32 m) const;
    // -1 for an empty slot or one out of range.
    int getCurrentModuleId(u32 c) const;
    u32 getModuleSlotCount() const { return u32(Modules.size()); }
    const SModularBuffer& getModularBuffer(u32 i) const { return Buffers[i]; }

    E_MESH_TYPE getType() const override { return EMT_MODULAR_SKINNED; }
    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    u32 getMeshBufferCount() const override { return u32(Buffers.size()); }
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(u32 i) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 i) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 i) const override;
    void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<f32>& getBoundingBox() const override;
    void onAnimate(u32 timeMs) override;
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver, u32 buffer) override;

    bool needOutputBuffer() const override { return NeedsOutputBuffer; }
    void updateTechnique(u32 buffer) override;
    void skin(u32 buffer) override;
    void setIsSkinningEnabled(bool enabled) override;

private:
    void group();
    bool buildMerged(SModularBuffer& b, bool processBuffers);
    void fillMerged(SModularBuffer& b);
    void skinMerged(SModularBuffer& b);
    void computeBoundingBox() const;

    CColladaDatabase Database;
    SInstanceModularSkin* Record;
    CRootSceneNode* Root;
    video::IVideoDriver* Driver;
    std::vector<SModule> Modules;
    std::vector<SModularBuffer> Buffers;
    u32 Reallocation;
    mutable core::aabbox3d<f32> Box;
    bool NeedsOutputBuffer = false;
    mutable bool BoxDirty = true;
};

// Vertices of the streams of a mesh's buffer 0; 0 without them.
u32 getVertexCount(const IMesh& mesh);

} // namespace collada
} // namespace eng
