#pragma once
#include "eng/core/SColor.h"
#include "eng/core/vector3d.h"
#include "eng/io/IAttributeExchangingObject.h"

namespace eng {
namespace scene {

// One live particle, copied by value.
struct SParticle {
    core::vector3d<f32> position;
    // Units per millisecond.
    core::vector3d<f32> velocity;
    u32 birthTime;
    u32 deathTime;
    video::SColor color;
    video::SColor startColor;
    core::vector3d<f32> startVelocity;
    f32 size;
    f32 sizeVariation;
    f32 spinAngle;
    f32 spinVariation;
};

enum E_PARTICLE_EMITTER_TYPE {
    EPET_POINT = 0,
    EPET_ANIMATED_MESH,
    EPET_BOX,
    EPET_CYLINDER,
    EPET_MESH,
    EPET_RING,
    EPET_SPHERE,
    EPET_COUNT
};

// The emitter names, then a null entry.
extern const char* const ParticleEmitterTypeNames[];

// Creates the particles of a particle system node.
class IParticleEmitter : public virtual io::IAttributeExchangingObject {
public:
    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = nullptr) const override {}
    using io::IAttributeExchangingObject::deserializeAttributes;

    // The new particles' count; the array is the emitter's own until its next call.
    virtual s32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) = 0;
    virtual void setDirection(const core::vector3d<f32>& direction) = 0;
    virtual void setMinParticlesPerSecond(u32 count) = 0;
    virtual void setMaxParticlesPerSecond(u32 count) = 0;
    virtual void setMinStartColor(const video::SColor& color) = 0;
    virtual void setMaxStartColor(const video::SColor& color) = 0;
    virtual const core::vector3d<f32>& getDirection() const = 0;
    virtual u32 getMinParticlesPerSecond() const = 0;
    virtual u32 getMaxParticlesPerSecond() const = 0;
    virtual const video::SColor& getMinStartColor() const = 0;
    virtual const video::SColor& getMaxStartColor() const = 0;
    // Reads the emitter's own attributes; the index of the last one read.
    virtual s32 deserializeAttributes(s32, io::IAttributes*, io::SAttributeReadWriteOptions*) { return 0; }
    virtual E_PARTICLE_EMITTER_TYPE getType() const { return EPET_POINT; }
};

enum E_PARTICLE_AFFECTOR_TYPE {
    EPAT_NONE = 0,
    EPAT_ATTRACT,
    EPAT_FADE_OUT,
    EPAT_GRAVITY,
    EPAT_ROTATE,
    EPAT_SIZE,
    EPAT_SPIN,
    EPAT_COUNT
};

// The affector names, then a null entry.
extern const char* const ParticleAffectorTypeNames[];

// Changes the live particles of a particle system node once per step.
class IParticleAffector : public virtual io::IAttributeExchangingObject {
public:
    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = nullptr) const override {}
    using io::IAttributeExchangingObject::deserializeAttributes;

    virtual void affect(u32 now, SParticle* particles, u32 count) = 0;
    virtual void setEnabled(bool enabled) { Enabled = enabled; }
    virtual bool getEnabled() const { return Enabled; }
    // Reads the affector's attributes by position from startIndex; the index after the last one read.
    virtual s32 deserializeAttributes(s32, io::IAttributes*, io::SAttributeReadWriteOptions*) { return 0; }
    virtual E_PARTICLE_AFFECTOR_TYPE getType() const = 0;

protected:
    bool Enabled = true;
};

} // namespace scene
} // namespace eng
