#pragma once
// The match start asks for the fonts' glyph information ahead of play; our fonts load their
// glyphs on first use, so there is nothing to do ahead.
class FontInfoPreLoader {
public:
    static void LoadFontInfo() {}
};
