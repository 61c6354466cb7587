/*
 * Presents one ready-made mesh buffer, shared with whoever passed it in, through the engine's
 * static mesh interface. Material getters answer null whatever was set before.
 */
#pragma once
// A database mesh of one buffer for tests: materials are not kept.
#include "eng/collada/IMesh.h"

#include <utility>

namespace testkit {

class OneBufferMesh : public eng::collada::IMesh {
public:
    explicit OneBufferMesh(boost::intrusive_ptr<eng::scene::CMeshBuffer> buffer) : Buffer(std::move(buffer)) {}
    eng::collada::E_MESH_TYPE getType() const override { return eng::collada::EMT_STATIC; }
    // No copy is made: a caller that clones this mesh gets null and must cope with it.
    boost::intrusive_ptr<eng::scene::IMesh> clone() const override { return nullptr; }
    eng::u32 getMeshBufferCount() const override { return 1; }
    boost::intrusive_ptr<eng::scene::CMeshBuffer> getMeshBuffer(eng::u32 i) const override
    {
        // The count stays 1 even if the mesh was built from a null buffer, so index 0 can also
        // give null.
        return i == 0 ? Buffer : nullptr;
    }
    boost::intrusive_ptr<eng::video::CMaterial> getMaterial(eng::u32) const override { return nullptr; }
    boost::intrusive_ptr<eng::video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(eng::u32) const override
    {
        return nullptr;
    }
    void setMaterial(eng::u32, const boost::intrusive_ptr<eng::video::CMaterial>&,
                     const boost::intrusive_ptr<eng::video::CMaterialVertexAttributeMap>&) override
    {
    }
    // The box is not worked out from the buffer's vertices; it keeps its default until
    // setBoundingBox is called.
    const eng::core::aabbox3d<eng::f32>& getBoundingBox() const override { return Box; }
    void setBoundingBox(const eng::core::aabbox3d<eng::f32>& box) override { Box = box; }

    boost::intrusive_ptr<eng::scene::CMeshBuffer> Buffer;
    eng::core::aabbox3d<eng::f32> Box;
};

} // namespace testkit
