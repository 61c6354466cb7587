#pragma once
// Authors small image files for the image reader and writer tests, and decodes
// files independently of the engine (libpng and libjpeg called directly).
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

typedef std::vector<uint8_t> ImageBytes;

// A Windows bitmap: 54-byte headers, `entries` (palette or masks) as 32-bit
// words, then `pixels` as stored. imageSize 0 writes the pixel byte count.
ImageBytes makeBmp(int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t compression,
                   const std::vector<uint32_t>& entries, const ImageBytes& pixels, int64_t imageSize = -1);

// A TGA: 18-byte header (with an identification field of idLength bytes),
// `data` as stored, and the version 2 footer when asked for.
ImageBytes makeTga(uint16_t width, uint16_t height, uint8_t imageType, uint8_t depth, uint8_t descriptor,
                   const ImageBytes& data, bool footer, uint8_t idLength = 0);
// An uncompressed TGA of one colour: 24 bits, or 32 with the given alpha (alpha >= 0).
ImageBytes solidTga(int width, int height, uint8_t r, uint8_t g, uint8_t b, int alpha = -1);

// A PNG of rows packed as libpng expects for the colour type and depth;
// trnsGrey >= 0 adds a tRNS chunk for that grey value; interlaced stores it in Adam7 passes.
ImageBytes encodePng(uint32_t width, uint32_t height, int colourType, int bitDepth, const ImageBytes& rows,
                     int trnsGrey = -1, bool interlaced = false);

struct DecodedPng {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int colourType = 0, bitDepth = 0;
    ImageBytes rows; // packed, as stored
};
DecodedPng decodePng(const ImageBytes& file);

// A baseline JPEG of RGB rows; exifFirst puts an APP1 segment before the JFIF one.
ImageBytes encodeJpeg(uint32_t width, uint32_t height, const ImageBytes& rgb, int quality, bool exifFirst = false);

struct DecodedJpeg {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int components = 0;
    ImageBytes pixels;
};
DecodedJpeg decodeJpeg(const ImageBytes& file);

// A lossless WebP of RGBA rows.
ImageBytes encodeWebpLossless(uint32_t width, uint32_t height, const ImageBytes& rgba);

} // namespace testkit
