#pragma once
// The camera and directional light nodes the game puts into its engine scene managers.
#include "eng/core/SColor.h"
#include "eng/core/vector3d.h"

namespace eng {
namespace scene {
class CLightSceneNode;
class CSceneManager;
class ICameraSceneNode;
class ISceneNode;
} // namespace scene
namespace video {
class CLight;
}
} // namespace eng

namespace scenelights {

// A camera node at the scene's root, made the active camera.
eng::scene::ICameraSceneNode* AddCamera(eng::scene::CSceneManager* sceneMgr);
// A light node at the scene's root.
eng::scene::CLightSceneNode* AddLight(eng::scene::CSceneManager* sceneMgr);
// Directional, radius 50, no shadows, with these colours.
void SetupDirectional(eng::video::CLight* light, const eng::video::SColorf& diffuse,
                      const eng::video::SColorf& ambient);
// Turns the node so that (0, 0, -1) points along the direction.
void PointLight(eng::scene::ISceneNode* lightNode, const eng::core::vector3d<float>& direction);

} // namespace scenelights
