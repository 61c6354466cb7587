#pragma once
#include "eng/core/engTypes.h"
#include "eng/core/rect.h"

#include <algorithm>

namespace eng {
namespace gui {

// Coordinates and sizes read from a GUI file stay within this many pixels of 0: layout and drawing
// add several of them (edges, parent offsets, frame widths), and no screen comes near it.
constexpr s32 MaxFileCoordinate = 1 << 24;

inline s32 fileCoordinate(s32 v) { return std::clamp(v, -MaxFileCoordinate, MaxFileCoordinate); }

inline core::rect<s32> fileRect(const core::rect<s32>& r)
{
    return core::rect<s32>(fileCoordinate(r.UpperLeftCorner.X), fileCoordinate(r.UpperLeftCorner.Y),
                           fileCoordinate(r.LowerRightCorner.X), fileCoordinate(r.LowerRightCorner.Y));
}

} // namespace gui
} // namespace eng
