/*
 * Places one mesh in the scene: registers it for its passes, draws its buffers under the node's
 * world transform, and saves or restores it by name. The mesh is optional, and the methods cope
 * with its absence by drawing nothing or returning defaults. Registration restarts the counter
 * that render raises.
 */
#include "eng/scene/CMeshSceneNode.h"

#include "eng/io/IAttributes.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/IMeshCache.h"
#include "eng/scene/MeshDrawing.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace scene {

CMeshSceneNode::CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, s32 id, const core::vector3d<f32>& position,
                               const core::quaternion& rotation, const core::vector3d<f32>& scale)
    : IMeshSceneNode(id, position, rotation, scale), Mesh(mesh), RenderCount(0)
{
    setAutomaticCulling(CULLING_FRUSTUM_BOX);
}

bool CMeshSceneNode::onRegisterSceneNode()
{
    if (Mesh && SceneManager) {
        RenderCount = 0;
        registerMeshPasses(SceneManager, this, *Mesh);
    }
    // Independent of the mesh, so a flagged node without one is still registered here.
    if (SceneManager && (Flags & NODE_SHADOW_CASTER))
        registerShadowReceiver(SceneManager, this);
    return true;
}

void CMeshSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    // driver is null when there is no SceneManager, so this test also covers the uses of
    // SceneManager below.
    if (!driver || !Mesh)
        return;
    ++RenderCount;
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    drawMeshBuffers(SceneManager, *Mesh, *Mesh, SceneManager->isCompiling(), false);
}

const core::aabbox3d<f32>& CMeshSceneNode::getBoundingBox() const
{
    // Static, because the method returns a reference that has to outlive the call.
    static const core::aabbox3d<f32> defaultBox;
    return Mesh ? Mesh->getBoundingBox() : defaultBox;
}

const boost::intrusive_ptr<video::CMaterial>& CMeshSceneNode::getMaterial(u32 index) const
{
    // The result is returned by reference and so needs a home in the node. The next call
    // overwrites it; copy the pointer to keep a material.
    MaterialHolder = Mesh ? Mesh->getMaterial(index) : nullptr;
    return MaterialHolder;
}

ISceneNode* CMeshSceneNode::clone()
{
    // The copy gets its own clone of the mesh, so the two nodes do not share one.
    CMeshSceneNode* copy = new CMeshSceneNode(Mesh ? Mesh->clone() : nullptr, ID, Position, Rotation, Scale);
    copy->cloneMembers(this);
    return copy;
}

void CMeshSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    out->addString("Mesh", meshNameOf(SceneManager, Mesh.get()));
}

void CMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    // The current mesh stays when there is no mesh to load or the loaded one yields no frame.
    if (boost::intrusive_ptr<IAnimatedMesh> animated = namedMeshToLoad(SceneManager, Mesh.get(), in))
        if (boost::intrusive_ptr<IMesh> frame = animated->getMesh(0, 255, -1, -1))
            setMesh(frame);
    ISceneNode::deserializeAttributes(in, options);
}

} // namespace scene
} // namespace eng
