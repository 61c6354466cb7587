#pragma once
// Affectors change the motion of an emitter's living particles every update:
// acceleration, gravity, random kicks and vortex turns.
#include "EffectEditor/Efflib/CKeyData.h"

class IEmitter;
class IParticle;

class IAffector {
public:
    enum { k_gravity = 0, k_acceleration = 1, k_random = 2, k_vortex = 3 };

    IAffector(int type, int id) : m_affectorType(type), m_id(id) {}
    virtual ~IAffector() = default;

    // Once per emitter update, before the particles.
    virtual void update(int timeMs, IEmitter* emitter) {}
    virtual void affect(IParticle* particle, unsigned int dtMs) = 0;
    virtual IAffector* clone() const = 0;

    bool m_enabled = true;
    int m_affectorType;
    int m_id;
    CKeyData<float> m_strength;

protected:
    IAffector(const IAffector&) = default;
};

// Multiplies the speed: a strength of 1 leaves it alone.
class AffectorAcc : public IAffector {
public:
    explicit AffectorAcc(int id) : IAffector(k_acceleration, id) {}
    void affect(IParticle* particle, unsigned int dtMs) override;
    IAffector* clone() const override { return new AffectorAcc(*this); }
};

// Pulls along a direction.
class AffectorGravity : public IAffector {
public:
    explicit AffectorGravity(int id) : IAffector(k_gravity, id) {}
    void affect(IParticle* particle, unsigned int dtMs) override;
    IAffector* clone() const override { return new AffectorGravity(*this); }

    CKeyData<eng::core::vector3d<float>> m_pullDirection;
};

// Kicks every particle in its own random direction, at most once per interval.
class AffectorRandom : public IAffector {
public:
    explicit AffectorRandom(int id) : IAffector(k_random, id) {}
    void update(int timeMs, IEmitter* emitter) override;
    void affect(IParticle* particle, unsigned int dtMs) override;
    IAffector* clone() const override;

    float m_impulseX = 0, m_impulseY = 0, m_impulseZ = 0;
    int m_interval = 0;
    int m_lastTime = 0;
    bool m_fire = false;
};

// Turns the particles about an axis (mode 0) or pushes them across it.
class AffectorVortex : public IAffector {
public:
    explicit AffectorVortex(int id) : IAffector(k_vortex, id) {}
    void update(int timeMs, IEmitter* emitter) override;
    void affect(IParticle* particle, unsigned int dtMs) override;
    IAffector* clone() const override;

    CKeyData<eng::core::vector3d<float>> m_axisTrack;
    int m_mode = 0;
    eng::core::vector3d<float> m_axis;
};
