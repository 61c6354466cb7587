#pragma once

namespace eng {
namespace os {

// Byte order of a file the engine writes.
enum E_ENDIAN { EE_LITTLE = 0, EE_BIG = 1 };

} // namespace os
} // namespace eng
