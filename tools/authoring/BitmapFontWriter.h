#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace authoring {

// Writes ".fnt" bitmap fonts: a big-endian header with an offset table, then per glyph its origin,
// advance base and run-length packets of 4-byte pixels (repeat packets for runs, literal otherwise).
class BitmapFontWriter {
public:
    typedef std::vector<uint8_t> Bytes;

    struct Glyph {
        uint16_t originX = 0;
        uint16_t advanceBase = 0;
        std::vector<uint32_t> pixels; // width x height, each in memory order
    };

    uint32_t width = 4, height = 4, baseline = 3, spacing = 0, firstCode = 'A';
    uint32_t count = 0; // table entries; 0: up to the last glyph
    std::map<uint16_t, Glyph> glyphs;

    Bytes write() const;
    // The packets alone, for hand-made glyph data.
    static Bytes packets(const std::vector<uint32_t>& pixels);
    // Writes the bytes to a file; false when it cannot be written.
    static bool save(const std::string& path, const Bytes& bytes);
};

} // namespace authoring
