#pragma once
#include "eng/core/engTypes.h"

namespace eng {
namespace gui {

// The built-in font: a 128 x 128, 4-bit BMP in the marker-pixel layout (generated source).
extern const u8 BuiltInFontData[];
extern const u32 BuiltInFontDataSize;

} // namespace gui
} // namespace eng
