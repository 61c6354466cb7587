/*
 * Splits a mesh's buffers between the solid and transparent passes by material. Registration
 * queues the node once for each kind it contains, and drawing repeats the same transparency test
 * to pick the buffers of the running pass. The name helpers ask the manager's mesh cache whether
 * an attribute set calls for a different mesh.
 */
#include "eng/scene/MeshDrawing.h"

#include "eng/io/IAttributes.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/IMeshCache.h"
#include "eng/scene/SceneMaterial.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace scene {

void registerMeshPasses(CSceneManager* manager, ISceneNode* node, const IMesh& mesh)
{
    bool solid = false, transparent = false;
    const u32 count = mesh.getMeshBufferCount();
    // Stops once both kinds are found, as further buffers cannot change the result.
    for (u32 i = 0; i < count && !(solid && transparent); ++i) {
        // A buffer without a material is solid.
        if (isTransparent(mesh.getMaterial(i).get()))
            transparent = true;
        else
            solid = true;
    }
    // No material is given because the node is queued as a whole; drawMeshBuffers sets one for
    // each buffer.
    const boost::intrusive_ptr<video::CMaterial> none;
    if (solid)
        manager->registerNodeForRendering(node, none, nullptr, RENDER_PASS_SOLID);
    if (transparent)
        manager->registerNodeForRendering(node, none, nullptr, RENDER_PASS_TRANSPARENT);
}

void registerShadowReceiver(CSceneManager* manager, ISceneNode* node)
{
    manager->registerNodeForRendering(node, boost::intrusive_ptr<video::CMaterial>(), nullptr,
                                      RENDER_PASS_SHADOW_RECEIVER);
}

// Accepts a null manager or mesh and never returns null, so namedMeshToLoad can compare the result
// directly.
const char* meshNameOf(CSceneManager* manager, const IMesh* mesh)
{
    IMeshCache* cache = manager ? manager->getMeshCache() : nullptr;
    const char* name = cache && mesh ? cache->getMeshFilename(mesh) : nullptr;
    return name ? name : "";
}

boost::intrusive_ptr<IAnimatedMesh> namedMeshToLoad(CSceneManager* manager, const IMesh* current,
                                                    io::IAttributes* in)
{
    // Without a cache the current mesh's name cannot be looked up, so nothing is loaded.
    IMeshCache* cache = manager ? manager->getMeshCache() : nullptr;
    if (!cache || !in)
        return nullptr;
    const core::stringc wanted = in->getString("Mesh");
    if (wanted.empty() || wanted == meshNameOf(manager, current))
        return nullptr;
    return manager->getMesh(wanted.c_str());
}

// The two meshes are matched by index: material i and attribute map i go with buffer i, and the
// loop runs over the count of buffers.
void drawMeshBuffers(CSceneManager* manager, const IMesh& materials, const IMesh& buffers, bool drawAll,
                     bool identityWorld)
{
    video::IVideoDriver* driver = manager->getVideoDriver();
    const bool transparentPass = manager->getSceneNodeRenderPass() == RENDER_PASS_TRANSPARENT;
    for (u32 i = 0; i < buffers.getMeshBufferCount(); ++i) {
        const boost::intrusive_ptr<CMeshBuffer> buffer = buffers.getMeshBuffer(i);
        if (!buffer)
            continue;
        const boost::intrusive_ptr<video::CMaterial> material = materials.getMaterial(i);
        if (!drawAll && isTransparent(material.get()) != transparentPass)
            continue;
        // Set again for each buffer drawn and not restored afterwards, so the identity matrix
        // remains as the world transform on return.
        if (identityWorld)
            driver->setTransform(video::ETS_WORLD, core::CMatrix4<f32>());
        // The same technique number selects the material's technique and its vertex attribute map,
        // so both have to come from this one value.
        const u8 technique = techniqueOf(material.get());
        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap> maps = materials.getMaterialVertexAttributeMap(i);
        driver->setMaterial(material, technique, maps ? maps->get(technique) : nullptr);
        driver->drawMeshBuffer(buffer);
    }
}

} // namespace scene
} // namespace eng
