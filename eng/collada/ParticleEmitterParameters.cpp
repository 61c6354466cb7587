/*
 * Turns an emitter record into the named parameters of a particle system. Most values pass
 * straight through setEmitterParameters, while helpers handle the emitter shape, the direction and
 * the spin, where a type code decides which array slots are used and what they mean. Parameters
 * that a type has no use for are mostly not written, so the system keeps the values it had for
 * them.
 */
#include "eng/collada/ParticleEmitterParameters.h"

#include "eng/collada/SParticleAnimationScaling.h"
#include "eng/core/vector3d.h"

namespace eng {
namespace collada {

namespace {

typedef ps::IParticleContext<ps::SParticle> Context;

void setDomain(Context& system, const SEmitter& e)
{
    system.setParameter("EmitterType", s32(e.EmitterType));
    // The slots of DomainSize change meaning with the type: the height is slot 2 for type 0 but
    // slot 1 for type 2. An unknown type sets only EmitterType.
    switch (e.EmitterType) {
    case 0:
        system.setParameter("RadiusLength", e.DomainSize[0]);
        system.setParameter("Width", e.DomainSize[1]);
        system.setParameter("Height", e.DomainSize[2]);
        break;
    case 1:
        system.setParameter("RadiusLength", e.DomainSize[0]);
        break;
    case 2:
        system.setParameter("RadiusLength", e.DomainSize[0]);
        system.setParameter("Height", e.DomainSize[1]);
        break;
    default:
        break;
    }
}

void setDirection(Context& system, const SEmitter& e)
{
    // Type 2 takes its variation from slot 1 and leaves Direction as it is. Type 1 uses slots 0 to
    // 2 as the vector and slot 3 as the variation.
    switch (e.DirectionType) {
    case 2:
        system.setParameter("DirectionVariation", e.Direction[1]);
        break;
    case 1:
        system.setParameter("Direction", core::vector3df(e.Direction[0], e.Direction[1], e.Direction[2]));
        system.setParameter("DirectionVariation", e.Direction[3]);
        break;
    case 0:
        // A zero direction sends each particle its own random way.
        system.setParameter("Direction", core::vector3df(0, 0, 0));
        break;
    default:
        break;
    }
}

void setSpin(Context& system, const SEmitter& e)
{
    system.setParameter("SpinTime", e.SpinTime);
    system.setParameter("SpinVariation", e.SpinVariation);
    system.setParameter("SpinPhase", e.SpinPhase);
    system.setParameter("SpinPhaseVariation", e.SpinPhaseVariation);
    system.setParameter("SpinAxisType", s32(e.SpinAxisType));
    // The record's axis and its variation count only for type 1. For other types both are still
    // written, as zeros, so no axis from an earlier emitter remains in the system.
    const bool given = e.SpinAxisType == 1;
    core::vector3df axis;
    if (given)
        axis = core::vector3df(e.SpinAxis[0], e.SpinAxis[1], e.SpinAxis[2]);
    system.setParameter("SpinAxis", axis);
    system.setParameter("SpinAxisVariation", given ? e.SpinAxis[3] : 0.0f);
}

} // namespace

void setEmitterParameters(Context& system, const SEmitter& e)
{
    setDomain(system, e);
    system.setParameter("MaxParticles", s32(e.MaxParticles));
    system.setParameter("BirthRate", e.BirthRate);
    system.setParameter("Life", e.Life);
    system.setParameter("LifeVariation", e.LifeVariation);
    system.setParameter("TargetSize", e.TargetSize);
    system.setParameter("SizeVariation", e.SizeVariation);
    system.setParameter("SizeGrowthTime", e.SizeGrowthTime);
    system.setParameter("SizeFadeTime", e.SizeFadeTime);
    system.setParameter("Speed", e.Speed);
    system.setParameter("SpeedVariation", e.SpeedVariation);
    setDirection(system, e);
    system.setParameter("AnimKeyMappingType", SParticleAnimationScaling::E_METHOD(e.AnimKeyMappingType));
    system.setParameter("AnimOffset", e.AnimOffset);
    system.setParameter("AnimOffsetVariation", e.AnimOffsetVariation);
    system.setParameter("AnimLength", e.AnimLength);
    system.setParameter("AnimLengthVariation", e.AnimLengthVariation);
    // A multiplier of 0 in the record is passed on as 1, leaving the scale unchanged; other
    // values, such as 0.5, go through as they are.
    system.setParameter("AnimScaleMultiplier", e.AnimScaleMultiplier == 0 ? 1.0f : e.AnimScaleMultiplier);
    system.setParameter("AnimScaleMultiplierVariation", e.AnimScaleMultiplierVariation);
    setSpin(system, e);
}

} // namespace collada
} // namespace eng
