#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// Builds SWF bytes for the player's tests: bit fields, little-endian values, reals, strings,
// RECT/MATRIX/CXFORM records, tag headers and whole movies ("FWS" plain or "CWS" compressed).
class SwfWriter {
public:
    typedef std::vector<uint8_t> Bytes;

    // Bit fields, most significant bit first. A byte-aligned write first flushes pending bits
    // (padding the current byte with zeros).
    void ub(uint32_t value, int bits);
    void sb(int32_t value, int bits);
    // Signed 16.16 fixed-point bit field (as in MATRIX scale and rotate).
    void fb(double value, int bits);
    void bit(bool on) { ub(on ? 1u : 0u, 1); }
    void align();

    void u8(uint8_t v);
    void s8(int8_t v) { u8((uint8_t)v); }
    void u16(uint16_t v);
    void s16(int16_t v) { u16((uint16_t)v); }
    void u32(uint32_t v);
    void s32(int32_t v) { u32((uint32_t)v); }
    void vu32(uint32_t v);   // variable-length (ABC) form
    void fixed(double v);    // 16.16, 4 bytes
    void fixed8(double v);   // 8.8, 2 bytes
    void float16(uint16_t raw) { u16(raw); }
    void float32(float v);
    void double64(double v); // little-endian IEEE double
    void bytes(const void* data, size_t n);
    void bytes(const Bytes& b) { bytes(b.data(), b.size()); }
    // NUL-terminated string.
    void string(const std::string& s);
    // One count byte, then the bytes (no terminator).
    void stringWithLength(const std::string& s);

    // Records; each starts on a byte boundary and ends aligned.
    void rect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
    struct Matrix {
        bool hasScale = false;
        double scaleX = 1, scaleY = 1;
        bool hasRotate = false;
        double rotate0 = 0, rotate1 = 0;
        int32_t translateX = 0, translateY = 0;
    };
    void matrix(const Matrix& m);
    struct Cxform {
        bool hasMult = false;
        int16_t mult[4] = {256, 256, 256, 256}; // r g b a, 8.8
        bool hasAdd = false;
        int16_t add[4] = {0, 0, 0, 0};
    };
    void cxform(const Cxform& c, bool withAlpha);

    // Appends a tag header and body; the long form is used when the body is 63 bytes or more,
    // or when forceLong is set.
    void tag(uint16_t type, const Bytes& body, bool forceLong = false);
    // Appends a bare tag header claiming `length` bytes (for malformed-input tests).
    void tagHeader(uint16_t type, uint32_t length, bool forceLong = false);

    // Bytes written so far (pending bits flushed).
    const Bytes& data();
    size_t size() const { return m_bytes.size(); }

    // Minimal bits for a signed / unsigned value.
    static int signedBits(int32_t v);
    static int unsignedBits(uint32_t v);

    // A whole movie: signature, version, file length, then the body (frame RECT, 8.8 frame rate,
    // frame count, the given tags and a closing End tag unless `tags` already ends with one and
    // addEnd is false). The body is zlib-compressed for "CWS". The file length is the length of
    // the uncompressed file.
    struct MovieHeader {
        uint8_t version = 8;
        int32_t width = 480 * 20;  // twips
        int32_t height = 320 * 20;
        double frameRate = 30.0;
        uint16_t frameCount = 1;
    };
    static Bytes movie(const MovieHeader& header, const Bytes& tags, bool compressed, bool addEnd = true);
    // A zlib stream of the bytes (compress2, best compression).
    static Bytes zlib(const Bytes& raw);

private:
    void flush();
    Bytes m_bytes;
    uint32_t m_pending = 0;
    int m_pendingBits = 0;
};

} // namespace authoring
