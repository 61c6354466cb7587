#pragma once
#include "support/SwfWriter.h"

#include <cstdint>

namespace testkit {

// Bitmap tags for the player's tests (whole tags, header and body).
namespace swftags {

typedef SwfWriter::Bytes Bytes;

// DefineBitsLossless (type 20) or DefineBitsLossless2 (36). `block` is the uncompressed pixel data
// (for format 3 the colour table first); `tableSize` (entries minus one) is written for format 3.
// An empty block writes no data after the header.
Bytes defineBitsLossless(uint16_t type, uint16_t id, uint8_t format, uint16_t width, uint16_t height,
                         const Bytes& block, uint8_t tableSize = 0);
// DefineBits (6), DefineBitsJPEG2 (21) or DefineBitsJPEG3 (35) with a few bytes of would-be JPEG data.
Bytes defineBitsJpeg(uint16_t type, uint16_t id);
Bytes jpegTables();
// The program's own tag 200: the data size field is data.size(); the data is written zlib-compressed
// when asked; `trailing` bytes follow inside the tag.
Bytes nativeImage(uint16_t id, uint16_t width, uint16_t height, const Bytes& data, bool compressed,
                  const Bytes& trailing = {});

} // namespace swftags
} // namespace testkit
