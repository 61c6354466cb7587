#pragma once
// Reading key values of channel 0: floats as stored, quantised integers through
// their offset and scale, colour bytes raw. Out-of-range items read as 0.
#include "eng/collada/SAnimationAccessor.h"

#include <cstring>
#include <type_traits>

namespace eng {
namespace collada {
namespace animation_track {

template <class K>
inline f32 readKeyItem(const SAnimationAccessor& acc, u32 item, int component)
{
    if (item >= acc.getOutputCount(0) || (u64(item) + 1) * sizeof(K) > acc.getOutputBytes(0))
        return 0;
    K stored;
    std::memcpy(&stored, static_cast<const u8*>(acc.getOutput(0)) + size_t(item) * sizeof(K), sizeof(K));
    if constexpr (std::is_same_v<K, f32> || std::is_same_v<K, u8>) {
        (void)component;
        return f32(stored);
    } else {
        const SAnimation& animation = *acc.getAnimation();
        const size_t c = size_t(component);
        const f32 offset = c < animation.Offsets.size() ? animation.Offsets[c] : 0.0f;
        const f32 scale = c < animation.Scales.size() ? animation.Scales[c] : 1.0f;
        return offset + scale * f32(stored);
    }
}

// Component c of the animation's default value; 0 without one.
inline f32 defaultComponent(const SAnimationAccessor& acc, int c)
{
    const std::vector<f32>& value = acc.getAnimation()->DefaultValue;
    return size_t(c) < value.size() ? value[size_t(c)] : 0.0f;
}

} // namespace animation_track
} // namespace collada
} // namespace eng
