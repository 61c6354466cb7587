#pragma once
// The projectile of a spell or a ranged attack: one effect that flies from a launch point to a
// target unit, turned along its flight, and ends there. Besides the straight flight there is
// the drain-soul flight: it sets out from the spell's target, circles above it while it slows
// down, then flies to the caster. The spell effect manager owns and updates it.
#include "Game/game/entities/Actors/SubstanceObject.h"
#include "eng/core/vector3d.h"

#include <cstdint>

class MissileEffect : public SubstanceObject {
public:
    // One row per flight mode: lift of the spiral centre, angular speed (degrees a second),
    // spiral radius, speed when the circling begins, change of speed a second.
    static const float DSA[3][5];

    MissileEffect(unsigned long long casterGuid, unsigned long long targetGuid, int effectId, float speed,
                  eng::core::vector3d<float> position, unsigned int visualId, int id);
    ~MissileEffect() override;

    void Init();
    void Launch();
    void Update(int ms) override;
    void SetPosition(const eng::core::vector3d<float>& position) override;
    void InitDrainSoulMissileArgument();
    void UpdateDrainSoulMissile(eng::core::vector3d<float>& destination, int ms);

    unsigned long long GetTargetGuid() const { return m_targetGuid; }
    unsigned long long GetCasterGuid() const { return m_casterGuid; }
    unsigned int GetVisualId() const { return m_visualId; }
    int GetFlightMode() const { return m_flightMode; }
    int GetMissileId() const { return m_missileId; }
    int GetEffectHandle() const { return m_effect; }
    bool IsArrived() const { return m_arrived; }
    bool IsLaunched() const { return m_flightCounter >= 0; }
    bool IsCircling() const { return m_spiralPhase; }
    float GetSpiralRadius() const { return m_spiralRadius; }
    eng::core::vector3d<float> GetSpiralCentre() const { return m_spiralCentre; }
    float GetBaseSpeed() const { return m_baseSpeed; }

private:
    bool KnownFlightMode() const { return m_flightMode == 1 || m_flightMode == 2; }

    int m_effect = -1;
    unsigned long long m_casterGuid = 0;
    unsigned long long m_targetGuid = 0;
    uint32_t m_effectId = 0;
    unsigned int m_visualId = 0;
    bool m_arrived = false;
    int m_flightCounter = -1;
    int m_missileId = 0;
    eng::core::vector3d<float> m_spiralCentre;
    float m_spiralAngle = 0;
    float m_spiralRadius = 0;
    bool m_spiralPhase = false;
    int m_flightMode = 0;
    float m_baseSpeed = 0;
};

// The point a missile aims at on a body: its box centre, raised by a quarter of the height when
// the box is taller than it is wide and deep.
eng::core::vector3d<float> MissileAimPoint(const eng::core::aabbox3d<float>& box);
