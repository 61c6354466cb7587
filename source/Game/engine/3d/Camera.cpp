/*
 * Owns the game's view: one camera node and one directional light that moves along with it. The
 * constructor makes both in the engine's scene manager, the setters pass values on to them, and
 * the destructor queues them for deletion. If there is no scene manager, the object still exists,
 * but its node and light pointers stay null and calls that need them do nothing.
 */
#include "Game/engine/3d/Camera.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"

#include "Game/game/entities/Entity.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneLights.h"
#include "eng/IDevice.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CSceneManager.h"

namespace {

// Null when there is no device yet or when its scene manager is of another class.
eng::scene::CSceneManager* GameEngSceneMgr()
{
    return s_engDevice ? dynamic_cast<eng::scene::CSceneManager*>(s_engDevice->getSceneManager()) : nullptr;
}

eng::video::SColorf ToColorf(eng::video::SColor c)
{
    // This is 1/255, which maps channel bytes to the range 0 to 1: 255 becomes 1 and 51 becomes
    // 0.2.
    const float k = 0.003921569f;
    return eng::video::SColorf(c.getRed() * k, c.getGreen() * k, c.getBlue() * k, c.getAlpha() * k);
}

} // namespace

Camera* Camera::Create()
{
    return new Camera(eng::core::vector3d<float>(), eng::core::vector3d<float>());
}

// Both vectors are ignored: the target starts at the origin, and position and target have to be
// set afterwards.
Camera::Camera(const eng::core::vector3d<float>&, const eng::core::vector3d<float>&)
    : m_target(0, 0, 0), m_cameraNode(nullptr), m_lightNode(nullptr), m_sceneMgr(GameEngSceneMgr())
{
    if (!m_sceneMgr)
        return;
    m_cameraNode = scenelights::AddCamera(m_sceneMgr);
    eng::scene::CLightSceneNode* light = scenelights::AddLight(m_sceneMgr);
    m_lightNode = light;
    m_light = light->getLight();
    scenelights::SetupDirectional(m_light.get(), eng::video::SColorf(1, 1, 1, 1),
                                  ToColorf(eng::video::SColor(227, 228, 251, 255)));
    // Has to come after m_light and m_lightNode are set, because SetLightDirection does nothing
    // without them.
    SetLightDirection(eng::core::vector3d<float>(0, 0.707f, -0.707f));
}

Camera::~Camera()
{
    m_light.reset();
    if (!m_sceneMgr)
        return;
    // The scene manager must stop pointing at the camera before its node is queued for deletion.
    m_sceneMgr->setActiveCamera(nullptr);
    if (m_cameraNode)
        m_sceneMgr->addToDeletionQueue(m_cameraNode);
    if (m_lightNode)
        m_sceneMgr->addToDeletionQueue(m_lightNode);
    m_cameraNode = nullptr;
    m_lightNode = nullptr;
}

void Camera::SetLightDiffuseColor(eng::video::SColor colour)
{
    if (m_light)
        m_light->DiffuseColor = ToColorf(colour);
}

void Camera::SetLightAmbientColor(eng::video::SColor colour)
{
    if (m_light)
        m_light->AmbientColor = ToColorf(colour);
}

// Z is negated on the way in, so the constructor's (0, 0.707, -0.707) reaches the light as (0,
// 0.707, 0.707).
void Camera::SetLightDirection(const eng::core::vector3d<float>& d)
{
    if (m_light && m_lightNode)
        scenelights::PointLight(m_lightNode, eng::core::vector3d<float>(d.X, d.Y, -d.Z));
}

void Camera::SetPosition(eng::core::vector3d<float>* p)
{
    if (!m_cameraNode || !p)
        return;
    m_cameraNode->setPosition(*p);
    // Refreshes the absolute transformation at once, so code that reads it later in the same
    // frame, such as billboard::CameraDistance, does not see the old place.
    m_cameraNode->updateAbsolutePosition();
    if (!m_lightNode)
        return;
    eng::core::vector3d<float> lightAt = *p;
    // The light shares the camera's X and Z but hangs 1.6 above the hero: with the hero at Y 2 it
    // is at 3.6. Without a hero it stays at the camera's height.
    if (SubstanceObject* hero = ObjectMgr::FindHero())
        lightAt.Y = hero->GetPosition().Y + 1.6f;
    m_lightNode->setPosition(lightAt);
}

// `out` is left untouched when there is no camera node, so callers should give it a value
// beforehand.
void Camera::GetPosition(eng::core::vector3d<float>* out)
{
    if (m_cameraNode && out)
        *out = m_cameraNode->getPosition();
}

void Camera::SetTarget(eng::core::vector3d<float>* p)
{
    if (!p)
        return;
    // Kept here as well as in the node, so GetTarget can answer even without a camera node.
    m_target = *p;
    if (m_cameraNode)
        m_cameraNode->setTarget(*p);
}

void Camera::GetTarget(eng::core::vector3d<float>* out)
{
    if (out)
        *out = m_target;
}

// This and the lens setters below pass the value on unchecked and keep no copy, so a call made
// without a camera node is lost.
void Camera::SetAspectRatio(float ratio)
{
    if (m_cameraNode)
        m_cameraNode->setAspectRatio(ratio);
}

void Camera::SetNearPlane(float value)
{
    if (m_cameraNode)
        m_cameraNode->setNearValue(value);
}

void Camera::SetFarPlane(float value)
{
    if (m_cameraNode)
        m_cameraNode->setFarValue(value);
}

void Camera::SetFOV(float fov)
{
    if (m_cameraNode)
        m_cameraNode->setFOV(fov);
}
