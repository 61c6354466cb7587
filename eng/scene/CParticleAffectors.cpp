/*
 * Changes particles in place as time passes: pulls or pushes them, fades their colour, sets
 * velocity, turns them about a pivot, or sizes and spins them. Attraction and rotation move by the
 * time since the last call and keep a clock for it. The others compute from birth and death times,
 * so calling them more often does not add up. These also save their settings as named attributes
 * and read them back by index in the same order.
 */
#include "eng/scene/CParticleAffectors.h"

#include "eng/io/IAttributes.h"
#include "eng/os/Randomizer.h"
#include "eng/scene/ParticleMath.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace eng {
namespace scene {

// The closing nullptr lets a reader walk the names without a count.
const char* const ParticleAffectorTypeNames[] = {"None", "Attract", "FadeOut", "Gravity", "Rotate",
                                                 "Size", "Spin",    nullptr};

namespace {

// True when the attribute at index exists and has the name.
bool named(io::IAttributes* in, s32 index, const char* name)
{
    if (!in || index < 0 || (u32)index >= in->getAttributeCount())
        return false;
    const char* at = in->getAttributeName(index);
    return at && std::strcmp(at, name) == 0;
}

// Float to int, saturating instead of overflowing.
s32 truncated(f64 value)
{
    // Written as a negated comparison so that NaN lands here too and becomes 0. Casting a value
    // outside the int range would be undefined, so -3e9 gives INT_MIN, while 2.9 simply becomes 2.
    if (!(value > (f64)INT_MIN))
        return value != value ? 0 : INT_MIN;
    return value >= (f64)INT_MAX ? INT_MAX : (s32)value;
}

// A per-particle percentage in [0, variation) in steps of 0.01; one draw when variation > 0.
f32 drawVariation(f32 variation)
{
    if (!(variation > 0))
        return 0;
    // A variation of 2.5 gives n = 250, so the result runs from 0 to 2.49.
    const s32 n = truncated((f64)variation * 100);
    const s32 r = os::Randomizer::rand();
    // Below 0.01 n is 0 and the modulo would divide by zero. The number has been drawn by then, so
    // such a variation still uses one up.
    return n == 0 ? 0.0f : (f32)(r % n) / 100.0f;
}

// dt since the last call (the first call only starts the clock: 0).
u32 advance(u32& lastTime, u32 now)
{
    // Zero stands for "not started", so a call at time 0 leaves the clock unstarted.
    if (lastTime == 0) {
        lastTime = now;
        return 0;
    }
    // Unsigned subtraction survives a wrap of the timer: from 4294967290 to 4 is 10.
    const u32 dt = now - lastTime;
    lastTime = now;
    return dt;
}

} // namespace

CParticleAttractionAffector::CParticleAttractionAffector(const core::vector3d<f32>& point, f32 speed, bool attract,
                                                         bool affectX, bool affectY, bool affectZ)
    : Point(point), Speed(speed), AffectX(affectX), AffectY(affectY), AffectZ(affectZ), Attract(attract),
      LastTime(0)
{
}

void CParticleAttractionAffector::affect(u32 now, SParticle* particles, u32 count)
{
    // Read before advance overwrites LastTime. The clock also runs while the affector is disabled,
    // so enabling it again does not apply the whole pause in one jump.
    const bool first = LastTime == 0;
    const u32 dt = advance(LastTime, now);
    if (first || !Enabled || count == 0)
        return;
    // Times are in milliseconds and Speed is per second: 20 ms at speed 50 moves a particle by 1.
    const f32 k = (f32)dt / 1000.0f * Speed;
    for (u32 i = 0; i < count; ++i) {
        core::vector3d<f32> v = Point - particles[i].position;
        const f32 lengthSQ = v.dotProduct(v);
        // A particle exactly on the point has no direction; skipping the division leaves v at zero
        // and the particle in place.
        if (lengthSQ != 0)
            v *= 1.0f / std::sqrt(lengthSQ);
        v *= Attract ? k : -k;
        // The direction was normalised over all three axes, so switching one off shortens the move
        // and does not redirect it.
        if (AffectX)
            particles[i].position.X += v.X;
        if (AffectY)
            particles[i].position.Y += v.Y;
        if (AffectZ)
            particles[i].position.Z += v.Z;
    }
}

// A time of 0 becomes 1, since affect divides by it.
CParticleFadeOutAffector::CParticleFadeOutAffector(video::SColor targetColor, u32 timeNeededToFadeOut)
    : TargetColor(targetColor), FadeOutTime(timeNeededToFadeOut ? (f32)timeNeededToFadeOut : 1.0f)
{
}

void CParticleFadeOutAffector::affect(u32 now, SParticle* particles, u32 count)
{
    if (!Enabled)
        return;
    for (u32 i = 0; i < count; ++i) {
        const f32 remaining = (f32)(particles[i].deathTime - now);
        if (!(remaining < FadeOutTime))
            continue;
        f32 d = remaining / FadeOutTime;
        d = d < 0 ? 0 : (d > 1 ? 1 : d);
        // With FadeOutTime 1000 and 250 ms left, d is 0.25 and the blend weight 0.75. Starting
        // from startColor and not from the current colour keeps repeated calls from compounding.
        particles[i].color = particle::blend(particles[i].startColor, TargetColor, 1.0f - d);
    }
}

void CParticleFadeOutAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addColor("TargetColor", TargetColor);
    out->addFloat("FadeOutTime", FadeOutTime);
}

// Returns the index after the last attribute taken, so a caller can go on reading there. If the
// first name does not match, nothing is taken and startIndex comes back.
s32 CParticleFadeOutAffector::deserializeAttributes(s32 startIndex, io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions*)
{
    s32 i = startIndex;
    if (!named(in, i, "TargetColor"))
        return i;
    TargetColor = in->getColor(i++);
    if (named(in, i, "FadeOutTime"))
        FadeOutTime = in->getFloat(i++);
    return i;
}

CParticleGravityAffector::CParticleGravityAffector(const core::vector3d<f32>& gravity, u32 timeForceLost)
    : TimeForceLost((f32)timeForceLost), Gravity(gravity)
{
}

void CParticleGravityAffector::affect(u32 now, SParticle* particles, u32 count)
{
    if (!Enabled)
        return;
    for (u32 i = 0; i < count; ++i) {
        SParticle& p = particles[i];
        const f32 age = (f32)(now - p.birthTime);
        // With no time to lose the force in, the start velocity holds from birth (not 0 / 0).
        f32 f = 0;
        if (TimeForceLost != 0) {
            f32 c = age / TimeForceLost;
            c = c > 1 ? 1 : c;
            // c is negative only when TimeForceLost was read in as a negative number; f then stays
            // at 1.
            f = c < 0 ? 1 : 1 - c;
        }
        // The velocity starts as Gravity and moves to startVelocity as f falls from 1 to 0. At age
        // 250 of 1000, f is 0.75: three quarters Gravity, one quarter startVelocity.
        p.velocity = p.startVelocity + (Gravity - p.startVelocity) * f;
    }
}

void CParticleGravityAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Gravity", Gravity);
    out->addFloat("TimeForceLost", TimeForceLost);
}

s32 CParticleGravityAffector::deserializeAttributes(s32 startIndex, io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions*)
{
    s32 i = startIndex;
    if (!named(in, i, "Gravity"))
        return i;
    Gravity = in->getVector3d(i++);
    if (named(in, i, "TimeForceLost"))
        TimeForceLost = in->getFloat(i++);
    return i;
}

CParticleRotationAffector::CParticleRotationAffector(const core::vector3d<f32>& speed,
                                                     const core::vector3d<f32>& pivotPoint)
    : PivotPoint(pivotPoint), Speed(speed), LastTime(0)
{
}

void CParticleRotationAffector::affect(u32 now, SParticle* particles, u32 count)
{
    const bool first = LastTime == 0;
    const u32 dt = advance(LastTime, now);
    if (first || !Enabled || count == 0)
        return;
    const f32 s = (f32)dt / 1000.0f;
    for (u32 i = 0; i < count; ++i) {
        core::vector3d<f32>& p = particles[i].position;
        // Each turn works on the position left by the one before, so the order X, Y, Z is part of
        // the result. An axis with zero speed is skipped.
        if (Speed.X != 0)
            particle::turnYZ(p, PivotPoint, (f64)(s * Speed.X));
        if (Speed.Y != 0)
            particle::turnXZ(p, PivotPoint, (f64)(s * Speed.Y));
        if (Speed.Z != 0)
            particle::turnXY(p, PivotPoint, (f64)(s * Speed.Z));
    }
}

CParticleSizeAffector::CParticleSizeAffector(f32 targetSize, f32 variation, u32 growForTime, u32 fadeForTime)
    : TargetSize(targetSize), Variation(variation), GrowForTime((f32)growForTime), FadeForTime((f32)fadeForTime)
{
}

void CParticleSizeAffector::affect(u32 now, SParticle* particles, u32 count)
{
    if (!Enabled)
        return;
    for (u32 i = 0; i < count; ++i) {
        SParticle& p = particles[i];
        // The draw happens only in a call whose time equals the birth time, so a particle keeps
        // one variation for life.
        if (p.birthTime == now)
            p.sizeVariation = drawVariation(Variation);
        // The variation is a percentage taken off: target 10 with variation 20 gives 8.
        const f32 s = TargetSize + (TargetSize * p.sizeVariation) / -100.0f;
        p.size = s;
        const f32 age = (f32)(now - p.birthTime);
        // Grows linearly from zero: size 8 at age 250 of 1000 is 2. A time of 0 turns the phase
        // off.
        if (GrowForTime > 0 && age < GrowForTime)
            p.size = s * age / GrowForTime;
        const f32 remaining = (f32)(p.deathTime - now);
        // Replaces the grown size and does not scale it, so fading wins where both phases overlap.
        if (FadeForTime > 0 && remaining < FadeForTime)
            p.size = s * remaining / FadeForTime;
    }
}

void CParticleSizeAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addFloat("TargetSize", TargetSize);
    out->addFloat("Variation", Variation);
    out->addFloat("GrowForTime", GrowForTime);
    out->addFloat("FadeForTime", FadeForTime);
}

s32 CParticleSizeAffector::deserializeAttributes(s32 startIndex, io::IAttributes* in,
                                                 io::SAttributeReadWriteOptions*)
{
    // The two tables run in parallel and follow the order in which serializeAttributes writes.
    // Reading stops at the first name that differs, and the remaining fields keep their values.
    f32* const fields[] = {&TargetSize, &Variation, &GrowForTime, &FadeForTime};
    const char* const names[] = {"TargetSize", "Variation", "GrowForTime", "FadeForTime"};
    s32 i = startIndex;
    for (u32 f = 0; f < 4 && named(in, i, names[f]); ++f)
        *fields[f] = in->getFloat(i++);
    return i;
}

// Zero picks the default of 1000 here, whereas setSpinTime(0) stops the spin.
CParticleSpinAffector::CParticleSpinAffector(u32 spinTime, f32 variation)
    : SpinTime(spinTime ? spinTime : 1000), Variation(variation)
{
}

void CParticleSpinAffector::setSpinTime(f32 time)
{
    // The negated test sends NaN to 0 as well. The upper bound keeps the cast within u32.
    if (!(time > 0))
        SpinTime = 0;
    else
        SpinTime = time >= 4294967295.0f ? 0xFFFFFFFFu : (u32)time;
}

void CParticleSpinAffector::affect(u32 now, SParticle* particles, u32 count)
{
    if (!Enabled)
        return;
    for (u32 i = 0; i < count; ++i) {
        SParticle& p = particles[i];
        if (p.birthTime == now)
            p.spinVariation = drawVariation(Variation);
        p.spinAngle = 0;
        const f32 time = (f32)SpinTime;
        // Shortens the turn by the particle's percentage: 1000 with a variation of 20 gives a
        // period of 800. A period below 1 would break the modulo, so the angle then stays 0.
        const s32 period = truncated((f64)(time + (time * p.spinVariation) / -100.0f));
        if (period >= 1) {
            const s32 age = (s32)(now - p.birthTime);
            // At age 1000 with period 800 the remainder is 200, a quarter turn, or about 1.57
            // radians.
            p.spinAngle = (f32)(age % period) / (f32)period * 3.1415927f * 2;
        }
    }
}

void CParticleSpinAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    // Saved as a float, so spin times above 16777216 may be rounded.
    out->addFloat("SpinTime", (f32)SpinTime);
    out->addFloat("Variation", Variation);
}

s32 CParticleSpinAffector::deserializeAttributes(s32 startIndex, io::IAttributes* in,
                                                 io::SAttributeReadWriteOptions*)
{
    s32 i = startIndex;
    if (!named(in, i, "SpinTime"))
        return i;
    // Goes through setSpinTime so that a stored value gets the same range limits as one set by a
    // caller.
    setSpinTime(in->getFloat(i++));
    if (named(in, i, "Variation"))
        Variation = in->getFloat(i++);
    return i;
}

} // namespace scene
} // namespace eng
