/*
 * Declares six ways to change particles that already exist, all behind the one IParticleAffector
 * interface: a caller passes affect the current time and an array of count particles, and getType
 * tells which kind of affector it holds. Settings come in through the constructor and can be
 * replaced between two calls by the inline setters, which store them as given. Attraction and
 * rotation also keep a LastTime in the object, while the other four hold nothing but settings.
 * Those four override the methods that write and read attributes; attraction and rotation leave
 * that to the interface.
 */
#pragma once
// The particle affectors: attraction, fade-out, gravity, rotation, size and spin.
#include "eng/scene/IParticleEmitter.h"

namespace eng {
namespace scene {

// Pulls positions toward a point (pushes them away when attract is off).
class CParticleAttractionAffector : public IParticleAffector {
public:
    // The attract flag comes before the three axis flags here but is declared after them below.
    // All four are bool, so arguments in the wrong order still compile.
    CParticleAttractionAffector(const core::vector3d<f32>& point, f32 speed, bool attract, bool affectX,
                                bool affectY, bool affectZ);
    void affect(u32 now, SParticle* particles, u32 count) override;
    void setPoint(const core::vector3d<f32>& point) { Point = point; }
    void setAttract(bool attract) { Attract = attract; }
    void setAffectX(bool on) { AffectX = on; }
    void setAffectY(bool on) { AffectY = on; }
    void setAffectZ(bool on) { AffectZ = on; }
    // A reference to the member: it shows later setPoint calls and ends with the affector, so copy
    // it to keep a value.
    const core::vector3d<f32>& getPoint() const { return Point; }
    bool getAttract() const { return Attract; }
    bool getAffectX() const { return AffectX; }
    bool getAffectY() const { return AffectY; }
    bool getAffectZ() const { return AffectZ; }
    void setSpeed(f32 speed) { Speed = speed; }
    f32 getSpeed() const { return Speed; }
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_ATTRACT; }

private:
    core::vector3d<f32> Point;
    f32 Speed;
    bool AffectX, AffectY, AffectZ, Attract;
    // A u32 like the now of affect, so a difference of the two taken in u32 stays right when the
    // clock wraps: 10 minus 4294967290 gives 16.
    u32 LastTime;
};

// Blends the colour toward a target colour in the last part of a particle's life.
class CParticleFadeOutAffector : public IParticleAffector {
public:
    // The time arrives as u32 but is held as f32, which is exact for whole numbers up to 16777216.
    CParticleFadeOutAffector(video::SColor targetColor, u32 timeNeededToFadeOut);
    void affect(u32 now, SParticle* particles, u32 count) override;
    void setTargetColor(const video::SColor& color) { TargetColor = color; }
    void setFadeOutTime(f32 time) { FadeOutTime = time; }
    const video::SColor& getTargetColor() const { return TargetColor; }
    f32 getFadeOutTime() const { return FadeOutTime; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleAffector::deserializeAttributes;
    // Declaring this override would hide the interface's other overloads of the same name; the
    // using line keeps them callable on this class.
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_FADE_OUT; }

private:
    video::SColor TargetColor;
    f32 FadeOutTime;
};

// Blends the velocity from the gravity vector at birth to the start velocity.
class CParticleGravityAffector : public IParticleAffector {
public:
    // Gravity is the first argument, though TimeForceLost is the first member. Members are
    // initialised in the order of their declaration, whatever order an initialiser list has.
    CParticleGravityAffector(const core::vector3d<f32>& gravity, u32 timeForceLost);
    void affect(u32 now, SParticle* particles, u32 count) override;
    void setTimeForceLost(f32 time) { TimeForceLost = time; }
    void setGravity(const core::vector3d<f32>& gravity) { Gravity = gravity; }
    f32 getTimeForceLost() const { return TimeForceLost; }
    const core::vector3d<f32>& getGravity() const { return Gravity; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleAffector::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_GRAVITY; }

private:
    f32 TimeForceLost;
    core::vector3d<f32> Gravity;
};

// Turns positions about a pivot, in degrees per second about each axis.
class CParticleRotationAffector : public IParticleAffector {
public:
    // Speed first, pivot second. Both are vectors of the same type, so the compiler does not
    // notice when they are swapped.
    CParticleRotationAffector(const core::vector3d<f32>& speed, const core::vector3d<f32>& pivotPoint);
    void affect(u32 now, SParticle* particles, u32 count) override;
    void setPivotPoint(const core::vector3d<f32>& point) { PivotPoint = point; }
    void setSpeed(const core::vector3d<f32>& speed) { Speed = speed; }
    const core::vector3d<f32>& getPivotPoint() const { return PivotPoint; }
    const core::vector3d<f32>& getSpeed() const { return Speed; }
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_ROTATE; }

private:
    core::vector3d<f32> PivotPoint;
    core::vector3d<f32> Speed;
    u32 LastTime;
};

// Grows particles to a target size, shrinks them at the end of their life.
class CParticleSizeAffector : public IParticleAffector {
public:
    // The two times are u32 here and f32 in the members and setters, so a fraction of a time unit
    // can be set only through the setters.
    CParticleSizeAffector(f32 targetSize, f32 variation, u32 growForTime, u32 fadeForTime);
    void affect(u32 now, SParticle* particles, u32 count) override;
    void setTargetSize(f32 size) { TargetSize = size; }
    void setVariation(f32 variation) { Variation = variation; }
    void setGrowForTime(f32 time) { GrowForTime = time; }
    void setFadeForTime(f32 time) { FadeForTime = time; }
    f32 getTargetSize() const { return TargetSize; }
    f32 getVariation() const { return Variation; }
    f32 getGrowForTime() const { return GrowForTime; }
    f32 getFadeForTime() const { return FadeForTime; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleAffector::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_SIZE; }

private:
    f32 TargetSize;
    f32 Variation;
    f32 GrowForTime;
    f32 FadeForTime;
};

// A spin angle of one full turn per period.
class CParticleSpinAffector : public IParticleAffector {
public:
    // The period is a whole number here as in the member, so nothing is cut off; setSpinTime takes
    // an f32 and does cut.
    CParticleSpinAffector(u32 spinTime, f32 variation);
    void affect(u32 now, SParticle* particles, u32 count) override;
    // Stored truncated; negatives as 0.
    void setSpinTime(f32 time);
    void setVariation(f32 variation) { Variation = variation; }
    // Converts the stored whole number back, so a set followed by a get can differ: after
    // setSpinTime(250.9f) this gives 250.
    f32 getSpinTime() const { return (f32)SpinTime; }
    f32 getVariation() const { return Variation; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleAffector::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_SPIN; }

private:
    // Held as a whole number, unlike the f32 times of the other affectors, so a period below 1
    // becomes 0.
    u32 SpinTime;
    f32 Variation;
};

} // namespace scene
} // namespace eng
