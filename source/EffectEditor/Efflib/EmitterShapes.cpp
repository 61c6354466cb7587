// The emission shapes: where a new particle starts and how fast it leaves.
#include "EffectEditor/Efflib/EffMath.h"
#include "EffectEditor/Efflib/EffRandom.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "EffectEditor/Efflib/IParticle.h"
#include "EffectEditor/Efflib/ParticleDesc.h"

#include <cmath>

using effmath::vec3;

namespace {

constexpr float DegToRad = 0.017453292f;

// The random part thrown outwards from the centre: speed s under rule A.
vec3 outwardPart(float s, int variation, const vec3& outward)
{
    // Returns before RuleAFactor is called, so a zero speed uses up no random value.
    if (s == 0)
        return vec3(0, 0, 0);
    return outward * (float)(s * effrand::RuleAFactor(variation));
}

// A unit direction d turned by degrees about the (unnormalised) axis.
vec3 spreadTurn(const vec3& d, const vec3& axis, float degrees)
{
    // A quaternion holds half the angle: for 60 degrees h is 30, the axis is scaled by 0.5 and the
    // last part is 0.866. An axis shorter than one unit gives a smaller turn.
    const float h = degrees * DegToRad * 0.5f;
    const float s = std::sin(h);
    return effmath::RotateByQuaternion(axis.X * s, axis.Y * s, axis.Z * s, std::cos(h), d);
}

} // namespace

// The directed velocity part; the spread axis is a random vector crossed with d for a point
// emitter (randomAxis) and spreadFrom crossed with d otherwise.
vec3 IEmitter::DirectedPart(const vec3& spreadFrom, bool randomAxis)
{
    // An emitter that seeks a target gets no directed speed, so only the random part remains.
    if (m_seekTarget)
        return vec3(0, 0, 0);
    float s = m_directedSpeed.getDataAtTime(m_time);
    if (s == 0)
        return vec3(0, 0, 0);
    s = (float)(s * effrand::RuleAFactor(m_directedSpeedVariation));
    vec3 d = effmath::Normalised(m_direction.getDataAtTime(m_time));
    const float theta = m_spreadAngle.getDataAtTime(m_time);
    if (theta != 0) {
        // The cross product is perpendicular to both vectors, so d turns within the plane they
        // span. For disc and sphere that plane holds the outward direction, which makes the spread
        // symmetrical about the centre.
        const vec3 from = randomAxis ? effmath::Normalised(effrand::Vector()) : spreadFrom;
        d = spreadTurn(d, from.crossProduct(d), theta);
    }
    return d * s;
}

// Applies at birth whatever ParticleWorld will not apply when drawing. For an emitter at (5, 0, 0)
// whose particles do not move with it, a start of (1, 0, 0) is stored as (6, 0, 0) and stays there
// when the emitter moves on.
void IEmitter::FinishShape(IParticle* particle, vec3 start, vec3 velocity)
{
    if (!m_particleDesc->m_rotateWithEmitter) {
        // Rotation comes before the position is added; the other way round, the particle would
        // swing about the world origin.
        start = effmath::Rotate33(getAbsoluteTransformation(), start);
        velocity = effmath::Rotate33(getAbsoluteTransformation(), velocity);
    }
    if (!m_particleDesc->m_moveWithEmitter)
        start += getAbsolutePosition();
    particle->m_position = start;
    particle->setSpeed(velocity);
}

IParticle* IEmitter::emit_point()
{
    IParticle* particle = emit();
    if (!particle)
        return nullptr;
    vec3 velocity(0, 0, 0);
    float s = m_randomSpeed.getDataAtTime(m_time);
    if (s != 0) {
        s = (float)(s * effrand::RuleAFactor(m_randomSpeedVariation));
        velocity = effmath::Normalised(effrand::Vector()) * s;
    }
    velocity += DirectedPart(vec3(0, 0, 0), true);
    FinishShape(particle, vec3(0, 0, 0), velocity);
    return particle;
}

IParticle* IEmitter::emit_disc()
{
    // Tested before emit, so that no particle is taken from the pool and then left without a
    // position.
    if (m_seekTarget && !m_target)
        return nullptr;
    IParticle* particle = emit();
    if (!particle)
        return nullptr;
    // The Y radius is no length here: its first key is the number of spokes. With one or fewer the
    // direction is random.
    const int spokes = ClampToInt(m_radiusY.FirstValue(0));
    vec3 dir;
    if (spokes <= 1) {
        dir.X = effrand::AxisValue();
        // The middle value is drawn but not used, because the disc is flat in Y.
        effrand::AxisValue();
        dir.Z = effrand::AxisValue();
    } else {
        // The particle's serial walks round the spokes. With 8 spokes, serial 10 gives 10 % 8 = 2,
        // times 45 is 90 degrees, so the direction is +Z. The step is a whole number of degrees: 7
        // spokes stand 51 apart.
        const double angle = (double)((float)((particle->m_serial % spokes) * (360 / spokes)) * DegToRad);
        dir.set((float)std::cos(angle), 0, (float)std::sin(angle));
    }
    dir = effmath::Normalised(dir);
    const int variation = m_radiusVariation.getDataAtTime(m_time);
    // X and Z each get their own random factor, so a start can leave the exact ellipse and outward
    // has to be taken from the start, not from dir.
    const float rx = m_radiusX.getDataAtTime(m_time) * effrand::RuleBFactor(variation);
    const float rz = m_radiusZ.getDataAtTime(m_time) * effrand::RuleBFactor(variation);
    const vec3 start(dir.X * rx, 0, dir.Z * rz);
    const vec3 outward = effmath::Normalised(start);
    vec3 velocity = outwardPart(m_randomSpeed.getDataAtTime(m_time), m_randomSpeedVariation, outward);
    velocity += DirectedPart(-outward, false);
    FinishShape(particle, start, velocity);
    return particle;
}

IParticle* IEmitter::emit_sphere()
{
    IParticle* particle = emit();
    if (!particle)
        return nullptr;
    // The random direction is scaled by each axis radius. With all radii 2 and factors of 1, u =
    // (0.6, 0, 0.8) starts at (1.2, 0, 1.6) and flies out along u.
    const vec3 u = effmath::Normalised(effrand::Vector());
    const int variation = m_radiusVariation.getDataAtTime(m_time);
    const float rx = m_radiusX.getDataAtTime(m_time) * effrand::RuleBFactor(variation);
    const float ry = m_radiusY.getDataAtTime(m_time) * effrand::RuleBFactor(variation);
    const float rz = m_radiusZ.getDataAtTime(m_time) * effrand::RuleBFactor(variation);
    const vec3 start(u.X * rx, u.Y * ry, u.Z * rz);
    const vec3 outward = effmath::Normalised(start);
    vec3 velocity = outwardPart(m_randomSpeed.getDataAtTime(m_time), m_randomSpeedVariation, outward);
    velocity += DirectedPart(-outward, false);
    FinishShape(particle, start, velocity);
    return particle;
}
