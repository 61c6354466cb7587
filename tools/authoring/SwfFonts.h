#pragma once
#include "authoring/SwfWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace authoring {

// Font and text tags for the player's tests: DefineFont, DefineFont2/3, DefineFontInfo/2,
// DefineFontAlignZones, DefineText/2 and CSMTextSettings, over SwfWriter.
namespace swffonts {

typedef SwfWriter::Bytes Bytes;

// A glyph outline without styles: a filled square of the given size (twips of a 1024 EM).
Bytes glyphSquare(int32_t size);

struct Kerning {
    uint16_t first = 0, second = 0;
    int16_t adjustment = 0;
};

struct Layout {
    int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<int16_t> advances; // one per glyph
    std::vector<Kerning> kerning;
};

struct Font2 {
    uint16_t id = 1;
    uint16_t tagType = 48; // 48 DefineFont2, 75 DefineFont3
    std::string name = "Sans";
    bool bold = false, italic = false, wideCodes = false, wideOffsets = false;
    bool smallText = false, shiftJis = false, ansi = false;
    std::vector<uint16_t> codes;      // one per glyph
    std::vector<Bytes> shapes;        // one per glyph; empty: an empty outline each
    std::optional<Layout> layout;
    std::optional<uint32_t> codeOffset; // replaces the true code-table offset
    bool noOffsetTable = false;         // a font without glyphs whose tag ends after the count
};
Bytes defineFont2(const Font2& f);
// Font 1 with the printable ASCII codes, each glyph advancing the same, and a small layout.
Font2 asciiFont(int16_t advance = 500);
// DefineFont: one offset per outline, nothing else.
Bytes defineFont(uint16_t id, const std::vector<Bytes>& shapes);
// The raw DefineFont body after the id (offsets as given, no outlines).
Bytes defineFontRaw(uint16_t id, const std::vector<uint16_t>& offsets);

struct FontInfo {
    uint16_t id = 1;
    uint16_t tagType = 13; // 13 DefineFontInfo, 62 DefineFontInfo2
    std::string name = "Sans";
    bool bold = false, italic = false, wideCodes = false, smallText = false, shiftJis = false, ansi = false;
    std::vector<uint16_t> codes;
};
Bytes defineFontInfo(const FontInfo& f);

struct Zone {
    uint16_t coordinate = 0, range = 0; // half-precision floats, raw
};
struct ZoneRecord {
    std::vector<Zone> zones;
    bool maskX = false, maskY = false;
};
Bytes defineFontAlignZones(uint16_t id, uint8_t csmHint, const std::vector<ZoneRecord>& records);

struct TextGlyph {
    uint32_t index = 0;
    int32_t advance = 0;
};
struct TextRecord {
    std::optional<uint16_t> fontId; // with the height
    uint16_t height = 240;
    std::optional<std::vector<uint8_t>> colour; // RGB or RGBA as the tag type wants
    std::optional<int16_t> x, y;
    std::vector<TextGlyph> glyphs;
};
struct Text {
    uint16_t id = 2;
    uint16_t tagType = 11; // 11 DefineText, 33 DefineText2
    int32_t xmin = 0, xmax = 2000, ymin = 0, ymax = 400;
    SwfWriter::Matrix matrix;
    uint8_t glyphBits = 8, advanceBits = 12;
    std::vector<TextRecord> records;
};
Bytes defineText(const Text& t);

// DefineEditText with every optional part.
struct EditText {
    uint16_t id = 3;
    int32_t xmin = -40, xmax = 4000, ymin = -40, ymax = 400;
    bool wordWrap = false, multiline = false, password = false, readOnly = false, autoSize = false;
    bool noSelect = false, border = false, html = false, useOutlines = false;
    std::optional<uint16_t> fontId; // with the height
    uint16_t height = 240;
    std::optional<std::vector<uint8_t>> colour; // RGBA
    std::optional<uint16_t> maxLength;
    struct Layout {
        uint8_t align = 0;
        uint16_t leftMargin = 0, rightMargin = 0;
        int16_t indent = 0, leading = 0;
    };
    std::optional<Layout> layout;
    std::string variable;
    std::optional<std::string> text;
};
Bytes defineEditText(const EditText& e);

Bytes csmTextSettings(uint16_t id, uint8_t useFlashType, uint8_t gridFit, float thickness, float sharpness);

} // namespace swffonts
} // namespace authoring
