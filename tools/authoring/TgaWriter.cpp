/*
 * Encodes packed 32-bit pixels as uncompressed TGA pictures, with or without alpha. TgaHeader
 * checks the sizes first and returns an empty string on a mismatch, which the pixel writers pass
 * on as their own failure result. TgaBordered only makes the pixels and leaves the encoding to
 * TgaRgb.
 */
#include "authoring/TgaWriter.h"

namespace authoring {

namespace {

// The header of an uncompressed true-colour picture stored from its top row, or empty when the
// sizes do not fit.
std::string TgaHeader(uint32_t width, uint32_t height, size_t pixels, bool alpha)
{
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || pixels != size_t(width) * height)
        return {};
    std::string tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    // Sizes are stored low byte first: a width of 300 becomes 0x2C, 0x01.
    tga[12] = char(width & 0xFF);
    tga[13] = char(width >> 8);
    tga[14] = char(height & 0xFF);
    tga[15] = char(height >> 8);
    tga[16] = alpha ? 32 : 24;
    tga[17] = char(0x20 | (alpha ? 8 : 0)); // the first stored row is the top one; alpha bits
    return tga;
}

} // namespace

std::string TgaRgb(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb)
{
    std::string tga = TgaHeader(width, height, rgb.size(), false);
    if (tga.empty())
        return tga;
    tga.reserve(tga.size() + rgb.size() * 3);
    for (uint32_t pixel : rgb) {
        // TGA stores blue, green, red, so 0x112233 is written as 33 22 11.
        tga += char(pixel & 0xFF);
        tga += char((pixel >> 8) & 0xFF);
        tga += char((pixel >> 16) & 0xFF);
    }
    return tga;
}

std::string TgaRgba(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgba)
{
    std::string tga = TgaHeader(width, height, rgba.size(), true);
    if (tga.empty())
        return tga;
    tga.reserve(tga.size() + rgba.size() * 4);
    for (uint32_t pixel : rgba) {
        // Alpha sits in the lowest byte but is stored last: 0x11223344 is written as 33 22 11 44.
        tga += char((pixel >> 8) & 0xFF);
        tga += char((pixel >> 16) & 0xFF);
        tga += char((pixel >> 24) & 0xFF);
        tga += char(pixel & 0xFF);
    }
    return tga;
}

std::string TgaBordered(uint32_t size, uint32_t inner, uint32_t border)
{
    std::vector<uint32_t> rgb(size_t(size) * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // Sizes 1 and 2 are all border, and size 3 has a single inner pixel. Size 0 gives no
            // pixels, and TgaRgb then returns an empty string.
            const bool edge = x == 0 || y == 0 || x + 1 == size || y + 1 == size;
            rgb[size_t(y) * size + x] = edge ? border : inner;
        }
    return TgaRgb(size, size, rgb);
}

} // namespace authoring
