#pragma once
// The colour and texture tracks both colour models play, with the parameters that time them.
#include "eng/collada/SAnimationAccessor.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace ps {

template <class Mapping>
struct PSColorTracks {
    PSColorTracks(Mapping mapping, f32 scaleMultiplier)
        : AnimKeyMappingType(mapping), AnimScaleMultiplier(scaleMultiplier)
    {
    }

    // reg(name, address) files each field under its parameter name.
    template <class Register>
    void registerTracks(Register reg)
    {
        reg("TextureTransformTrack", &TextureTransformTrack);
        reg("DiffuseColorTrack", &DiffuseColorTrack);
        reg("AnimKeyMappingType", &AnimKeyMappingType);
        reg("AnimOffset", &AnimOffset);
        reg("AnimOffsetVariation", &AnimOffsetVariation);
        reg("AnimLength", &AnimLength);
        reg("AnimLengthVariation", &AnimLengthVariation);
        reg("AnimScaleMultiplier", &AnimScaleMultiplier);
        reg("AnimScaleMultiplierVariation", &AnimScaleMultiplierVariation);
    }

    bool hasTracks() const { return TextureTransformTrack || DiffuseColorTrack; }

    // The track's translation, angle and scale as the particle's 2 x 3 texture matrix.
    template <class P>
    static void readTexMatrix(const collada::SAnimationAccessor& track, int timeMs, int& hint, P& p)
    {
        f32 v[5] = {0, 0, 0, 1, 1}; // tu, tv, angle, su, sv
        track.getValue(timeMs, v, hint, false);
        const f32 c = std::cos(v[2]), s = std::sin(v[2]);
        const f32 m[6] = {c * v[3], -s * v[3], v[0], s * v[4], c * v[4], v[1]};
        std::copy(m, m + 6, p.TexMatrix);
    }

    collada::SAnimation* TextureTransformTrack = nullptr;
    collada::SAnimation* DiffuseColorTrack = nullptr;
    Mapping AnimKeyMappingType;
    f32 AnimOffset = 0;
    f32 AnimOffsetVariation = 0;
    f32 AnimLength = 0;
    f32 AnimLengthVariation = 0;
    f32 AnimScaleMultiplier;
    f32 AnimScaleMultiplierVariation = 0;
};

} // namespace ps
} // namespace eng
