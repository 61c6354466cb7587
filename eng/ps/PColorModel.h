#pragma once
// Colour and texture animation: the emitter's tracks read at each particle's own time.
#include "eng/collada/SAnimationAccessor.h"
#include "eng/collada/SParticleAnimationScaling.h"
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSRotate.h"

#include <cmath>

namespace eng {
namespace ps {

template <class T>
class PColorModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PColorModel()
    {
        this->registerParameter("TextureTransformTrack", &TextureTransformTrack);
        this->registerParameter("DiffuseColorTrack", &DiffuseColorTrack);
        this->registerParameter("AnimKeyMappingType", &AnimKeyMappingType);
        this->registerParameter("AnimOffset", &AnimOffset);
        this->registerParameter("AnimOffsetVariation", &AnimOffsetVariation);
        this->registerParameter("AnimLength", &AnimLength);
        this->registerParameter("AnimLengthVariation", &AnimLengthVariation);
        this->registerParameter("AnimScaleMultiplier", &AnimScaleMultiplier);
        this->registerParameter("AnimScaleMultiplierVariation", &AnimScaleMultiplierVariation);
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
            const int timeMs = static_cast<int>(ms);
            if (TextureTransformTrack)
                readTexMatrix(texture, timeMs, textureHint, *first);
            if (DiffuseColorTrack) {
                int colourHint = static_cast<int>(ms / collada::SAnimationAccessor::MsPerFrame);
                colour.getValue(timeMs, &first->Color, colourHint, true);
            }
        }
    }

    collada::SAnimation* TextureTransformTrack = nullptr;
    collada::SAnimation* DiffuseColorTrack = nullptr;
    collada::SParticleAnimationScaling::E_METHOD AnimKeyMappingType = collada::SParticleAnimationScaling::EM_AGE;
    f32 AnimOffset = 0;
    f32 AnimOffsetVariation = 0;
    f32 AnimLength = 0;
    f32 AnimLengthVariation = 0;
    f32 AnimScaleMultiplier = 0;
    f32 AnimScaleMultiplierVariation = 0;

private:
    bool hasTracks() const { return TextureTransformTrack || DiffuseColorTrack; }

    // Seconds into the tracks: the age shifted, or the life spread over the track length.
    f32 trackTime(const T& p) const
    {
        if (AnimKeyMappingType == collada::SParticleAnimationScaling::EM_LIFE)
            return p.TrackOffset + AnimScaleMultiplier * (p.TrackLength * p.Age / p.Lifetime);
        return p.Age + p.TrackOffset;
    }

    static void readTexMatrix(const collada::SAnimationAccessor& track, int timeMs, int& hint, T& p)
    {
        f32 v[5] = {0, 0, 0, 1, 1}; // tu, tv, angle, su, sv
        track.getValue(timeMs, v, hint, false);
        const f32 c = std::cos(v[2]), s = std::sin(v[2]);
        const f32 m[6] = {c * v[3], -s * v[3], v[0], s * v[4], c * v[4], v[1]};
        std::copy(m, m + 6, p.TexMatrix);
    }
};

} // namespace ps
} // namespace eng
