#pragma once
// Places one database mesh in the scene: every buffer registers on its own, in
// the solid or the transparent pass by its material, and draws on its own.
#include "eng/collada/IMesh.h"
#include "eng/collada/SCollada.h"
#include "eng/scene/CMeshSceneNode.h"

namespace eng {
namespace collada {

class CMeshSceneNode : public scene::IMeshSceneNode {
public:
    // "daem", first character in the lowest byte.
    static const u32 Type = 0x6D656164;

    CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* record = nullptr, s32 id = -1,
                   const core::vector3d<f32>& position = core::vector3d<f32>(0, 0, 0),
                   const core::quaternion& rotation = core::quaternion(),
                   const core::vector3d<f32>& scale = core::vector3d<f32>(1, 1, 1));

    bool onRegisterSceneNode() override;
    void onAnimate(u32 timeMs) override;
    // The render data is the buffer index plus one.
    void render(void* renderData) override;
    s32 getRenderVertexCount(void* renderData) const override;
    const core::aabbox3d<f32>& getBoundingBox() const override;
    // The record's id, else the mesh's name.
    const char* getUID() const override;
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;
    u32 getMaterialCount() const override { return Mesh ? Mesh->getMeshBufferCount() : 0; }
    u32 getType() const override { return Type; }
    // The node keeps its mesh.
    void setMesh(const boost::intrusive_ptr<scene::IMesh>&) override {}
    const boost::intrusive_ptr<scene::IMesh>& getMesh() const override { return MeshHolder; }

    void setRecord(SNode* record) { Record = record; }
    SNode* getRecord() const { return Record; }

private:
    void registerBuffer(u32 index, const boost::intrusive_ptr<video::CMaterial>& material);

    SNode* Record;
    boost::intrusive_ptr<scene::IMesh> MeshHolder;
    IMesh* Mesh;
    mutable boost::intrusive_ptr<video::CMaterial> MaterialHolder;
};

} // namespace collada
} // namespace eng
