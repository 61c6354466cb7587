#pragma once
// The static mesh of one geometry record: a buffer per part, each with its own
// material and vertex-attribute map. With sharing on, the buffers made for a
// record are kept in it and reused by every later mesh of that record.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/IMesh.h"
#include "eng/scene/SMeshBufferList.h"

#include <vector>

namespace eng {
namespace collada {

class CMesh : public IMesh {
public:
    CMesh(const CColladaDatabase& database, video::IVideoDriver* driver, SGeometry& geometry,
          const SBufferConfig& vertexConfig, const SBufferConfig& indexConfig, bool share);
    // The same buffers, materials and maps, shared.
    CMesh(const CMesh& other);

    E_MESH_TYPE getType() const override { return EMT_STATIC; }
    boost::intrusive_ptr<scene::IMesh> clone() const override;
    u32 getMeshBufferCount() const override { return Buffers.size(); }
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(u32 i) const override { return Buffers.buffer(i); }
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
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    void setBoundingBox(const core::aabbox3d<f32>& box) override { Box = box; }

    // A null buffer is ignored.
    void addMeshBuffer(const boost::intrusive_ptr<scene::CMeshBuffer>& buffer,
                       const boost::intrusive_ptr<video::CMaterial>& material,
                       const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
    {
        Buffers.add(buffer, material, map);
    }
    void removeAllMeshBuffers() { Buffers.clear(); }

private:
    CColladaDatabase Database;
    scene::SMeshBufferList Buffers;
    core::aabbox3d<f32> Box;
};

// A deep copy whose buffers carry the attributes of keepMask that every buffer so far had
// (or that extraMask adds), interleaved in one vertex buffer each; null for a null mesh.
boost::intrusive_ptr<CMesh> createMeshCopy(const boost::intrusive_ptr<CMesh>& mesh, video::IVideoDriver* driver,
                                           u32 keepMask, u32 extraMask);
// A copy with tangents and binormals (and normals when asked) from positions and the first
// texture coordinates; per triangle, or smoothed (optionally weighted by corner angle).
boost::intrusive_ptr<CMesh> createMeshWithTangents(const boost::intrusive_ptr<CMesh>& mesh,
                                                   video::IVideoDriver* driver, bool recalculateNormals, bool smooth,
                                                   bool angleWeighted);

} // namespace collada
} // namespace eng
