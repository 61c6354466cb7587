#pragma once
// The game's camera: an engine camera node and a directional light node in the game's
// engine scene manager, the light kept in step with the camera.
#include "eng/core/SColor.h"
#include "eng/core/vector3d.h"
#include "eng/video/CLight.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace scene {
class CSceneManager;
class ICameraSceneNode;
class ISceneNode;
} // namespace scene
} // namespace eng

class Camera {
public:
    static Camera* Create();
    // Both vectors are ignored.
    Camera(const eng::core::vector3d<float>& position, const eng::core::vector3d<float>& target);
    ~Camera();

    void SetLightDiffuseColor(eng::video::SColor colour);
    void SetLightAmbientColor(eng::video::SColor colour);
    // The light shines along (d.x, d.y, -d.z).
    void SetLightDirection(const eng::core::vector3d<float>& d);
    // The light follows, at the hero's height + 1.6 while there is a hero.
    void SetPosition(eng::core::vector3d<float>* p);
    void GetPosition(eng::core::vector3d<float>* out);
    void SetTarget(eng::core::vector3d<float>* p);
    void GetTarget(eng::core::vector3d<float>* out);
    void SetAspectRatio(float ratio);
    void SetNearPlane(float value);
    void SetFarPlane(float value);
    void SetFOV(float fov);

    eng::scene::ICameraSceneNode* GetCameraNode() const { return m_cameraNode; }
    eng::scene::ISceneNode* GetLightNode() const { return m_lightNode; }
    const boost::intrusive_ptr<eng::video::CLight>& GetLight() const { return m_light; }

private:
    eng::core::vector3d<float> m_target;
    eng::scene::ICameraSceneNode* m_cameraNode;
    boost::intrusive_ptr<eng::video::CLight> m_light;
    eng::scene::ISceneNode* m_lightNode;
    eng::scene::CSceneManager* m_sceneMgr;
};
