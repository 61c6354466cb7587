/*
 * Encodes RGBA pixels as a PNG held in a string. PngRgba lays out the rows, compresses them with
 * zlib and wraps header, data and end marker in chunks; PngSolid feeds it a uniform image.
 */
#include "authoring/PngWriter.h"

#include <zlib.h>

namespace authoring {

namespace {

// Writes the highest byte first, as PNG requires. This also turns a 0xRRGGBBAA pixel into the
// bytes R, G, B, A.
void PngPut32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

// Length, type, data and the CRC over type and data.
void PngChunk(std::string& out, const char* type, const std::string& data)
{
    PngPut32(out, uint32_t(data.size()));
    // `type` must have at least 4 characters, because exactly 4 are read.
    const std::string body = std::string(type, 4) + data;
    out += body;
    PngPut32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

std::string PngRgba(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgba)
{
    if (width == 0 || height == 0 || rgba.size() != size_t(width) * height)
        return {};
    // Each row: filter type 0, then the pixels.
    std::string raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 4));
    for (uint32_t y = 0; y < height; ++y) {
        raw += char(0);
        for (uint32_t x = 0; x < width; ++x)
            PngPut32(raw, rgba[size_t(y) * width + x]);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    // A compression failure gives an empty string, the same result as mismatched sizes.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 9) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string header;
    PngPut32(header, width);
    PngPut32(header, height);
    header += char(8); // bits per channel
    header += char(6); // RGBA
    // Compression method, filter method and interlace are all 0.
    header += std::string(3, '\0');
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", "");
    return png;
}

std::string PngSolid(uint32_t width, uint32_t height, uint32_t rgba)
{
    return PngRgba(width, height, std::vector<uint32_t>(size_t(width) * height, rgba));
}

} // namespace authoring
