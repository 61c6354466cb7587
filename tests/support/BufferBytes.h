#pragma once
#include "base/network/Buffer.h"

#include <cstdint>
#include <vector>

namespace testkit {

// A stream buffer's bytes, for comparing with what a test expects.
inline std::vector<uint8_t> BufferBytes(const IStreamBuffer& b)
{
    return std::vector<uint8_t>(b.Data(), b.Data() + b.Size());
}

} // namespace testkit
