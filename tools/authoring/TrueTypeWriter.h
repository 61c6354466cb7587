#pragma once
// Writes TrueType fonts whose glyphs are made of axis-aligned rectangles (a pixel font drawn
// large): the tables a rasteriser needs (head, hhea, maxp, hmtx, cmap, loca, glyf, name, post),
// one fixed advance, the characters mapped through one format-4 cmap. No time stamp is written,
// so the same glyphs always give the same bytes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace authoring {

struct FontRect {
    int16_t x0, y0, x1, y1; // font units, y up from the baseline; x0 < x1, y0 < y1
};

struct TrueTypeFont {
    std::string family = "Reef Kit";
    uint16_t unitsPerEm = 1000;
    int16_t ascender = 800;
    int16_t descender = -200;
    uint16_t advance = 600;
    std::vector<FontRect> missing;                    // glyph 0, drawn for unmapped characters
    std::map<uint16_t, std::vector<FontRect>> glyphs; // by character code (basic plane)
};

std::string BuildTrueTypeFont(const TrueTypeFont& font);

} // namespace authoring
