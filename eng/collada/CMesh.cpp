/*
 * Builds a static mesh from a geometry record, one buffer per part, and makes cheap copies that
 * share those buffers.
 */
#include "eng/collada/CMesh.h"

namespace eng {
namespace collada {

CMesh::CMesh(const CColladaDatabase& database, video::IVideoDriver* driver, SGeometry& geometry,
             const SBufferConfig& vertexConfig, const SBufferConfig& indexConfig, bool share)
    : Database(database)
{
    Name = geometry.Id;
    // A geometry without a mesh record makes a mesh without buffers.
    if (!geometry.Mesh)
        return;
    SMesh& mesh = *geometry.Mesh;
    Buffers.reserve(mesh.Parts.size());
    for (u32 i = 0; i < mesh.Parts.size(); ++i) {
        // The slot lives in the record, so a buffer put there outlasts this mesh. The cast below
        // relies on the slot holding only a scene::CMeshBuffer.
        boost::intrusive_ptr<IReferenceCounted>& slot = mesh.Parts[i].SharedBuffer;
        boost::intrusive_ptr<scene::CMeshBuffer> buffer;
        if (share && slot)
            buffer = static_cast<scene::CMeshBuffer*>(slot.get());
        else
            buffer.reset(new scene::CMeshBuffer(driver, mesh, i, vertexConfig, indexConfig), false);
        // Without sharing the slot is neither read nor filled, so the mesh gets buffers of its
        // own.
        if (share && !slot)
            slot = buffer;
        addMeshBuffer(buffer, nullptr, nullptr);
    }
    const f32* b = mesh.BoundingBox;
    Box = core::aabbox3d<f32>(b[0], b[1], b[2], b[3], b[4], b[5]);
}

CMesh::CMesh(const CMesh& other) : IMesh(), Database(other.Database), Buffers(other.Buffers), Box(other.Box)
{
    Name = other.Name;
}

boost::intrusive_ptr<scene::IMesh> CMesh::clone() const
{
    // False takes over the reference the new object starts with; adding another would leak the
    // copy.
    return boost::intrusive_ptr<scene::IMesh>(new CMesh(*this), false);
}

} // namespace collada
} // namespace eng
