// Pictures of the match overlay: the indicator atlas of 4 x 2 cells (16 x 16 pixels each), one
// plain colour per cell so that a frame shows which cell a mark took.
#include "KitFiles.h"

#include "authoring/TgaWriter.h"

#include <cstdint>
#include <vector>

namespace kit {

namespace {
constexpr uint32_t kCellSide = 16;
// Cells 0-2 the ring states (weaker, even, stronger), 3 team mates, 4 the hero's own mark,
// 5-7 spare.
constexpr uint32_t kCellColours[8] = {0x20C020, 0xE0E020, 0xE02020, 0x2080E0,
                                      0xFFFFFF, 0x808080, 0xC040C0, 0x40C0C0};
} // namespace

void AddArenaPictures(DataFiles& out)
{
    const uint32_t width = kCellSide * 4, height = kCellSide * 2;
    std::vector<uint32_t> rgb(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            rgb[size_t(y) * width + x] = kCellColours[(y / kCellSide) * 4 + x / kCellSide];
    out.push_back({"ui/copy_texture/indicator.tga", authoring::TgaRgb(width, height, rgb)});
}

} // namespace kit
