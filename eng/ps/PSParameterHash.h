#pragma once
// The key under which a named particle-system parameter is kept.
#include "eng/core/engTypes.h"

namespace eng {
namespace ps {

// Case-sensitive; characters are taken as signed bytes.
constexpr u32 hashParameterName(const char* name)
{
    u32 h = 0;
    for (; *name; ++name) {
        const u32 c = static_cast<u32>(static_cast<s32>(static_cast<s8>(*name)));
        h ^= c + 0x9E3779B9u + (h << 6) + (h >> 2);
    }
    return h;
}

} // namespace ps
} // namespace eng
