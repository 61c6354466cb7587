/*
 * Gives newborn particles a velocity and a noise amplitude, then moves them at each step.
 * initPMotion() makes the lasting draws; applyPMotion() changes Position alone, adding the
 * velocity and a fresh random offset, both scaled by DeltaTime and by the curves as they stand at
 * that moment. Both use the context's generator, so adding or removing a draw shifts every number
 * drawn after it.
 */
#pragma once
// Motion of the second flavour: a direction with a per-axis spread, speed and random noise,
// each scaled by its curve.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSRotate.h"
#include "eng/ps/ScaleCurve.h"

namespace eng {
namespace ps {

template <class T>
class GNPSMotionModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    GNPSMotionModel()
    {
        this->registerParameter("Direction", &Direction);
        this->registerParameter("DirectionVariation", &DirectionVariation);
        this->registerParameter("MotionRandom", &MotionRandom);
        this->registerParameter("MotionRandomVariation", &MotionRandomVariation);
        this->registerParameter("SpeedScaleOverLife", &SpeedScaleOverLife);
        this->registerParameter("MotionRandomScaleOverLife", &MotionRandomScaleOverLife);
        this->registerParameter("SpeedScale", &SpeedScale);
        this->registerParameter("MotionRandomScale", &MotionRandomScale);
        this->registerParameter("Speed", &Speed);
        this->registerParameter("SpeedVariation", &SpeedVariation);
    }

    void initPMotionModel() override {}

    void initPMotion(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        // Drawn once before the loop, so the whole batch shares one noise offset. A variation of 2
        // gives -2 to 2 for draws from 0 to 1.
        const f32 noise = (2 * MotionRandomVariation) * random.rand() - MotionRandomVariation;
        // Only exact zeros in both vectors select this mode. It leaves EmitDirection untouched and
        // skips the world rotation and the speed curve at birth.
        const bool randomDirection = Direction == core::vector3df(0, 0, 0) &&
                                     DirectionVariation == core::vector3df(0, 0, 0);
        for (; first != last; ++first) {
            const f32 s = SpeedVariation;
            // Speed 10 with a variation of 2 gives 8 to 12; without variation no number is drawn.
            const f32 speed = s == 0 ? Speed : Speed + ((2 * s) * random.rand() - s);
            if (randomDirection) {
                first->Velocity = ps::randomDirection(random) * speed;
                // No noise for particles without a direction.
                first->NoiseAmplitude = 0;
                continue;
            }
            const f32 r1 = random.rand(), r2 = random.rand(), r3 = random.rand();
            // A draw of 0.5 leaves the axis at Direction; 0 and 1 move it by the full variation
            // down or up.
            core::vector3df d(Direction.X + DirectionVariation.X * ((r1 + r1) - 1),
                              Direction.Y + DirectionVariation.Y * ((r2 + r2) - 1),
                              Direction.Z + DirectionVariation.Z * ((r3 + r3) - 1));
            if (const core::CMatrix4<f32>* world = this->getWorldMatrixPtr())
                world->rotateVect(d);
            // Normalising after the rotation removes any length the matrix or the spread added, so
            // the direction does not alter the speed.
            d.normalize();
            first->EmitDirection = d;
            first->Velocity = d * speed * speedScale(*first);
            first->NoiseAmplitude = (MotionRandom + noise) * noiseScale(*first);
        }
    }

    void applyPMotion(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        const f32 dt = this->DeltaTime;
        for (; first != last; ++first) {
            // Velocity may already hold the curve's factor from birth, and the current factor
            // multiplies it again.
            first->Position += (first->Velocity * dt) * speedScale(*first);
            // The three draws are made even when the amplitude is 0, so each particle takes the
            // same count per step.
            const f32 r1 = random.rand(), r2 = random.rand(), r3 = random.rand();
            const f32 k = first->NoiseAmplitude;
            // Centred on zero: amplitude 4 and a draw of 0.75 give 4 * 0.25 = 1 per unit of time.
            const core::vector3df n(k * (r1 - 0.5f), k * (r2 - 0.5f), k * (r3 - 0.5f));
            first->Position += (n * dt) * noiseScale(*first);
        }
    }

    core::vector3df Direction;
    core::vector3df DirectionVariation;
    f32 MotionRandom = 0;
    f32 MotionRandomVariation = 0;
    s32 SpeedScaleOverLife = 0;
    s32 MotionRandomScaleOverLife = 0;
    // May stay null; this class passes the pointer to sampleScale() and does not delete it.
    FloatScaleCurve* SpeedScale = nullptr;
    FloatScaleCurve* MotionRandomScale = nullptr;
    f32 Speed = 0;
    f32 SpeedVariation = 0;

private:
    f32 speedScale(const T& p) const { return sampleScale(SpeedScale, SpeedScaleOverLife, this->CurrentTime, p); }
    f32 noiseScale(const T& p) const
    {
        return sampleScale(MotionRandomScale, MotionRandomScaleOverLife, this->CurrentTime, p);
    }
};

} // namespace ps
} // namespace eng
