/*
 * Writes SWF image, sound and ABC tags, each as a body in a SwfWriter that tagOf then wraps. adpcm
 * is the exception: it returns bare sample data, meant to be passed to defineSound as `data`.
 * Pixel data is compressed here, while sound and ABC data go in as given.
 */
#include "authoring/SwfMedia.h"
#include "authoring/SwfTags.h"

namespace authoring {
namespace swftags {

Bytes defineBitsLossless(uint16_t type, uint16_t id, uint8_t format, uint16_t width, uint16_t height,
                         const Bytes& block, uint8_t tableSize)
{
    SwfWriter b;
    b.u16(id);
    b.u8(format);
    b.u16(width);
    b.u16(height);
    if (!block.empty()) {
        // The table size stands outside the compressed block, since a reader needs it to split the
        // unpacked data into table and pixels.
        if (format == 3)
            b.u8(tableSize);
        b.bytes(SwfWriter::zlib(block));
    }
    return tagOf(type, b);
}

Bytes defineBitsJpeg(uint16_t type, uint16_t id)
{
    SwfWriter b;
    b.u16(id);
    // Type 35 states the length of its JPEG data, the four bytes below; alpha data would come
    // after them.
    if (type == 35)
        b.u32(4);
    // Only a start-of-image and an end-of-image marker.
    b.bytes(Bytes{0xFF, 0xD8, 0xFF, 0xD9});
    return tagOf(type, b);
}

Bytes jpegTables()
{
    SwfWriter b;
    b.bytes(Bytes{0xFF, 0xD8, 0xFF, 0xD9});
    return tagOf(8, b);
}

Bytes nativeImage(uint16_t id, uint16_t width, uint16_t height, const Bytes& data, bool compressed,
                  const Bytes& trailing)
{
    SwfWriter b;
    b.u16(id);
    b.u16(width);
    b.u16(height);
    b.u8(compressed ? 1 : 0);
    // The size before compression, also when the data is written compressed.
    b.u32((uint32_t)data.size());
    b.bytes(compressed ? SwfWriter::zlib(data) : data);
    b.bytes(trailing);
    return tagOf(200, b);
}

Bytes defineSound(uint16_t id, uint8_t format, uint8_t rateCode, bool is16, bool stereo, uint32_t sampleCount,
                  const Bytes& data)
{
    SwfWriter b;
    b.u16(id);
    b.ub(format, 4);
    b.ub(rateCode, 2);
    b.bit(is16);
    b.bit(stereo);
    b.u32(sampleCount);
    b.bytes(data);
    return tagOf(14, b);
}

Bytes startSound(uint16_t id, bool stop, uint16_t loops)
{
    SwfWriter b;
    b.u16(id);
    b.ub(0, 2);
    b.bit(stop);
    b.bit(false);     // no multiple
    b.bit(false);     // envelope
    // The flag and the count below depend on the same test; a flag without its count would make a
    // reader run past the record.
    b.bit(loops != 0);
    b.ub(0, 2);       // out and in points
    if (loops != 0)
        b.u16(loops);
    return tagOf(15, b);
}

Bytes adpcm(int codeBits, const std::vector<AdpcmPacket>& packets)
{
    SwfWriter b;
    // Two bits hold the width less 2, so `codeBits` may be 2 to 5: 4 is stored as 2.
    b.ub((uint32_t)(codeBits - 2), 2);
    for (const AdpcmPacket& p : packets) {
        // `index` must have at least as many entries as `first`. Packets follow each other bit by
        // bit, with no alignment between them.
        for (size_t c = 0; c < p.first.size(); c++) {
            b.sb(p.first[c], 16);
            b.ub(p.index[c], 6);
        }
        for (uint8_t code : p.codes)
            b.ub(code, codeBits);
    }
    return b.data();
}

Bytes doAbc(uint32_t flags, const std::string& name, const Bytes& block)
{
    SwfWriter b;
    b.u32(flags);
    b.string(name);
    b.bytes(block);
    return tagOf(82, b);
}

} // namespace swftags
} // namespace authoring
