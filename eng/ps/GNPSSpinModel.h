/*
 * Gives each newborn a spin rate, a start angle and an axis, then updates the angle at every step,
 * either by adding the rate or by following the velocity. The pivot is computed from Size and
 * BaseSize and the motion angle from Velocity, so at birth the size and motion models have to run
 * before initPSpin(). Rates and phases are given in degrees, while SpinAngle and MotionAngleOffset
 * are in radians.
 */
#pragma once
// Spin of the second flavour: a rate in degrees per second times its curve, a start angle
// drawn, given or taken from the on-screen motion, and a pivot that scales with the particle.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/ScaleCurve.h"

#include <cmath>

namespace eng {
namespace ps {

template <class T>
class GNPSSpinModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    // "StartAngleType" values.
    enum { START_RANDOM = 0, START_PHASE = 1, START_MOTION = 2 };

    GNPSSpinModel()
    {
        this->registerParameter("SpinTime", &SpinTime);
        this->registerParameter("SpinVariation", &SpinVariation);
        this->registerParameter("SpinPhase", &SpinPhase);
        this->registerParameter("SpinPhaseVariation", &SpinPhaseVariation);
        this->registerParameter("SpinAxis", &SpinAxis);
        this->registerParameter("SpinAxisVariation", &SpinAxisVariation);
        this->registerParameter("StartAngleType", &StartAngleType);
        this->registerParameter("SpinKeepAlignedToMotion", &SpinKeepAlignedToMotion);
        this->registerParameter("ViewRotMatrix", &ViewRotMatrix);
        this->registerParameter("SpinPivotPoint", &SpinPivotPoint);
        this->registerParameter("SpinScaleOverLife", &SpinScaleOverLife);
        this->registerParameter("SpinScale", &SpinScale);
        this->registerParameter("SpinAxisInLocalSpace", &SpinAxisInLocalSpace);
        this->registerParameter("AlignUpToVelocity", &AlignUpToVelocity);
        this->registerParameter("KeepAlignUpToVelocity", &KeepAlignUpToVelocity);
        this->registerParameter("UpVector", &UpVector);
    }

    // The switches are integers: 0 and negative values mean off.
    bool isSpinAxisInLocalSpace() const override { return SpinAxisInLocalSpace > 0; }
    bool isAlignUp() const override { return AlignUpToVelocity > 0; }
    bool isKeepAlignUp() const override { return KeepAlignUpToVelocity > 0; }
    const core::vector3d<f32>* getUpVector() const override { return &UpVector; }

    void initPSpinModel() override {}

    void initPSpin(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        for (; first != last; ++first) {
            T& p = *first;
            const f32 s = SpinVariation;
            // SpinTime is used as a rate: 90 with a variation of 30 gives 60 to 120 degrees per
            // second.
            const f32 rate = s == 0 ? SpinTime : SpinTime + ((2 * s) * random.rand() - s);
            // The rate is kept without its curve factor, because applyPSpin() scales it afresh at
            // each step and would otherwise compound the factors.
            p.BaseSpinRate = rate;
            p.SpinRate = rate * spinScale(p);
            p.SpinPivot = pivot(p);
            const f32 v = SpinPhaseVariation;
            const f32 phase = v == 0 ? 0 : (2 * v) * random.rand() - v;
            // A phase of 90 degrees becomes 90 / 180 * Pi, about 1.571 radians.
            const f32 a = ((SpinPhase + phase) / 180) * Pi;
            switch (StartAngleType) {
            case START_RANDOM: {
                // Draws from 0 to 1 cover a full turn. The phase is not used here, though its draw
                // has been made when there is a variation.
                const f32 r = random.rand();
                p.SpinAngle = (r + r) * Pi;
                break;
            }
            case START_PHASE:
                p.SpinAngle = a;
                break;
            case START_MOTION:
                p.SpinAngle = motionAngle(p.Velocity) + a;
                p.MotionAngleOffset = a;
                break;
            default:
                p.SpinAngle = 0;
                break;
            }
            // Stores the gap between the start angle and the motion angle, so an aligned particle
            // carries on from its start angle without a jump. START_MOTION has already stored that
            // gap, which is the phase itself.
            if (StartAngleType != START_MOTION && SpinKeepAlignedToMotion >= 1)
                p.MotionAngleOffset = p.SpinAngle - motionAngle(p.Velocity);
            p.RotationAxis = drawAxis(random);
        }
    }

    void applyPSpin(ParticleItt first, ParticleItt last) override
    {
        const f32 dt = this->DeltaTime;
        for (; first != last; ++first) {
            T& p = *first;
            // Refreshed at each step because Size follows its own curve.
            p.SpinPivot = pivot(p);
            if (SpinKeepAlignedToMotion >= 1) {
                // The angle is replaced, not added to, so aligned particles ignore the spin rate
                // and its curve.
                p.SpinAngle = motionAngle(p.Velocity) + p.MotionAngleOffset;
                continue;
            }
            p.SpinRate = p.BaseSpinRate * spinScale(p);
            // 180 degrees per second over a step of 0.5 adds about 1.571 radians.
            if (p.SpinRate != 0)
                p.SpinAngle += ((p.SpinRate / 180) * Pi) * dt;
        }
    }

    f32 SpinTime = 0;
    f32 SpinVariation = 0;
    f32 SpinPhase = 0;
    f32 SpinPhaseVariation = 0;
    core::vector3df SpinAxis;
    core::vector3df SpinAxisVariation;
    s32 StartAngleType = START_RANDOM;
    s32 SpinKeepAlignedToMotion = 0;
    core::CMatrix4<f32> ViewRotMatrix;
    core::vector3df SpinPivotPoint;
    s32 SpinScaleOverLife = 0;
    FloatScaleCurve* SpinScale = nullptr;
    s32 SpinAxisInLocalSpace = 0;
    s32 AlignUpToVelocity = 0;
    s32 KeepAlignUpToVelocity = 0;
    core::vector3df UpVector;

private:
    static constexpr f32 Pi = 3.1415927f;

    f32 spinScale(const T& p) const { return sampleScale(SpinScale, SpinScaleOverLife, this->CurrentTime, p); }

    // The pivot in units of the size drawn at birth; an axis born without size has none.
    core::vector3df pivot(const T& p) const
    {
        // Size 1.5 on a base of 3 gives 0.5, which halves the pivot on that axis; the test avoids
        // a division by zero.
        const auto ratio = [](f32 size, f32 base) { return base == 0 ? 0.0f : size / base; };
        return core::vector3df(ratio(p.Size.X, p.BaseSize.X), ratio(p.Size.Y, p.BaseSize.Y),
                               ratio(p.Size.Z, p.BaseSize.Z)) *
               SpinPivotPoint;
    }

    // The signed angle of the velocity's direction on screen.
    f32 motionAngle(const core::vector3df& v) const
    {
        const f32* R = ViewRotMatrix.pointer();
        // Only the rotation part is applied, as a velocity has no place to translate, and the
        // depth component is not needed.
        f32 x = R[0] * v.X + R[4] * v.Y + R[8] * v.Z;
        f32 y = R[1] * v.X + R[5] * v.Y + R[9] * v.Z;
        const f32 length = std::sqrt(x * x + y * y);
        // A velocity that is zero or points along the view axis has no direction on screen; x and
        // y stay 0 and the result is acos(0), a quarter turn.
        if (length != 0) {
            x /= length;
            y /= length;
        }
        // Rounding can leave y just beyond 1, where acos gives NaN.
        const double clamped = y > 1 ? 1.0 : y < -1 ? -1.0 : static_cast<double>(y);
        const f32 c = static_cast<f32>(std::acos(clamped));
        // The angle is measured from the screen's y axis: (0, 1) gives 0, (1, 0) gives Pi / 2 and
        // (-1, 0) gives -Pi / 2. acos sees y alone, so the sign of x has to tell the two sides
        // apart.
        return x < 0 ? -c : c;
    }

    core::vector3df drawAxis(PSRandom& random) const
    {
        const f32 r1 = random.rand(), r2 = random.rand(), r3 = random.rand();
        core::vector3df axis(SpinAxis.X + ((2 * SpinAxisVariation.X) * r1 - SpinAxisVariation.X),
                             SpinAxis.Y + ((2 * SpinAxisVariation.Y) * r2 - SpinAxisVariation.Y),
                             SpinAxis.Z + ((2 * SpinAxisVariation.Z) * r3 - SpinAxisVariation.Z));
        // The spread is added before normalising, so it tilts the axis and leaves no trace in its
        // length.
        axis.normalize();
        const core::CMatrix4<f32>* world = this->getWorldMatrixPtr();
        // A local axis is turned by the node once, at birth; later turns of the node do not reach
        // the stored axis.
        if (SpinAxisInLocalSpace && world)
            world->rotateVect(axis);
        return axis;
    }
};

} // namespace ps
} // namespace eng
