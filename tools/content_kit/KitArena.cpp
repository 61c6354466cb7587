// Pictures of the match overlay: the indicator atlas of 4 x 2 cells (16 x 16 pixels each), one
// round marker per cell in a colour of its own, so that a frame shows which cell a mark took.
#include "KitFiles.h"

#include "authoring/TgaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {

namespace {
constexpr uint32_t kCellSide = 16;
// Cells 0-2 the ring states (weaker, even, stronger), 3 team mates, 4 the hero's own mark,
// 5-7 spare.
constexpr uint32_t kCellColours[8] = {0x20C020, 0xE0E020, 0xE02020, 0x2080E0,
                                      0xFFFFFF, 0x808080, 0xC040C0, 0x40C0C0};
// A disc with a dark rim and a bright spot towards its top left; clear outside.
uint32_t MarkerPixel(uint32_t rgb, float x, float y)
{
    constexpr float kCentre = kCellSide / 2.0f, kRadius = kCellSide / 2.0f - 1.0f;
    const float d = std::hypot(x - kCentre, y - kCentre);
    if (d > kRadius)
        return 0;
    const float spot = std::hypot(x - kCentre + 2.5f, y - kCentre + 2.5f);
    const float light = d > kRadius - 1.5f ? 0.55f : spot < 2.5f ? 1.45f : 1.0f;
    const auto channel = [&](int shift) {
        return uint32_t(std::min(255.0f, float((rgb >> shift) & 0xFF) * light + (light > 1 ? 60.0f : 0.0f)));
    };
    return channel(16) << 24 | channel(8) << 16 | channel(0) << 8 | 0xFFu;
}
} // namespace

void AddArenaPictures(DataFiles& out)
{
    const uint32_t width = kCellSide * 4, height = kCellSide * 2;
    std::vector<uint32_t> rgba(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            rgba[size_t(y) * width + x] = MarkerPixel(kCellColours[(y / kCellSide) * 4 + x / kCellSide],
                                                      float(x % kCellSide) + 0.5f, float(y % kCellSide) + 0.5f);
    out.push_back({"ui/copy_texture/indicator.tga", authoring::TgaRgba(width, height, rgba)});
}

} // namespace kit
