/*
 * Changes the speed of particles, and in a vortex turn also their position, from key tracks
 * sampled by particle age or emitter time. For the random kick and the vortex, update has to run
 * before affect in the same step: it settles once whether the kick fires and which axis is used,
 * and affect then applies that to one particle at a time. Cloning keeps the settings but resets
 * this per-step state.
 */
#include "EffectEditor/Efflib/Affectors.h"
#include "EffectEditor/Efflib/EffMath.h"
#include "EffectEditor/Efflib/EffRandom.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/IParticle.h"
#include "EffectEditor/Efflib/ParticleDesc.h"

#include <cmath>

using effmath::vec3;

namespace {
// The elapsed time in frames of 1/30 s.
float framesOf(unsigned int dtMs)
{
    return (float)dtMs * k_msToFrame;
}

// u + 2w (q x u) + 2 q x (q x u).
vec3 turnByQuaternion(const vec3& q, float w, const vec3& u)
{
    const vec3 qu = q.crossProduct(u);
    return u + qu * (2.0f * w) + q.crossProduct(qu) * 2.0f;
}
} // namespace

void AffectorAcc::affect(IParticle* particle, unsigned int dtMs)
{
    // A strength of 1.5 over one frame adds half the current speed; the change is linear in the
    // elapsed time, not compounded.
    const float f = m_strength.getDataAtTime(particle->m_age);
    particle->m_speed += particle->m_speed * ((f - 1.0f) * framesOf(dtMs));
}

void AffectorGravity::affect(IParticle* particle, unsigned int dtMs)
{
    const vec3 d = effmath::Normalised(m_pullDirection.getDataAtTime(particle->m_age));
    const float s = m_strength.getDataAtTime(particle->m_age);
    particle->m_speed += d * (s * framesOf(dtMs));
}

void AffectorRandom::update(int timeMs, IEmitter*)
{
    // The comparison is strict, so an interval of 0 fires as soon as any time has passed since the
    // last kick.
    m_fire = (float)(timeMs - m_lastTime) > (float)m_interval * k_frameMs;
    if (m_fire)
        m_lastTime = timeMs;
}

void AffectorRandom::affect(IParticle* particle, unsigned int)
{
    if (!m_fire)
        return;
    const vec3 r = effmath::Normalised(effrand::Vector());
    particle->m_speed += vec3(r.X * m_impulseX, r.Y * m_impulseY, r.Z * m_impulseZ);
}

IAffector* AffectorRandom::clone() const
{
    AffectorRandom* copy = new AffectorRandom(*this);
    copy->m_lastTime = 0;
    copy->m_fire = false;
    return copy;
}

void AffectorVortex::update(int timeMs, IEmitter* emitter)
{
    vec3 a = m_axisTrack.getDataAtTime(timeMs);
    if (emitter && !emitter->m_particleDesc->m_rotateWithEmitter)
        a = effmath::Rotate33(emitter->getAbsoluteTransformation(), a);
    m_axis = effmath::Normalised(a);
}

void AffectorVortex::affect(IParticle* particle, unsigned int)
{
    const float s = m_strength.getDataAtTime(particle->m_age);
    if (m_mode != 0) {
        particle->m_speed += effmath::Normalised(m_axis.crossProduct(particle->m_speed)) * s;
        return;
    }
    // The strength is the angle in radians per update, whatever dtMs is. An angle of pi gives q =
    // axis and w = 0, which reverses a speed at right angles to the axis.
    const vec3 q = m_axis * std::sin(s * 0.5f);
    const float w = std::cos(s * 0.5f);
    particle->m_speed = turnByQuaternion(q, w, particle->m_speed);
    const IEmitter& emitter = *particle->m_emitter;
    const vec3 centre = emitter.m_particleDesc->m_moveWithEmitter ? vec3(0, 0, 0) : emitter.getAbsolutePosition();
    particle->m_position = centre + turnByQuaternion(q, w, particle->m_position - centre);
}

IAffector* AffectorVortex::clone() const
{
    AffectorVortex* copy = new AffectorVortex(*this);
    // Until the copy's first update the zero axis makes q zero, so a turn changes nothing.
    copy->m_axis.set(0, 0, 0);
    return copy;
}
