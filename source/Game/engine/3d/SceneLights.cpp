/*
 * Creates camera and light nodes under a scene's root and sets up directional light. The root owns
 * the nodes, so the returned pointers are for use only and must not be dropped by the caller.
 */
#include "Game/engine/3d/SceneLights.h"

#include "eng/core/quaternion.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CSceneManager.h"

namespace scenelights {

namespace {
// The node joins the root, which keeps the only reference.
template <class T>
T* AddAtRoot(eng::scene::CSceneManager* sceneMgr, T* node)
{
    // The order matters: dropped before the root has taken it, the node would lose its only
    // reference.
    sceneMgr->getRootSceneNode()->addChild(node);
    node->drop();
    return node;
}
} // namespace

eng::scene::ICameraSceneNode* AddCamera(eng::scene::CSceneManager* sceneMgr)
{
    eng::scene::ICameraSceneNode* camera = AddAtRoot(sceneMgr, new eng::scene::CCameraSceneNode());
    sceneMgr->setActiveCamera(camera);
    return camera;
}

eng::scene::CLightSceneNode* AddLight(eng::scene::CSceneManager* sceneMgr)
{
    return AddAtRoot(sceneMgr, new eng::scene::CLightSceneNode());
}

void SetupDirectional(eng::video::CLight* light, const eng::video::SColorf& diffuse,
                      const eng::video::SColorf& ambient)
{
    // A null light is accepted and left alone.
    if (!light)
        return;
    light->Type = 2;
    light->DiffuseColor = diffuse;
    light->AmbientColor = ambient;
    light->Radius = 50.0f;
    light->CastShadows = false;
}

void PointLight(eng::scene::ISceneNode* lightNode, const eng::core::vector3d<float>& direction)
{
    eng::core::quaternion q;
    // setRotation replaces the node's rotation, so repeated calls do not add up.
    q.rotationFromTo(eng::core::vector3d<float>(0, 0, -1), direction);
    lightNode->setRotation(q);
}

} // namespace scenelights
