#pragma once
// Registration and buffer-by-buffer drawing shared by the mesh nodes.
#include "eng/scene/IMesh.h"

namespace eng {
namespace scene {

class CSceneManager;
class ISceneNode;
}
namespace io {
class IAttributes;
}
namespace scene {

// Registers node in the solid and/or transparent pass, by the kinds of mesh's materials.
void registerMeshPasses(CSceneManager* manager, ISceneNode* node, const IMesh& mesh);

void registerShadowReceiver(CSceneManager* manager, ISceneNode* node);

// The name under which the manager's mesh cache knows mesh; "" when it does not.
const char* meshNameOf(CSceneManager* manager, const IMesh* mesh);

// The mesh named by the "Mesh" attribute, from the cache or loaded, when that name is
// set and differs from the current mesh's; null otherwise.
boost::intrusive_ptr<IAnimatedMesh> namedMeshToLoad(CSceneManager* manager, const IMesh* current,
                                                    io::IAttributes* in);

// Draws the buffers of `buffers` whose material (from `materials`) belongs to the current
// pass; every buffer when drawAll. With identityWorld the world matrix is reset first.
void drawMeshBuffers(CSceneManager* manager, const IMesh& materials, const IMesh& buffers, bool drawAll,
                     bool identityWorld);

} // namespace scene
} // namespace eng
