#pragma once
// N floats as a hash-map key, compared bit for bit: the sweep and the recut match ends that are the
// very same numbers, not ones that are merely close.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fplayer {
namespace tesselate {

template <size_t N>
struct float_key {
    uint32_t bits[N];

    static float_key of(const float (&v)[N])
    {
        float_key k;
        std::memcpy(k.bits, v, sizeof v);
        return k;
    }
    bool operator==(const float_key& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};

template <size_t N>
struct float_key_hash {
    size_t operator()(const float_key<N>& k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : k.bits)
            h = (h ^ b) * 1099511628211ull;
        return (size_t)h;
    }
};

} // namespace tesselate
} // namespace fplayer
