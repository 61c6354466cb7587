/*
 * Turns one character code into a small bitmap or just its layout size, using whichever installed
 * font has the character. Render asks FaceFor for a face, which goes to fontconfig through
 * MatchFace only for a code not seen before, and OpenFace keeps each opened file for reuse.
 * FreeType then loads the glyph, and DrawGlyph copies it into the single bitmap that every result
 * points to. A caller must therefore use or copy the pixels before asking for the next character.
 * Failures come back as a zero size, not as an error.
 */
#include "Game/engine/SystemFontRenderer.h"

#include "Game/engine/TTFMgr.h"
#include "base/thread/Logger.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace {

// The device drew with Helvetica; fontconfig maps it to the closest sans face that has the character.
const char* const kFamily = "Helvetica";

} // namespace

// The first call fixes the bitmap's side, so TTF_TEX_SCALE must have its final value by then.
FontTextureInfo getFontTextureInfo(wchar_t code, int pixelSize, bool measureOnly)
{
    static std::unique_ptr<SystemFontRenderer> s_renderer;
    if (!s_renderer)
        s_renderer = std::make_unique<SystemFontRenderer>(128 * TTF_TEX_SCALE);
    // Two bytes per character, as the device laid it out.
    return s_renderer->Render(uint32_t(code) & 0xFFFFu, pixelSize, measureOnly);
}

// Without FreeType the object still works: m_library stays null, FaceFor finds nothing and Render
// returns empty sizes.
SystemFontRenderer::SystemFontRenderer(int side)
    : m_side(std::max(side, 1)), m_pixels(size_t(m_side) * size_t(m_side), 0u)
{
    if (FT_Init_FreeType(&m_library) != 0) {
        LOG_E("system font: FreeType did not start");
        m_library = nullptr;
    }
    if (!FcInit())
        LOG_E("system font: fontconfig did not start");
}

SystemFontRenderer::~SystemFontRenderer()
{
    // m_faces owns the faces, while m_faceByCode only borrows the same pointers and must not close
    // them. Faces go before the library they belong to.
    for (auto& [file, face] : m_faces)
        if (face)
            FT_Done_Face(face);
    if (m_library)
        FT_Done_FreeType(m_library);
}

FT_FaceRec_* SystemFontRenderer::OpenFace(const std::string& file, int index)
{
    // One font file can hold several faces, so the index is part of the key.
    const std::string key = file + "#" + std::to_string(index);
    auto found = m_faces.find(key);
    if (found != m_faces.end())
        return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(m_library, file.c_str(), index, &face) != 0) {
        LOG_E("system font: cannot open %s", file.c_str());
        face = nullptr;
    }
    // A failed open is stored as null too, so the file is not tried and logged again.
    m_faces[key] = face;
    return face;
}

FT_FaceRec_* SystemFontRenderer::FaceFor(uint32_t code)
{
    if (!m_library)
        return nullptr;
    const auto known = m_faceByCode.find(code);
    if (known != m_faceByCode.end())
        return known->second;
    FT_FaceRec_* face = MatchFace(code);
    // Null is remembered as well: a character without a glyph costs one search, not one per call.
    m_faceByCode.emplace(code, face);
    return face;
}

FT_FaceRec_* SystemFontRenderer::MatchFace(uint32_t code)
{
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, code);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    // fontconfig expects both substitutions, in this order, before a match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FT_Face face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // The file name belongs to match, so the face is opened before match is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        face = OpenFace(reinterpret_cast<const char*>(file), index);
    }
    if (match)
        FcPatternDestroy(match);
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
    // The closest face may still lack the character: that is no glyph, not a box.
    return face && FT_Get_Char_Index(face, code) != 0 ? face : nullptr;
}

// Clears the bitmap first, so nothing of the previous character shows, even when only measuring or
// when no glyph is found.
FontTextureInfo SystemFontRenderer::Render(uint32_t code, int pixelSize, bool measureOnly)
{
    std::fill(m_pixels.begin(), m_pixels.end(), 0u);
    FontTextureInfo info;
    info.stride = m_side;
    info.pixels = m_pixels.data();
    FT_Face face = pixelSize > 0 ? FaceFor(code) : nullptr;
    if (!face || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0 ||
        FT_Load_Char(face, code, measureOnly ? FT_LOAD_DEFAULT : FT_LOAD_RENDER) != 0)
        return info;
    // The layout's box: the advance across, ascent to descent down.
    const FT_Size_Metrics& metrics = face->size->metrics;
    // FreeType's metrics are in 1/64 pixel. Ascender 928 gives 14 and descender -224 gives -4, so
    // the height is 18; the advance is rounded up, 545 becoming 9.
    const long ascent = metrics.ascender >> 6;
    const long height = ascent - (metrics.descender >> 6);
    const long width = (face->glyph->advance.x + 63) >> 6;
    info.width = int(std::clamp(width, 0L, long(m_side)));
    info.height = int(std::clamp(height, 0L, long(m_side)));
    if (!measureOnly)
        DrawGlyph(face, int(ascent));
    return info;
}

// The baseline is the bitmap row the character stands on: with baseline 14 and bitmap_top 11, the
// glyph starts at row 3.
void SystemFontRenderer::DrawGlyph(FT_FaceRec_* face, int baseline)
{
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int left = face->glyph->bitmap_left;
    const int top = baseline - face->glyph->bitmap_top;
    for (int row = 0; row < int(bitmap.rows); ++row) {
        const int y = top + row;
        // Glyphs may reach outside their layout box, even to negative positions; such pixels are
        // dropped.
        if (y < 0 || y >= m_side)
            continue;
        const unsigned char* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        for (int col = 0; col < int(bitmap.width); ++col) {
            const int x = left + col;
            if (x < 0 || x >= m_side)
                continue;
            // Mono bitmaps hold eight pixels a byte, leftmost in the highest bit: column 10 is bit
            // 5 of byte 1.
            const uint32_t c = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                   ? ((src[col >> 3] >> (7 - (col & 7))) & 1u) * 0xFFu
                                   : src[col];
            // Opaque red, premultiplied: coverage in red and alpha.
            m_pixels[size_t(y) * size_t(m_side) + size_t(x)] = c | (c << 24);
        }
    }
}
