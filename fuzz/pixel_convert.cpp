// Converts arbitrary pixel data between arbitrary format pairs, sizes and pitches.
#include "eng/video/PixelFormatConvert.h"
#include "eng/video/TextureDecompress.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <cstring>
#include <vector>

// Uses six leading bytes as conversion settings and the rest as pixels, then runs one format
// conversion and one palette unpacking. Both buffers are sized from the chosen formats and
// dimensions, not from the input length, so short input is padded with zeros and long input is
// cut.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng;
    using namespace eng::video;
    if (size < 6)
        return 0;
    const E_PIXEL_FORMAT src = (E_PIXEL_FORMAT)(data[0] % 40);
    const E_PIXEL_FORMAT dst = (E_PIXEL_FORMAT)(data[1] % 40);
    const u32 width = 1 + data[2] % 64;
    const u32 height = 1 + data[3] % 64;
    const bool flip = data[4] & 1;
    const bool inPlace = data[4] & 2;
    const u32 extraPitch = data[5] % 8;
    // Gives 1, 2, 4 or 8 bits per index, from the same byte that picks the source format.
    const u32 paletteBits = 1u << (data[0] % 4);
    const E_PIXEL_FORMAT paletteFormat = (E_PIXEL_FORMAT)(data[1] % 40);
    data += 6;
    size -= 6;

    // Enough source for any reading of the format: rows of the pitch, plus
    // whole PVRTC and ETC block sets.
    const u32 srcPitch = pixel_format::computePitch(src, width) + extraPitch;
    std::size_t srcBytes = (std::size_t)srcPitch * height + 64;
    srcBytes += PVRTCDataSize(1, (int)width, (int)height) + PVRTCDataSize(0, (int)width, (int)height);
    // Blocks are rounded up: 5 x 5 pixels need 2 x 2 blocks of 8 bytes, 32 in all.
    srcBytes += ((width + 3) / 4) * ((height + 3) / 4) * 8;
    srcBytes += 256 * 4; // a full 8-bit palette
    std::vector<u8> in(srcBytes, 0);
    std::memcpy(in.data(), data, size < srcBytes ? size : srcBytes);

    const u32 dstPitch = pixel_format::computePitch(dst, width) + extraPitch;
    // Allows 16 bytes for each pixel on top of the pitch, and includes srcBytes so that the
    // in-place case can hold the whole source.
    std::vector<u8> out((std::size_t)dstPitch * height + (std::size_t)width * height * 16 + 64 + srcBytes, 0);
    if (inPlace) {
        std::memcpy(out.data(), in.data(), in.size());
        pixel_format::convert(src, out.data(), srcPitch, dst, out.data(), srcPitch, width, height, flip);
    } else {
        pixel_format::convert(src, in.data(), 0, dst, out.data(), dstPitch, width, height, flip);
    }
    // The same input bytes serve as both the indices and the palette.
    pixel_format::unpackPalettized(in.data(), 0, paletteBits, paletteFormat, in.data(), out.data(), 0, width, height,
                                   flip);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // Format pairs over a 16 x 4 gradient, plain, flipped and in place.
    std::string pixels;
    for (int i = 0; i < 16 * 4 * 16; ++i)
        pixels += static_cast<char>(i * 7);
    // The six setting bytes: {2, 3, 7, 7, 2, 3} means formats 2 to 3, 8 x 8 pixels, in place
    // without flipping, 3 extra pitch bytes and 4-bit indices.
    const uint8_t cases[][6] = {{0, 1, 15, 3, 0, 0}, {1, 0, 15, 3, 1, 0}, {2, 3, 7, 7, 2, 3}, {3, 5, 15, 3, 0, 1},
                                {5, 2, 3, 3, 3, 0}, {8, 0, 15, 15, 0, 0}, {12, 1, 7, 7, 1, 2}};
    for (const auto& c : cases)
        seeds.push_back(std::string(reinterpret_cast<const char*>(c), 6) + pixels);
}
