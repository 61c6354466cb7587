// The kit's font as FreeType, the client's rasteriser, reads it.
#include "content_kit/KitFiles.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace {

class KitFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = kit::KitFontBytes();
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()),
                                     0, &face),
                  0);
    }
    void TearDown() override
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // The glyph of `code` drawn at `pixels` per em, one text row per bitmap row ('#' for ink).
    std::vector<std::string> Draw(char code, int pixels)
    {
        std::vector<std::string> rows;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0 ||
            FT_Load_Char(face, FT_ULong(uint8_t(code)), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            return rows;
        const FT_Bitmap& b = face->glyph->bitmap;
        for (unsigned r = 0; r < b.rows; ++r) {
            std::string row;
            for (unsigned c = 0; c < b.width; ++c)
                row += b.buffer[r * unsigned(b.pitch) + c] >= 128 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    std::string bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST_F(KitFontTest, EveryPrintableCharacterHasItsOwnGlyph)
{
    EXPECT_TRUE(FT_IS_SCALABLE(face));
    EXPECT_EQ(std::string(face->family_name), "Reef Kit");
    for (int code = 33; code < 127; ++code) {
        EXPECT_NE(FT_Get_Char_Index(face, FT_ULong(code)), 0u) << char(code);
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(code), FT_LOAD_NO_SCALE), 0) << char(code);
        EXPECT_GT(face->glyph->outline.n_contours, 0) << char(code);
        EXPECT_EQ(face->glyph->advance.x, 600) << char(code);
    }
    // A character the kit does not draw falls to the missing glyph, the space has no ink.
    EXPECT_EQ(FT_Get_Char_Index(face, 0x4E2D), 0u);
    ASSERT_EQ(FT_Load_Char(face, ' ', FT_LOAD_RENDER), 0);
    EXPECT_EQ(face->glyph->bitmap.width * face->glyph->bitmap.rows, 0u);
}

TEST_F(KitFontTest, GlyphsScaleAsTheirPixelDrawing)
{
    // Ten pixels per em: one pixel per drawn pixel; twenty: each drawn pixel two by two.
    const std::vector<std::string> a10 = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
    EXPECT_EQ(Draw('A', 10), a10);
    const std::vector<std::string> a20 = Draw('A', 20);
    ASSERT_EQ(a20.size(), 14u);
    for (size_t r = 0; r < a20.size(); ++r) {
        std::string expected;
        for (char c : a10[r / 2])
            expected += std::string(2, c);
        EXPECT_EQ(a20[r], expected) << "row " << r;
    }
    // A descender reaches two rows below the baseline.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 10), 0);
    ASSERT_EQ(FT_Load_Char(face, 'g', FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    EXPECT_EQ(int(face->glyph->bitmap.rows) - face->glyph->bitmap_top, 2);
}

} // namespace
