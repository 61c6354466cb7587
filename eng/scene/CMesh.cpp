/*
 * Implements a static mesh, which lists buffers, and an animated mesh, which lists whole meshes as
 * frames. Bounding boxes are cached, so they go stale until recalculated: first each static mesh
 * from its vertices, then the animated mesh from its frames' boxes. Queries about buffers and
 * materials on an animated mesh are answered by its first frame.
 */
#include "eng/scene/CMesh.h"

namespace eng {
namespace scene {

boost::intrusive_ptr<IMesh> CMesh::clone() const
{
    CMesh* copy = new CMesh();
    copy->Buffers = Buffers;
    copy->BoundingBox = BoundingBox;
    // False adopts the reference the new object starts with; adding another would leak it.
    return boost::intrusive_ptr<IMesh>(copy, false);
}

void CMesh::recalculateBoundingBox()
{
    if (Buffers.empty()) {
        BoundingBox = core::aabbox3d<f32>(0, 0, 0, 0, 0, 0);
        return;
    }
    for (std::size_t i = 0; i < Buffers.size(); ++i) {
        const CMeshBuffer& b = *Buffers[i].Buffer;
        core::aabbox3d<f32> box;
        const u32 first = b.PrimitiveStream.VertexStart;
        const u32 end = b.PrimitiveStream.VertexEnd;
        // VertexEnd is exclusive, so equal bounds mean no vertices. A part rejected by the
        // CMeshBuffer constructor has both at 0 and is not scanned.
        if (b.VertexStreams && end > first)
            b.VertexStreams->computeBoundingBox(first, end, box);
        // The first box replaces the old one, since merging into it could never shrink the result.
        if (i == 0)
            BoundingBox = box;
        else
            BoundingBox.addInternalBox(box);
    }
}

SAnimatedMesh::SAnimatedMesh(const boost::intrusive_ptr<IMesh>& mesh, E_ANIMATED_MESH_TYPE type) : Type(type)
{
    addMesh(mesh);
    recalculateBoundingBox();
}

// The frames themselves are shared, so setMaterial on the copy also changes the original's first
// frame. The null mesh passed to the constructor is dropped by addMesh.
boost::intrusive_ptr<IMesh> SAnimatedMesh::clone() const
{
    SAnimatedMesh* copy = new SAnimatedMesh(nullptr, Type);
    copy->Meshes = Meshes;
    copy->BoundingBox = BoundingBox;
    return boost::intrusive_ptr<IMesh>(copy, false);
}

void SAnimatedMesh::addMesh(const boost::intrusive_ptr<IMesh>& mesh)
{
    if (mesh)
        Meshes.push_back(mesh);
}

void SAnimatedMesh::recalculateBoundingBox()
{
    BoundingBox = core::aabbox3d<f32>(0, 0, 0, 0, 0, 0);
    for (std::size_t i = 0; i < Meshes.size(); ++i)
        if (i == 0)
            BoundingBox = Meshes[0]->getBoundingBox();
        else
            BoundingBox.addInternalBox(Meshes[i]->getBoundingBox());
}

boost::intrusive_ptr<IMesh> SAnimatedMesh::getMesh(s32 frame, s32, s32, s32)
{
    return frame >= 0 && (u32)frame < Meshes.size() ? Meshes[(u32)frame] : nullptr;
}

u32 SAnimatedMesh::getMeshBufferCount() const { return Meshes.empty() ? 0 : Meshes[0]->getMeshBufferCount(); }

boost::intrusive_ptr<CMeshBuffer> SAnimatedMesh::getMeshBuffer(u32 i) const
{
    return Meshes.empty() ? nullptr : Meshes[0]->getMeshBuffer(i);
}

boost::intrusive_ptr<video::CMaterial> SAnimatedMesh::getMaterial(u32 i) const
{
    return Meshes.empty() ? nullptr : Meshes[0]->getMaterial(i);
}

boost::intrusive_ptr<video::CMaterialVertexAttributeMap> SAnimatedMesh::getMaterialVertexAttributeMap(u32 i) const
{
    return Meshes.empty() ? nullptr : Meshes[0]->getMaterialVertexAttributeMap(i);
}

// Only the first frame is changed; later frames keep their own materials.
void SAnimatedMesh::setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                                const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (!Meshes.empty())
        Meshes[0]->setMaterial(i, material, map);
}

} // namespace scene
} // namespace eng
