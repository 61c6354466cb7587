/*
 * Newborn particles receive an offset and a length into the emitter's animation tracks, and each
 * update turns a particle's age into a track time and samples texture matrix and colour there.
 * Both values are drawn once, in initPColor, and applyPColor only reads them, so births must pass
 * through initPColor first. Without tracks both passes return early and leave the shared random
 * generator untouched.
 */
#pragma once
// Colour and texture animation: the emitter's tracks read at each particle's own time.
#include "eng/collada/SAnimationAccessor.h"
#include "eng/collada/SParticleAnimationScaling.h"
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSBirths.h"
#include "eng/ps/PSColorTracks.h"
#include "eng/ps/PSRotate.h"

#include <cmath>

namespace eng {
namespace ps {

template <class T>
class PColorModel : public virtual IParticleContext<T>,
                    public PSColorTracks<collada::SParticleAnimationScaling::E_METHOD> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PColorModel() : PSColorTracks(collada::SParticleAnimationScaling::EM_AGE, 0)
    {
        // The generic lambda keeps each field's own type, which registerParameter records and
        // setParameter later checks.
        registerTracks([this](const char* name, auto* field) { this->registerParameter(name, field); });
    }

    bool hasColorAnimationTrack() override { return DiffuseColorTrack != nullptr; }
    void initPColorModel() override {}

    void initPColor(ParticleItt first, ParticleItt last) override
    {
        if (!hasTracks())
            return;
        PSRandom& random = *this->getPRand();
        for (; first != last; ++first) {
            first->TrackOffset = varied(AnimOffset, AnimOffset * AnimOffsetVariation, random);
            first->TrackLength = varied(AnimLength, AnimLength * AnimLengthVariation, random);
        }
    }

    void applyPColor(ParticleItt first, ParticleItt last) override
    {
        if (!hasTracks())
            return;
        const collada::SAnimationAccessor texture(TextureTransformTrack, this->AnimationDatabase);
        const collada::SAnimationAccessor colour(DiffuseColorTrack, this->AnimationDatabase);
        int textureHint = 0;
        for (; first != last; ++first) {
            const f32 ms = trackTime(*first) * 1000.0f;
            // Offsets come from files: a time past the millisecond range stays at its end.
            const int timeMs = truncatedCount(ms);
            if (TextureTransformTrack)
                readTexMatrix(texture, timeMs, textureHint, *first);
            if (DiffuseColorTrack) {
                // The hint is recomputed from each particle's own time, while textureHint is
                // carried from one particle to the next.
                int colourHint = truncatedCount(ms / collada::SAnimationAccessor::MsPerFrame);
                colour.getValue(timeMs, &first->Color, colourHint, true);
            }
        }
    }

private:
    // Seconds into the tracks: the age shifted, or the life spread over the track length.
    f32 trackTime(const T& p) const
    {
        // With offset 0, multiplier 1 and TrackLength 2, a particle aged 1 of a Lifetime of 4
        // reads the track at 2 * 1 / 4 = 0.5 seconds.
        if (AnimKeyMappingType == collada::SParticleAnimationScaling::EM_LIFE)
            return p.TrackOffset + AnimScaleMultiplier * (p.TrackLength * p.Age / p.Lifetime);
        return p.Age + p.TrackOffset;
    }
};

} // namespace ps
} // namespace eng
