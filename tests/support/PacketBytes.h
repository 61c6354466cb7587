#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testkit {

// Bytes shaped like packet bodies for the stream coders: runs of one value, mostly one to three
// long and now and then up to longRun, of zeros and of random bytes. With nearEscape half of the
// random values sit just below the run-length escape byte 0xF7.
inline std::vector<uint8_t> PacketLikeBytes(std::mt19937& rng, size_t n, unsigned longRun, bool nearEscape)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n;) {
        size_t run = 1 + rng() % (rng() % 4 == 0 ? longRun : 3);
        uint8_t v = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(nearEscape && rng() % 2 ? 0xF7 - rng() % 8 : rng());
        for (size_t k = 0; k < run && i < n; ++k)
            b[i++] = v;
    }
    return b;
}

} // namespace testkit
