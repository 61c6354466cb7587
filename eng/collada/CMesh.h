#pragma once
// The static mesh of one geometry record: a buffer per part, each with its own
// material and vertex-attribute map. With sharing on, the buffers made for a
// record are kept in it and reused by every later mesh of that record.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/IMesh.h"

#include <vector>

namespace eng {
namespace collada {

class CMesh : public IMesh {
public:
    struct SBuffer {
        boost::intrusive_ptr<scene::CMeshBuffer> Buffer;
        boost::intrusive_ptr<video::CMaterial> Material;
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap> Map;
    };

    CMesh(const CColladaDatabase& database, video::IVideoDriver* driver, SGeometry& geometry,
          const SBufferConfig& vertexConfig, const SBufferConfig& indexConfig, bool share);
    // The same buffers, materials and maps, shared.
    CMesh(const CMesh& other);

    E_MESH_TYPE getType() const override { return EMT_STATIC; }
    boost::intrusive_ptr<scene::IMesh> clone() const override;
    u32 getMeshBufferCount() const override { return u32(Buffers.size()); }
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(u32 i) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 i) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 i) const override;
    void setMaterial(u32 i, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    void setBoundingBox(const core::aabbox3d<f32>& box) override { Box = box; }

    // A null buffer is ignored.
    void addMeshBuffer(const boost::intrusive_ptr<scene::CMeshBuffer>& buffer,
                       const boost::intrusive_ptr<video::CMaterial>& material,
                       const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map);

private:
    CColladaDatabase Database;
    std::vector<SBuffer> Buffers;
    core::aabbox3d<f32> Box;
};

} // namespace collada
} // namespace eng
