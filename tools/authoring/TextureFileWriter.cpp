/*
 * Turns a filled-in texture description into the bytes of a PVR, ATC, KTX or DDS file. Each writer
 * emits its header fields in the container's fixed order and then appends the payload. The two
 * helpers keep numbers and tags at four bytes each, so field offsets do not depend on the values.
 * Fields are not checked against each other or the payload, so a mismatch set by the caller
 * reaches the file unchanged.
 */
#include "authoring/TextureFileWriter.h"

namespace authoring {

namespace {

void put32(std::string& out, uint32_t v, bool bigEndian = false)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? (3 - i) * 8 : i * 8;
        out.push_back((char)((v >> shift) & 0xFF));
    }
}

std::string fourBytes(const std::string& s)
{
    // Short tags are filled with zeros and long ones cut, because a tag of another length would
    // shift the fields after it.
    std::string r = s.substr(0, 4);
    r.resize(4, '\0');
    return r;
}

} // namespace

std::string WritePVR(const PVRFile& f)
{
    std::string out;
    if (f.wrapped)
        out.append("BTEXpvr", 7).push_back('\0');
    // Without an explicit length, the payload is divided by the face count from this flag bit, not
    // by surfaceCount: 96 bytes with the bit set give 16.
    const uint32_t faces = (f.flags & 0x1000) ? 6 : 1;
    const uint32_t dataLength =
        f.dataLength >= 0 ? (uint32_t)f.dataLength : (uint32_t)(f.data.size() / (faces ? faces : 1));
    put32(out, f.headerLength);
    put32(out, f.height);
    put32(out, f.width);
    put32(out, f.mipMapCount);
    put32(out, f.flags);
    put32(out, dataLength);
    put32(out, f.bitsPerPixel);
    // These four zero words complete the 13-word header, which is the default headerLength of 52.
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    out += fourBytes(f.tag);
    put32(out, f.surfaceCount);
    out += f.data;
    return out;
}

std::string WriteATC(const ATCFile& f)
{
    std::string out;
    put32(out, f.headerLength);
    put32(out, f.height);
    put32(out, f.width);
    put32(out, 0);
    put32(out, 0);
    put32(out, f.flags);
    out += fourBytes(f.tag);
    put32(out, 0);
    out += f.data;
    return out;
}

std::string WriteKTX(const KTXFile& f)
{
    static const unsigned char id[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    std::string out((const char*)id, 12);
    const bool be = f.bigEndian;
    // The marker uses the same byte order as the other fields, so a reader can detect it: 01 02 03
    // 04 means little-endian.
    put32(out, 0x04030201, be);
    put32(out, 0, be);      // GL type (compressed)
    put32(out, 1, be);      // type size
    put32(out, 0, be);      // GL format
    put32(out, 0x8D64, be); // ETC1_RGB8_OES
    put32(out, 0x1907, be); // GL_RGB
    put32(out, f.width, be);
    put32(out, f.height, be);
    put32(out, 0, be);
    put32(out, 0, be);
    put32(out, 1, be);
    put32(out, f.mipMapLevels, be);
    put32(out, (uint32_t)f.keyValue.size(), be);
    out += f.keyValue;
    // Each level gets its own size word and `data` is ignored; two 8-byte levels take 24 bytes.
    // The number of levels is not compared with mipMapLevels.
    if (f.imageSizeWords) {
        for (const std::string& level : f.levels) {
            put32(out, (uint32_t)level.size(), be);
            out += level;
        }
    } else {
        out += f.data;
    }
    return out;
}

std::string WriteDDS(const DDSFile& f)
{
    std::string out("DDS ");
    put32(out, f.headerSize);
    put32(out, f.flags);
    put32(out, f.height);
    put32(out, f.width);
    put32(out, f.pitchOrLinearSize);
    put32(out, f.depth);
    put32(out, f.mipMapCount);
    // The reserved words bring the header to 31 words, or 124 bytes, which excludes the four-byte
    // "DDS " magic.
    for (int i = 0; i < 11; ++i)
        put32(out, 0);
    put32(out, f.pixelFormatSize);
    put32(out, f.pixelFormatFlags);
    out += fourBytes(f.fourCC);
    put32(out, f.rgbBitCount);
    for (uint32_t m : f.masks)
        put32(out, m);
    put32(out, f.caps);
    put32(out, f.caps2);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    out += f.data;
    return out;
}

} // namespace authoring
