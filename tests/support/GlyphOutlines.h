#pragma once

namespace fplayer {
class canvas;
}

namespace testkit {

// DejaVu Sans glyph outlines through FreeType, drawn on a canvas in twips (1,000 per em, y down).
class GlyphOutlines {
public:
    GlyphOutlines();
    ~GlyphOutlines();
    GlyphOutlines(const GlyphOutlines&) = delete;
    GlyphOutlines& operator=(const GlyphOutlines&) = delete;

    // False when the font is not installed (scripts/setup.sh installs fonts-dejavu-core).
    bool ok() const { return m_face != nullptr; }
    // Draws the text from x = 0 along the baseline; each glyph is one filled figure whose
    // contours share the fill, so holes are cut.
    void draw(fplayer::canvas* c, const char* text) const;

private:
    void* m_library = nullptr;
    void* m_face = nullptr;
};

} // namespace testkit
