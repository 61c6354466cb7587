/*
 * Ties a camera's lifetime to its entity and answers node and position queries from it.
 */
#include "Game/app/SceneStandins.h"

#include "Game/engine/3d/Camera.h"

EntityCamera::EntityCamera(Entity* parent) : Entity(parent), m_camera(Camera::Create()), m_target(0, 0, 0) {}

EntityCamera::~EntityCamera()
{
    delete m_camera;
}

eng::scene::ICameraSceneNode* EntityCamera::GetEngSceneNode() const
{
    return m_camera ? m_camera->GetCameraNode() : nullptr;
}

eng::core::vector3d<float> EntityCamera::GetPosition() const
{
    eng::core::vector3d<float> p;
    // Without a camera the default-constructed vector is returned.
    if (m_camera)
        m_camera->GetPosition(&p);
    return p;
}
