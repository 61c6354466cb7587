/*
 * Each builder writes a tag's fields in file order into one SwfWriter, and tagOf then wraps that
 * body with its type through a second writer.
 */
#include "support/SwfMedia.h"

namespace testkit {
namespace swftags {

namespace {
Bytes tagOf(uint16_t type, SwfWriter& body)
{
    SwfWriter w;
    w.tag(type, body.data());
    return w.data();
}
} // namespace

Bytes defineBitsLossless(uint16_t type, uint16_t id, uint8_t format, uint16_t width, uint16_t height,
                         const Bytes& block, uint8_t tableSize)
{
    SwfWriter b;
    b.u16(id);
    b.u8(format);
    b.u16(width);
    b.u16(height);
    if (!block.empty()) {
        // The table size byte comes after the height and stays outside the compressed block.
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
    // Type 35 carries the length of its JPEG data first; 4 matches the four bytes written below.
    if (type == 35)
        b.u32(4);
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
    // This is the size before compression, even when the bytes that follow are compressed.
    b.u32((uint32_t)data.size());
    b.bytes(compressed ? SwfWriter::zlib(data) : data);
    b.bytes(trailing);
    return tagOf(200, b);
}

} // namespace swftags
} // namespace testkit
