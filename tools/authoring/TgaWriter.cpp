#include "authoring/TgaWriter.h"

namespace authoring {

std::string TgaRgb(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb)
{
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || rgb.size() != size_t(width) * height)
        return {};
    std::string tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    tga[12] = char(width & 0xFF);
    tga[13] = char(width >> 8);
    tga[14] = char(height & 0xFF);
    tga[15] = char(height >> 8);
    tga[16] = 24;
    tga[17] = 0x20; // the first stored row is the top one
    tga.reserve(tga.size() + rgb.size() * 3);
    for (uint32_t pixel : rgb) {
        tga += char(pixel & 0xFF);
        tga += char((pixel >> 8) & 0xFF);
        tga += char((pixel >> 16) & 0xFF);
    }
    return tga;
}

std::string TgaBordered(uint32_t size, uint32_t inner, uint32_t border)
{
    std::vector<uint32_t> rgb(size_t(size) * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const bool edge = x == 0 || y == 0 || x + 1 == size || y + 1 == size;
            rgb[size_t(y) * size + x] = edge ? border : inner;
        }
    return TgaRgb(size, size, rgb);
}

} // namespace authoring
