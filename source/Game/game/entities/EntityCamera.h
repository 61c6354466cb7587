#pragma once
// The scene's camera entity: orbits a target at a distance and two angles, follows an actor
// with a damped spring, keeps its near plane on one side of the water surface and out of
// the ground, eases its distance out and shakes when a spell asks.
#include "Game/game/entities/Entity.h"
#include "eng/core/matrix4.h"
#include "eng/scene/ICameraSceneNode.h"

#include <string>

class Camera;
class SubstanceObject;

struct CTargetParam {
    eng::core::vector3d<float> target{0, 0, 0};
    float verticalAngle = 315.0f;
    float horizontalAngle = 0.0f;
    float distance = 50.1f;

    void SetLookAt(const eng::core::vector3d<float>& eye, const eng::core::vector3d<float>& target);
};

class EntityCamera : public Entity {
public:
    enum {
        CF_ACTOR = 0x1,
        CF_SMOOTH = 0x100,
        CF_BELOW_SURFACE = 0x2000,
    };
    enum { TYPE_FROZEN = -1, TYPE_TARGET = 0 };
    static constexpr int kShakeTimeMs = 300;
    static constexpr int CameraMoveOffset = 10;
    static constexpr size_t kNodeNameMax = 63;

    // Pitch and yaw in degrees, each in [0, 360); both 0 for a zero vector. Either may be null.
    static void GetAngleFromVector(const eng::core::vector3d<float>& v, float* pitch, float* yaw);
    // The look pitch that keeps the near plane on the eye's side of a water surface the eye
    // is `above` over (negative: under).
    static float ClampPitchToSurface(float lookPitch, float above);

    explicit EntityCamera(Entity* parent = nullptr, int id = -1);
    ~EntityCamera() override;

    void Init();
    void Update(int dt) override;
    eng::core::vector3d<float> GetPosition() const override;
    eng::scene::ICameraSceneNode* GetEngSceneNode() const override;

    void SetTargetCam(const CTargetParam& param, int);
    void SetTargetCamVerticalAngle(float angle);
    void SetTargetCamDist(float distance);
    // A new wanted distance the current one eases out to (a shorter one applies at once).
    void EaseToDistance(float distance) { m_distance = distance; }
    void SetTargetCamActor(SubstanceObject* actor, const char* nodeName, const eng::core::vector3d<float>* offset,
                           int flag);
    SubstanceObject* GetTargetCamActor() const { return m_actor; }
    void SetLockCam(bool locked) { m_locked = locked; }
    void SetCameraType(int type) { m_type = type; }
    int GetCameraType() const { return m_type; }
    void SetSmoothing(bool on);
    // Arms the shake: it starts after delayMs and runs for lengthMs.
    void Shake(int delayMs, int lengthMs = kShakeTimeMs);
    int GetShakeDelay() const { return m_shakeDelay; }
    int GetShakeTimeLeft() const { return m_shakeTimeLeft; }

    float GetInvCos() const { return m_invCos; }
    float GetCurrentDistance() const { return m_curDistance; }
    bool IsBelowSurface() const { return (m_camFlags & CF_BELOW_SURFACE) != 0; }
    const eng::core::vector3d<float>& GetEye() const { return m_eye; }
    float GetLookPitch() const { return m_lookPitch; }
    float GetHorizontalAngle() const { return m_hAngle; }
    float GetVerticalAngle() const { return m_vAngle; }

    Camera* m_camera = nullptr;
    eng::core::vector3d<float> m_target{0, 0, 0};
    // R, built from the two angles.
    eng::core::CMatrix4<float> m_rotMtx;

private:
    void UpdateTypeTarget();
    void UpdateTargetPos();
    void UpdateTargetCamRotMtx();
    void SmoothPos(const eng::core::vector3d<float>& goal);
    void UpdateCollision();
    void RaiseOverObstacle(const eng::core::vector3d<float>& forward);
    void EaseDistance();
    void SetLookAt();
    void UpdateShake();
    void RefreshInvCos();
    bool Smoothing() const { return (m_camFlags & CF_SMOOTH) != 0; }

    int m_type = TYPE_FROZEN;
    float m_hAngle = 0;
    float m_vAngle = 0;
    float m_distance = 0;
    float m_curDistance = 0;
    float m_curDistanceSpeed = 0;
    eng::core::vector3d<float> m_eye{0, 0, 0};
    eng::core::vector3d<float> m_eyeVelocity{0, 0, 0};
    float m_lookPitch = 0;
    bool m_snap = true;
    bool m_rotDirty = true;
    eng::core::vector3d<float> m_pivot{0, 0, 0};
    eng::core::CMatrix4<float> m_prevRotMtx;
    int m_shakeTimeLeft = 0;
    int m_shakeDelay = 0;
    float m_spring;
    float m_damping;
    SubstanceObject* m_actor = nullptr;
    std::string m_nodeName;
    eng::core::vector3d<float> m_offset{0, 0, 0};
    uint32_t m_camFlags = CF_SMOOTH;
    bool m_locked = false;
    float m_invCos = 1.6f;
};
