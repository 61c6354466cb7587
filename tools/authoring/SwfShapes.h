#pragma once
#include "authoring/SwfWriter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace authoring {

// Shape records for the player's tests: FILLSTYLE and LINESTYLE(2) arrays, SHAPE outlines,
// DefineShape 1-4 and DefineMorphShape 1-2, over SwfWriter.
namespace swfshapes {

typedef SwfWriter::Bytes Bytes;

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct GradientStop {
    uint8_t ratio = 0;
    Colour colour;
};

struct Fill {
    uint8_t type = 0x00; // 0x00 solid, 0x10 linear, 0x12 radial, 0x13 focal, 0x40..0x43 bitmap
    Colour colour;
    SwfWriter::Matrix matrix;
    std::vector<GradientStop> gradient;
    uint8_t gradientModes = 0; // the upper four bits of the count byte
    uint16_t bitmapId = 0;
    uint16_t focalPoint = 0;   // 8.8, focal gradients only
};

struct Line {
    uint16_t width = 20;
    Colour colour;
    // LINESTYLE2 (DefineShape4) only.
    uint8_t join = 0;
    bool hasFill = false;
    uint16_t miterLimit = 0;
    Fill fill;
};

Fill solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

// Style arrays as the given DefineShape version stores them (colours RGB up to tag 22).
void fillStyles(SwfWriter& w, int tagType, const std::vector<Fill>& fills);
void lineStyles(SwfWriter& w, int tagType, const std::vector<Line>& lines);
// The extended count form (255 and a u16) whatever the count.
void styleCount(SwfWriter& w, size_t count, bool extended);

// SHAPE records; deltas in twips. Style indices are 1-based (0 none).
class Outline {
public:
    Outline(SwfWriter& w, int tagType, int fillBits, int lineBits);
    Outline& moveTo(int32_t x, int32_t y);
    // A style-change record; -1 leaves that style as it is.
    Outline& styles(int fill0, int fill1, int line);
    Outline& lineBy(int32_t dx, int32_t dy);
    Outline& curveBy(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady);
    // A closed polygon from the pen through the absolute points, back to the first point.
    Outline& polygon(const std::vector<std::pair<int32_t, int32_t>>& points);
    Outline& newStyles(const std::vector<Fill>& fills, const std::vector<Line>& lines, int fillBits, int lineBits);
    void end();

private:
    SwfWriter& m_w;
    int m_tag;
    int m_fillBits, m_lineBits;
    int32_t m_x = 0, m_y = 0;
};

typedef std::function<void(Outline&)> Drawing;

struct Bounds {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// A whole DefineShape tag (2, 22, 32 or 83) with 4-bit style indices.
Bytes defineShape(int tagType, uint16_t id, Bounds bounds, const std::vector<Fill>& fills,
                  const std::vector<Line>& lines, const Drawing& draw);

struct MorphFill {
    Fill start, end; // type and bitmap id are taken from start
};

struct MorphLine {
    Line start, end; // join, fill and miter limit are taken from start (tag 84)
};

// A whole DefineMorphShape (46) or DefineMorphShape2 (84) tag.
Bytes defineMorphShape(int tagType, uint16_t id, Bounds startBounds, Bounds endBounds,
                       const std::vector<MorphFill>& fills, const std::vector<MorphLine>& lines,
                       const Drawing& drawStart, const Drawing& drawEnd);

} // namespace swfshapes
} // namespace authoring
