/*
 * Draws a size for each newborn, keeps it in BaseSize, and rebuilds Size from it at every step. As
 * the curve multiplies the unchanged base, its factors do not pile up over time.
 */
#pragma once
// Size of the second flavour: per axis, an absolute spread, times the size scale curve.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/ScaleCurve.h"

namespace eng {
namespace ps {

template <class T>
class GNPSSizeModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    GNPSSizeModel()
    {
        this->registerParameter("TargetSize", &TargetSize);
        this->registerParameter("SizeVariation", &SizeVariation);
        this->registerParameter("SizeScaleOverLife", &SizeScaleOverLife);
        this->registerParameter("SizeScale", &SizeScale);
    }

    void initPSizeModel() override {}

    void initPSize(ParticleItt first, ParticleItt last) override
    {
        PSRandom& random = *this->getPRand();
        for (; first != last; ++first) {
            // Taken even when the spread is 0, so the number of draws does not depend on the
            // settings.
            const f32 rx = random.rand(), ry = random.rand(), rz = random.rand();
            first->BaseSize = core::vector3df(axis(TargetSize.X, SizeVariation.X, rx),
                                              axis(TargetSize.Y, SizeVariation.Y, ry),
                                              axis(TargetSize.Z, SizeVariation.Z, rz));
            // Set at birth too, so that a newborn has a size before its first applyPSize().
            first->Size = first->BaseSize * scale(*first);
        }
    }

    void applyPSize(ParticleItt first, ParticleItt last) override
    {
        for (; first != last; ++first)
            first->Size = first->BaseSize * scale(*first);
    }

    core::vector3df TargetSize;
    core::vector3df SizeVariation;
    s32 SizeScaleOverLife = 0;
    SizeScaleCurve* SizeScale = nullptr;

private:
    // Base 3 with spread 1 gives 2 at r = 0, 3 at r = 0.5 and 4 at r = 1.
    static f32 axis(f32 base, f32 spread, f32 r) { return base + ((spread * r) * 2 - spread); }
    core::vector3df scale(const T& p) const { return sampleScale(SizeScale, SizeScaleOverLife, this->CurrentTime, p); }
};

} // namespace ps
} // namespace eng
