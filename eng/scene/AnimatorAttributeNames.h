#pragma once
// List entries of animator attributes are named by a prefix and one character
// whose code is the 1-based position ("Point\x01", "Point\x02", ...).
#include "eng/core/engTypes.h"

#include <string>

namespace eng {
namespace scene {

inline std::string indexedAttributeName(const char* prefix, u32 position)
{
    return std::string(prefix) + (char)(u8)position;
}

} // namespace scene
} // namespace eng
