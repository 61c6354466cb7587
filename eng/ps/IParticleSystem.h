#pragma once
// A composed particle system: the generator, the seed it restarts from, the owner's
// matrix and the per-frame cycle that drives the models through the context.
#include "eng/ps/IParticleContext.h"

#include <algorithm>

namespace eng {
namespace ps {

template <class T>
class IParticleSystem : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PSRandom* getPRand() override { return &Random; }
    ~IParticleSystem() override = default;

    // Restarts at time 0 with the seed, no particles and every model prepared.
    virtual void init()
    {
        Random.seed(Seed);
        this->PreviousTime = 0;
        this->CurrentTime = 0;
        this->initGenerationModel();
        this->initPSizeModel();
        this->initPColorModel();
        this->initPEmitterModel();
        this->initPMotionModel();
        this->initPForcesModel();
        this->initPSpinModel();
        this->initPLifeModel();
        this->initPRenderDataModel();
    }

    // Advances to absolute time t in seconds; an earlier t rewinds (see rewind).
    virtual void update(f32 t)
    {
        if (t - this->CurrentTime < 0)
            rewind(t);
        this->PreviousTime = this->CurrentTime;
        this->CurrentTime = t;
        this->DeltaTime = this->CurrentTime - this->PreviousTime;
        bear(this->generateParticles());
        auto& particles = this->Particles;
        this->applyPLife(particles.begin(), particles.end());
        particles.erase(compact(particles.begin(), particles.end()), particles.end());
        const ParticleItt first = particles.begin(), last = particles.end();
        this->applyPColor(first, last);
        this->applyPSize(first, last);
        if (this->DeltaTime > 0) {
            this->applyPForces(first, last);
            this->applyPMotion(first, last);
        } else {
            this->applyPMotion(first, last);
            this->applyPForces(first, last);
        }
        this->applyPSpin(first, last);
        this->applyPRenderData(first, last);
    }

    const core::CMatrix4<f32>* getWorldMatrixPtr() const override { return WorldMatrix; }

    // Before going back to time t: the standard flavour replays from time 0; a flavour
    // may specialise it.
    void rewind(f32 t)
    {
        (void)t;
        init();
    }

    PSRandom Random{123456789};
    s32 Seed = 123456789;
    const core::CMatrix4<f32>* WorldMatrix = nullptr;

private:
    // The births of this step get their starting state, model by model.
    void bear(ParticleItt first)
    {
        const ParticleItt last = this->Particles.end();
        this->initPLife(first, last);
        this->initPColor(first, last);
        this->initPSize(first, last);
        this->initPPosition(first, last);
        this->initPForces(first, last);
        this->initPMotion(first, last);
        this->initPSpin(first, last);
        this->initPRenderData(first, last);
    }

    // Moves the live particles to the front by swapping each dead one with the last live
    // one; returns the end of the live range.
    static ParticleItt compact(ParticleItt front, ParticleItt back)
    {
        for (;;) {
            while (front != back && !front->isDead())
                ++front;
            while (front != back && (back - 1)->isDead())
                --back;
            if (front == back)
                return front;
            std::iter_swap(front, back - 1);
            ++front;
            --back;
        }
    }
};

} // namespace ps
} // namespace eng
