#pragma once
// Writer of uncompressed true-colour TGA pictures (24-bit, rows top-down), for the content kit
// and tests.
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// A TGA of width x height pixels, `rgb` row by row from the top, 0xRRGGBB per pixel; empty when
// the sizes do not match or do not fit the header's 16-bit fields.
std::string TgaRgb(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb);
// The same with an alpha channel: 0xRRGGBBAA per pixel.
std::string TgaRgba(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgba);
// A square of one colour with a one-pixel border of another.
std::string TgaBordered(uint32_t size, uint32_t inner, uint32_t border);

} // namespace authoring
