#pragma once
#include "eng/core/engTypes.h"

#include <algorithm>

namespace eng {
namespace gui {

// Coordinates and sizes read from a GUI file stay within this many pixels of 0: layout and drawing
// add several of them (edges, parent offsets, frame widths), and no screen comes near it.
constexpr s32 MaxFileCoordinate = 1 << 24;

inline s32 fileCoordinate(s32 v) { return std::clamp(v, -MaxFileCoordinate, MaxFileCoordinate); }

} // namespace gui
} // namespace eng
