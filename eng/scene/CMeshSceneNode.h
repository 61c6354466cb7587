/*
 * Declares a scene node with a replaceable mesh and its implementation for a single static mesh.
 * The mesh is held by shared reference and may be null, so size, count and material queries depend
 * on whether one is set.
 */
#pragma once
#include "eng/scene/IMesh.h"
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace scene {

class IMeshSceneNode : public ISceneNode {
public:
    using ISceneNode::ISceneNode;
    virtual void setMesh(const boost::intrusive_ptr<IMesh>& mesh) = 0;
    virtual const boost::intrusive_ptr<IMesh>& getMesh() const = 0;
    void setNodeHierarchyAsShadowCaster(bool caster) override
    {
        // Sets the flag on this node itself, which CMeshSceneNode tests when it registers, before
        // the base class takes over.
        setFlag(NODE_SHADOW_CASTER, caster);
        ISceneNode::setNodeHierarchyAsShadowCaster(caster);
    }
};

// One static mesh in the scene, drawn buffer by buffer in the solid and transparent passes.
class CMeshSceneNode : public IMeshSceneNode {
public:
    CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, s32 id = -1,
                   const core::vector3d<f32>& position = core::vector3d<f32>(0, 0, 0),
                   const core::quaternion& rotation = core::quaternion(),
                   const core::vector3d<f32>& scale = core::vector3d<f32>(1, 1, 1));

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
    // The mesh's box; the default box without a mesh.
    const core::aabbox3d<f32>& getBoundingBox() const override;
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;
    // One material slot per mesh buffer, so valid indices for getMaterial run from 0 to this count
    // minus 1.
    u32 getMaterialCount() const override { return Mesh ? Mesh->getMeshBufferCount() : 0; }
    u32 getType() const override { return ESNT_MESH; }
    ISceneNode* clone() override;
    // Null is allowed and leaves the node empty. Passes are chosen at registration, so those of a
    // new mesh apply from the next one.
    void setMesh(const boost::intrusive_ptr<IMesh>& mesh) override { Mesh = mesh; }
    const boost::intrusive_ptr<IMesh>& getMesh() const override { return Mesh; }
    u32 getRenderCount() const { return RenderCount; }

private:
    boost::intrusive_ptr<IMesh> Mesh;
    // Number of render calls that got as far as drawing since the node last registered with a
    // mesh.
    u32 RenderCount;
    // Mutable because the const getMaterial stores its result here in order to return a reference.
    mutable boost::intrusive_ptr<video::CMaterial> MaterialHolder;
};

} // namespace scene
} // namespace eng
