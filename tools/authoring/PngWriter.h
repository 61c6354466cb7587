#pragma once
// Writer of plain PNG images (8-bit RGBA, no interlace), for the content kit and tests.
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// A PNG of width x height pixels, `rgba` row by row from the top, 0xRRGGBBAA per pixel; empty
// when the sizes do not match.
std::string PngRgba(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgba);
// A PNG of one colour (0xRRGGBBAA).
std::string PngSolid(uint32_t width, uint32_t height, uint32_t rgba);

} // namespace authoring
