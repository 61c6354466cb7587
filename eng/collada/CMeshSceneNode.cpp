/*
 * Queues each buffer of a mesh for drawing and later draws them one at a time. onRegisterSceneNode
 * asks the mesh to prepare each buffer and registers those that can be drawn, with the buffer
 * index packed into the render data pointer. render unpacks the index, prepares the buffer again
 * unless its process buffer is still held from registration, draws it and releases what it took
 * itself.
 */
#include "eng/collada/CMeshSceneNode.h"

#include "eng/scene/CSceneManager.h"
#include "eng/scene/SceneMaterial.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace collada {

namespace {
// One is added so that buffer 0 does not become a null pointer, which render takes as a request to
// set the transform only. Buffer 0 travels as 1, buffer 4 as 5.
void* renderDataOf(u32 index) { return reinterpret_cast<void*>(uintptr_t(index) + 1); }
}

CMeshSceneNode::CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* record, s32 id,
                               const core::vector3d<f32>& position, const core::quaternion& rotation,
                               const core::vector3d<f32>& scale)
    : IMeshSceneNode(id, position, rotation, scale), Record(record), MeshHolder(mesh), Mesh(mesh.get())
{
    setAutomaticCulling(scene::CULLING_FRUSTUM_BOX);
}

bool CMeshSceneNode::onRegisterSceneNode()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    // True is returned even when there is nothing to register.
    if (!Mesh || !driver)
        return true;
    for (u32 i = 0; i < Mesh->getMeshBufferCount(); ++i) {
        if (!Mesh->getMeshBuffer(i))
            continue;
        const boost::intrusive_ptr<video::CMaterial> material = Mesh->getMaterial(i);
        const u32 prepared = Mesh->onPrepareBufferForRendering(EPBS_REGISTER, driver, i);
        // CModularSkinnedMesh, for one, returns 16 when a buffer can be drawn without a process
        // buffer. The result is compared as a whole, so 5 is not registered although it contains
        // bit 4.
        if (prepared == 4 || prepared == 16)
            registerBuffer(i, material);
        else if (prepared == 5)
            Mesh->getBoundingBox();
    }
    return true;
}

void CMeshSceneNode::registerBuffer(u32 index, const boost::intrusive_ptr<video::CMaterial>& material)
{
    const scene::E_SCENE_NODE_RENDER_PASS pass =
        scene::isTransparent(material.get()) ? scene::RENDER_PASS_TRANSPARENT : scene::RENDER_PASS_SOLID;
    SceneManager->registerNodeForRendering(this, material, renderDataOf(index), pass, nullptr, 0x7FFFFFFF);
    // A node with this flag is queued a second time with the same render data, so render must cope
    // with repeated calls for one buffer.
    if (Flags & NODE_SHADOW_CASTER)
        SceneManager->registerNodeForRendering(this, material, renderDataOf(index),
                                               scene::RENDER_PASS_SHADOW_RECEIVER, nullptr, 0x7FFFFFFF);
}

void CMeshSceneNode::onAnimate(u32 timeMs)
{
    // A hidden node skips its mesh as well, so no animation work is done for it.
    if (!isVisible())
        return;
    IMeshSceneNode::onAnimate(timeMs);
    if (Mesh)
        Mesh->onAnimate(timeMs);
}

void CMeshSceneNode::render(void* renderData)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || !Mesh)
        return;
    // Done before the null check, because a call without render data still has to set the
    // transform.
    Mesh->setTransform(driver, AbsoluteTransformation);
    if (!renderData)
        return;
    const u32 index = u32(reinterpret_cast<uintptr_t>(renderData) - 1);
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = Mesh->getMeshBuffer(index);
    if (!buffer)
        return;
    // The mask has 32 bits, so the index wraps: buffer 3 tests bit 3 and buffer 33 tests bit 1. A
    // held buffer was filled at registration and is neither prepared nor released here.
    const bool held = (Mesh->getHeldProcessBufferMask() >> (index % 32)) & 1;
    // Only bit 4 means that this call obtained a process buffer, so only then is there one to give
    // back after the draw.
    const bool release = !held && (Mesh->onPrepareBufferForRendering(EPBS_RENDER, driver, index) & 4);
    const boost::intrusive_ptr<video::CMaterial> material = Mesh->getMaterial(index);
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> maps = Mesh->getMaterialVertexAttributeMap(index);
    const u8 technique = scene::techniqueOf(material.get());
    // The attribute map is looked up for the same technique the material is drawn with; without a
    // material or maps the driver gets null.
    driver->setMaterial(material, technique, maps && material ? maps->get(technique) : nullptr);
    driver->drawMeshBuffer(buffer);
    if (release)
        Mesh->releaseProcessBuffer(driver, index);
}

s32 CMeshSceneNode::getRenderVertexCount(void* renderData) const
{
    // Null render data names no buffer, so it counts zero vertices.
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer =
        Mesh && renderData ? Mesh->getMeshBuffer(u32(reinterpret_cast<uintptr_t>(renderData) - 1)) : nullptr;
    return buffer && buffer->VertexStreams ? s32(buffer->VertexStreams->getVertexCount()) : 0;
}

const core::aabbox3d<f32>& CMeshSceneNode::getBoundingBox() const
{
    // The method returns a reference, so the box for a node without a mesh must outlive the call.
    static const core::aabbox3d<f32> none;
    return Mesh ? Mesh->getBoundingBox() : none;
}

const char* CMeshSceneNode::getUID() const
{
    return Record ? Record->Id.c_str() : Mesh ? Mesh->getName().c_str() : "";
}

const boost::intrusive_ptr<video::CMaterial>& CMeshSceneNode::getMaterial(u32 index) const
{
    // The member keeps the material alive behind the returned reference. The next call overwrites
    // it, so a caller that needs two materials at once must copy the pointer.
    MaterialHolder = Mesh ? Mesh->getMaterial(index) : nullptr;
    return MaterialHolder;
}

} // namespace collada
} // namespace eng
