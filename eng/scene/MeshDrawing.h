#pragma once
// Registration and buffer-by-buffer drawing shared by the mesh nodes.
#include "eng/scene/IMesh.h"

namespace eng {
namespace scene {

class CSceneManager;
class ISceneNode;

// Registers node in the solid and/or transparent pass, by the kinds of mesh's materials.
void registerMeshPasses(CSceneManager* manager, ISceneNode* node, const IMesh& mesh);

// Draws the buffers of `buffers` whose material (from `materials`) belongs to the current
// pass; every buffer when drawAll. With identityWorld the world matrix is reset first.
void drawMeshBuffers(CSceneManager* manager, const IMesh& materials, const IMesh& buffers, bool drawAll,
                     bool identityWorld);

} // namespace scene
} // namespace eng
