/*
 * Draws a spin period, a starting angle and a rotation axis for each new particle, then advances
 * only the angle on later updates. The period and axis stay as drawn, so changed parameters reach
 * only particles initialised afterwards. Draws come from the context's shared generator, and their
 * number depends on the parameters.
 */
#pragma once
// Spin: a period, a starting phase and an axis drawn at birth; the angle turns every update.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSRotate.h"

namespace eng {
namespace ps {

template <class T>
class PSpinModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    // "SpinAxisType" values.
    enum { AXIS_RANDOM = 0, AXIS_FIXED = 1, AXIS_VELOCITY = 2 };

    PSpinModel()
    {
        this->registerParameter("SpinTime", &SpinTime);
        this->registerParameter("SpinVariation", &SpinVariation);
        this->registerParameter("SpinPhase", &SpinPhase);
        this->registerParameter("SpinPhaseVariation", &SpinPhaseVariation);
        this->registerParameter("SpinAxis", &SpinAxis);
        this->registerParameter("SpinAxisVariation", &SpinAxisVariation);
        this->registerParameter("SpinAxisType", &SpinAxisType);
    }

    void initPSpinModel() override {}

    void initPSpin(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        for (; first != last; ++first) {
            // The spread is relative: a time of 2 with variation 0.5 gives periods between 1.5 and
            // 2.5. A phase of 0 therefore stays 0 whatever its variation.
            first->SpinPeriod = varied(SpinTime, SpinTime * SpinVariation, random);
            first->SpinAngle = varied(SpinPhase, SpinPhase * SpinPhaseVariation, random);
            first->RotationAxis = drawAxis(*first, random);
        }
    }

    void applyPSpin(ParticleItt first, ParticleItt last) override
    {
        const f32 dt = this->DeltaTime;
        // A period of 0 means no spin and must skip the division. With period 2 and a step of 0.5
        // the angle, in radians, grows by a quarter turn.
        for (; first != last; ++first)
            if (first->SpinPeriod != 0)
                first->SpinAngle += (6.2831855f / first->SpinPeriod) * dt;
    }

    f32 SpinTime = 0;
    f32 SpinVariation = 0;
    f32 SpinPhase = 0;
    f32 SpinPhaseVariation = 0;
    core::vector3df SpinAxis;
    f32 SpinAxisVariation = 0;
    s32 SpinAxisType = AXIS_RANDOM;

private:
    core::vector3df drawAxis(const T& p, PSRandom& random) const
    {
        if (SpinAxisType == AXIS_RANDOM)
            return randomDirection(random);
        // The velocity is read once, at birth, so it must be set before the spin is initialised.
        // Type values other than random and velocity use SpinAxis.
        core::vector3df axis = SpinAxisType == AXIS_VELOCITY ? p.Velocity : SpinAxis;
        // A variation of 0.5 passes 90 degrees, so each of the three turns stays within 45 degrees
        // either way.
        if (SpinAxisVariation * 180 > 0)
            axis = turnRandomly(axis, SpinAxisVariation * 180, random);
        return axis.normalize();
    }
};

} // namespace ps
} // namespace eng
