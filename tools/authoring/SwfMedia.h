#pragma once
#include "authoring/SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// Bitmap and sound tags for the player's tests (whole tags, header and body).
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

// DefineSound (14): the header fields, then `data` as it stands (adpcm() makes format 1 data).
Bytes defineSound(uint16_t id, uint8_t format, uint8_t rateCode, bool is16, bool stereo, uint32_t sampleCount,
                  const Bytes& data);
// StartSound (15) with its sound info record: the stop bit and, when loops is not 0, a loop count.
Bytes startSound(uint16_t id, bool stop, uint16_t loops);
// SWF ADPCM data: the code size (codeBits - 2 in two bits), then per packet the first sample (16
// bits) and step index (6 bits) of each channel, then the codes, channels interleaved.
struct AdpcmPacket {
    std::vector<int16_t> first;  // one per channel
    std::vector<uint8_t> index;  // one per channel
    std::vector<uint8_t> codes;
};
Bytes adpcm(int codeBits, const std::vector<AdpcmPacket>& packets);
// DoABC (82): flags, a name and the ABC block (AbcWriter makes one).
Bytes doAbc(uint32_t flags, const std::string& name, const Bytes& block);

} // namespace swftags
} // namespace authoring
