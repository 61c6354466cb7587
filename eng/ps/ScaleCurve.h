#pragma once
// A scale sampled over time: 30 samples per second of the system clock, or spread over a
// particle's life. A missing or empty curve scales by 1; indices past either end take the
// nearest sample.
#include "eng/core/vector3d.h"

#include <cmath>

namespace eng {
namespace ps {

template <class V>
struct ScaleCurve {
    s32 SampleCount = 0;
    const V* Samples = nullptr;
};

using SizeScaleCurve = ScaleCurve<core::vector3d<f32>>;
using FloatScaleCurve = ScaleCurve<f32>;

template <class V>
inline V unitScale()
{
    return V(1);
}

template <>
inline core::vector3d<f32> unitScale<core::vector3d<f32>>()
{
    return core::vector3d<f32>(1, 1, 1);
}

// The sample at position x, clamped into the curve (NaN reads the first sample).
template <class V>
V sampleAt(const ScaleCurve<V>* curve, f32 x)
{
    if (!curve || !curve->Samples || curve->SampleCount < 1)
        return unitScale<V>();
    const s32 last = curve->SampleCount - 1;
    s32 i = 0;
    if (x >= static_cast<f32>(last))
        i = last;
    else if (x > 0)
        i = static_cast<s32>(x);
    return curve->Samples[i];
}

// The scale for a particle: along its normalised age when overLife is set, else along the
// clock. A particle without a positive lifetime reads the first sample.
template <class V, class T>
V sampleScale(const ScaleCurve<V>* curve, s32 overLife, f32 currentTime, const T& p)
{
    if (!overLife)
        return sampleAt(curve, currentTime * 30.0f);
    if (!(p.Lifetime > 0) || !curve)
        return sampleAt(curve, 0.0f);
    return sampleAt(curve, (p.Age / p.Lifetime) * static_cast<f32>(curve->SampleCount));
}

} // namespace ps
} // namespace eng
