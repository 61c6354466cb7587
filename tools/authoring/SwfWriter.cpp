/*
 * Packs values into a growing byte buffer, from single bits up to a finished movie. Bit fields
 * collect in a pending byte that ub stores when it is full, while byte-sized writes pass through
 * flush first, so the two kinds can be mixed without overlapping. The record writers measure their
 * values, write the shared width, then the fields. movie uses separate writers for the body and
 * the file header, because the header needs the body's size.
 */
#include "authoring/SwfWriter.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace authoring {

// Bits enter from the right of m_pending, which holds fewer than 8 bits between calls. Writing 5
// in 3 bits adds 1, 0, 1. Positions from 32 up are written as zero, since shifting a 32-bit value
// that far is undefined.
void SwfWriter::ub(uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i) {
        const uint32_t b = i < 32 ? (value >> i) & 1u : 0u;
        m_pending = (m_pending << 1) | b;
        if (++m_pendingBits == 8) {
            m_bytes.push_back((uint8_t)m_pending);
            m_pending = 0;
            m_pendingBits = 0;
        }
    }
}

// Keeps the low bits of the two's complement form, so the width must be at least signedBits(value)
// for the value to read back unchanged.
void SwfWriter::sb(int32_t value, int bits)
{
    ub((uint32_t)value, bits);
}

void SwfWriter::fb(double value, int bits)
{
    sb((int32_t)std::lround(value * 65536.0), bits);
}

void SwfWriter::flush()
{
    // Pads with zeros to the byte boundary: 3 pending bits get 5 more. When already aligned it
    // adds nothing, so repeated calls are harmless.
    if (m_pendingBits > 0)
        ub(0, 8 - m_pendingBits);
}

void SwfWriter::align()
{
    flush();
}

void SwfWriter::u8(uint8_t v)
{
    flush();
    m_bytes.push_back(v);
}

void SwfWriter::u16(uint16_t v)
{
    u8((uint8_t)v);
    u8((uint8_t)(v >> 8));
}

void SwfWriter::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        u8((uint8_t)(v >> (8 * i)));
}

void SwfWriter::vu32(uint32_t v)
{
    // Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes
    // 0xAC 0x02. The do loop makes zero still write one byte.
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        if (v)
            b |= 0x80;
        u8(b);
    } while (v);
}

void SwfWriter::fixed(double v)
{
    s32((int32_t)std::lround(v * 65536.0));
}

void SwfWriter::fixed8(double v)
{
    s16((int16_t)std::lround(v * 256.0));
}

void SwfWriter::float32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

void SwfWriter::double64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        u8((uint8_t)(bits >> (8 * i)));
}

void SwfWriter::bytes(const void* data, size_t n)
{
    flush();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
}

void SwfWriter::string(const std::string& s)
{
    bytes(s.data(), s.size());
    u8(0);
}

void SwfWriter::stringWithLength(const std::string& s)
{
    // Checked before anything is written, so the buffer is unchanged when this throws.
    if (s.size() > 255)
        throw std::invalid_argument("string longer than 255 bytes");
    u8((uint8_t)s.size());
    bytes(s.data(), s.size());
}

// Finds the smallest two's complement width, sign bit included: 5 needs 4 bits (-8 to 7), while -4
// fits in 3. Values outside the 31-bit range end the loop at 32.
int SwfWriter::signedBits(int32_t v)
{
    if (v == 0)
        return 0; // a zero-width field reads as 0
    int n = 1;
    while (n < 32) {
        const int32_t lo = -(int32_t)(1u << (n - 1));
        const int32_t hi = (int32_t)(1u << (n - 1)) - 1;
        if (v >= lo && v <= hi)
            break;
        ++n;
    }
    return n;
}

int SwfWriter::unsignedBits(uint32_t v)
{
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

static int maxBits(std::initializer_list<int> l)
{
    int m = 0;
    for (int v : l)
        m = v > m ? v : m;
    return m;
}

// The four edges share one width, set by the largest need. For 0, 9600, 0, 6400 it is 15 bits, so
// 5 + 4 * 15 = 65 bits are padded to 9 bytes. The 5-bit width field limits edges to 31 bits.
void SwfWriter::rect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    flush();
    const int n = maxBits({signedBits(xmin), signedBits(xmax), signedBits(ymin), signedBits(ymax)});
    ub((uint32_t)n, 5);
    sb(xmin, n);
    sb(xmax, n);
    sb(ymin, n);
    sb(ymax, n);
    flush();
}

void SwfWriter::matrix(const Matrix& m)
{
    flush();
    bit(m.hasScale);
    if (m.hasScale) {
        // Converted to 16.16 before measuring, because the width depends on the scaled integer:
        // 1.0 becomes 65536 and needs 18 bits.
        const int32_t a = (int32_t)std::lround(m.scaleX * 65536.0);
        const int32_t b = (int32_t)std::lround(m.scaleY * 65536.0);
        const int n = maxBits({signedBits(a), signedBits(b)});
        ub((uint32_t)n, 5);
        sb(a, n);
        sb(b, n);
    }
    bit(m.hasRotate);
    if (m.hasRotate) {
        const int32_t a = (int32_t)std::lround(m.rotate0 * 65536.0);
        const int32_t b = (int32_t)std::lround(m.rotate1 * 65536.0);
        const int n = maxBits({signedBits(a), signedBits(b)});
        ub((uint32_t)n, 5);
        sb(a, n);
        sb(b, n);
    }
    // Translation has no presence flag and is always written; with both parts zero its width is 0
    // and no value bits follow.
    const int n = maxBits({signedBits(m.translateX), signedBits(m.translateY)});
    ub((uint32_t)n, 5);
    sb(m.translateX, n);
    sb(m.translateY, n);
    flush();
}

void SwfWriter::cxform(const Cxform& c, bool withAlpha)
{
    flush();
    const int count = withAlpha ? 4 : 3;
    // The add flag comes before the multiply flag, yet the multiply terms are written first below.
    // One width serves both sets, and its 4-bit field allows at most 15 bits per term.
    bit(c.hasAdd);
    bit(c.hasMult);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (c.hasMult)
            n = maxBits({n, signedBits(c.mult[i])});
        if (c.hasAdd)
            n = maxBits({n, signedBits(c.add[i])});
    }
    ub((uint32_t)n, 4);
    if (c.hasMult)
        for (int i = 0; i < count; ++i)
            sb(c.mult[i], n);
    if (c.hasAdd)
        for (int i = 0; i < count; ++i)
            sb(c.add[i], n);
    flush();
}

void SwfWriter::tagHeader(uint16_t type, uint32_t length, bool forceLong)
{
    // A length field of 63 signals the long form, so the short form stops at 62. Type 9 with 3
    // bytes gives 9 * 64 + 3 = 0x0243, stored as 43 02.
    if (length < 63 && !forceLong) {
        u16((uint16_t)((type << 6) | length));
    } else {
        u16((uint16_t)((type << 6) | 0x3F));
        u32(length);
    }
}

void SwfWriter::tag(uint16_t type, const Bytes& body, bool forceLong)
{
    tagHeader(type, (uint32_t)body.size(), forceLong);
    bytes(body);
}

// Returns the live buffer, not a copy, so later writes change it and may invalidate pointers into
// it. Pending bits are padded, so the next bit field starts a new byte.
const SwfWriter::Bytes& SwfWriter::data()
{
    flush();
    return m_bytes;
}

SwfWriter::Bytes SwfWriter::movie(const MovieHeader& header, const Bytes& tags, bool compressed, bool addEnd)
{
    SwfWriter body;
    body.rect(0, header.width, 0, header.height);
    body.fixed8(header.frameRate);
    body.u16(header.frameCount);
    body.bytes(tags);
    if (addEnd)
        body.u16(0);
    const Bytes& b = body.data();

    SwfWriter out;
    out.bytes(compressed ? "CWS" : "FWS", 3);
    out.u8(header.version);
    // The 8 covers the signature, version and this length field. It counts the uncompressed body
    // even when the bytes below are compressed.
    out.u32((uint32_t)(8 + b.size()));
    if (!compressed) {
        out.bytes(b);
        return out.data();
    }
    out.bytes(zlib(b));
    return out.data();
}

SwfWriter::Bytes SwfWriter::zlib(const Bytes& raw)
{
    // n goes in as the worst-case capacity and comes back as the real size, which the resize then
    // trims to.
    uLongf n = compressBound((uLong)raw.size());
    Bytes z(n);
    if (compress2(z.data(), &n, raw.data(), (uLong)raw.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("compress2 failed");
    z.resize(n);
    return z;
}

} // namespace authoring
