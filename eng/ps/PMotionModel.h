/*
 * Draws one velocity per newborn particle, then moves live particles along it by the time step.
 * The velocity is already turned by the owner's matrix at birth, so applying the motion needs only
 * Position, Velocity and DeltaTime.
 */
#pragma once
// Motion: speed and direction drawn at birth, in the owner's frame unless random.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSRotate.h"

namespace eng {
namespace ps {

template <class T>
class PMotionModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PMotionModel()
    {
        this->registerParameter("Direction", &Direction);
        this->registerParameter("DirectionVariation", &DirectionVariation);
        this->registerParameter("Speed", &Speed);
        this->registerParameter("SpeedVariation", &SpeedVariation);
    }

    void initPMotionModel() override {}

    void initPMotion(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        const core::CMatrix4<f32>* world = this->getWorldMatrixPtr();
        // Only an exactly zero Direction selects random directions; DirectionVariation and the
        // world matrix are then ignored.
        const bool randomDirection = Direction == core::vector3df(0, 0, 0);
        for (; first != last; ++first) {
            // SpeedVariation is a fraction of Speed: Speed 10 with 0.2 passes a spread of 2.
            const f32 speed = varied(Speed, Speed * SpeedVariation, random);
            if (randomDirection) {
                first->Velocity = ps::randomDirection(random) * speed;
                continue;
            }
            core::vector3df d = Direction;
            if (DirectionVariation > 0)
                d = turnRandomly(d, DirectionVariation * 180, random);
            if (world)
                world->rotateVect(d);
            // Normalising after the turns keeps the length of Direction, and any scale in the
            // matrix, out of the speed.
            first->Velocity = d.normalize() * speed;
        }
    }

    void applyPMotion(ParticleItt first, ParticleItt last) override
    {
        const f32 dt = this->DeltaTime;
        for (; first != last; ++first)
            first->Position += first->Velocity * dt;
    }

    core::vector3df Direction;
    f32 DirectionVariation = 0;
    f32 Speed = 0;
    f32 SpeedVariation = 0;
};

} // namespace ps
} // namespace eng
