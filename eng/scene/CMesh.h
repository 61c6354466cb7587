#pragma once
#include "eng/core/SAllocator.h"
#include "eng/scene/IMesh.h"
#include "eng/scene/SMeshBufferList.h"

#include <vector>

namespace eng {
namespace scene {

// The plain static mesh: an ordered list of buffers with materials, and a box.
class CMesh : public IMesh {
public:
    CMesh() {}

    boost::intrusive_ptr<IMesh> clone() const override;
    u32 getMeshBufferCount() const override { return Buffers.size(); }
    boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(u32 i) const override { return Buffers.buffer(i); }
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 i) const override { return Buffers.material(i); }
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 i) const override
    {
        return Buffers.map(i);
    }
    void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override
    {
        Buffers.setMaterial(i, material, map);
    }
    const core::aabbox3d<f32>& getBoundingBox() const override { return BoundingBox; }
    void setBoundingBox(const core::aabbox3d<f32>& box) override { BoundingBox = box; }

    // A null buffer is ignored; the box is left for recalculateBoundingBox.
    void addMeshBuffer(const boost::intrusive_ptr<CMeshBuffer>& buffer,
                       const boost::intrusive_ptr<video::CMaterial>& material,
                       const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
    {
        Buffers.add(buffer, material, map);
    }
    // The box of every buffer's used vertex range; the zero box without buffers.
    void recalculateBoundingBox();

private:
    TMeshBufferList<core::SAllocator<SMeshBufferEntry>> Buffers;
    core::aabbox3d<f32> BoundingBox;
};

// An animated mesh of one or more frames; the cache's procedural meshes have one.
class SAnimatedMesh : public IAnimatedMesh {
public:
    explicit SAnimatedMesh(const boost::intrusive_ptr<IMesh>& mesh = boost::intrusive_ptr<IMesh>(),
                           E_ANIMATED_MESH_TYPE type = EAMT_UNKNOWN);

    boost::intrusive_ptr<IMesh> clone() const override;
    u32 getMeshBufferCount() const override;
    boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(u32 i) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 i) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 i) const override;
    void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return BoundingBox; }
    void setBoundingBox(const core::aabbox3d<f32>& box) override { BoundingBox = box; }
    u32 getFrameCount() const override { return (u32)Meshes.size(); }
    // Null for a frame the mesh does not have.
    boost::intrusive_ptr<IMesh> getMesh(s32 frame, s32 detail = 255, s32 start = -1, s32 end = -1) override;
    E_ANIMATED_MESH_TYPE getMeshType() const override { return Type; }

    void addMesh(const boost::intrusive_ptr<IMesh>& mesh);
    void recalculateBoundingBox();

private:
    core::aabbox3d<f32> BoundingBox;
    std::vector<boost::intrusive_ptr<IMesh>, core::SAllocator<boost::intrusive_ptr<IMesh>>> Meshes;
    E_ANIMATED_MESH_TYPE Type;
};

} // namespace scene
} // namespace eng
