/*
 * Checks that a font face opens from a pack entry, from a plain file, or not at all. SetUp writes
 * a pack with one whole font and one cut short, points the resource directory at it and switches
 * device fonts off, because swf_font_loader opens nothing while they are on. The tests look at
 * both the error code and the face pointer, since the two can differ.
 */
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/menu/SwfHooks.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A resource directory whose "fnt.bin" holds DejaVu Sans as ui/fontEN.ttf.
class SwfFontLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedPath, g_AppPath, sizeof savedPath);
        const std::string font = authoring::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        ASSERT_FALSE(font.empty());
        authoring::PackWriter pack;
        pack.add("ui/fontEN.ttf", font);
        // 64 bytes hold the 12-byte font header and three whole 16-byte table records, but not the
        // tables themselves.
        pack.add("ui/broken.ttf", font.substr(0, 64));
        ASSERT_TRUE(pack.write(dir.file("fnt.bin")));
        SetApplicationResourceDir(dir.path().c_str());
        ASSERT_EQ(0, FT_Init_FreeType(&library));
        s_useDeviceFont = false;
    }
    void TearDown() override
    {
        s_useDeviceFont = true;
        // Closed here while the temporary directory still exists; `dir` is destroyed later, with
        // the fixture.
        CloseFontPack();
        FT_Done_FreeType(library);
        std::memcpy(g_AppPath, savedPath, sizeof savedPath);
    }

    testkit::TempDir dir;
    char savedPath[sizeof g_AppPath];
    FT_Library library = nullptr;
};

TEST_F(SwfFontLoaderTest, AFaceOpensFromThePackEntry)
{
    FT_Face face = nullptr;
    ASSERT_EQ(0, swf_font_loader(library, "ui/fontEN.ttf", 0, &face));
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ("DejaVu Sans", face->family_name);
    ASSERT_EQ(0, FT_Set_Pixel_Sizes(face, 0, 16));
    EXPECT_EQ(0, FT_Load_Char(face, 'A', FT_LOAD_RENDER)); // glyph data read through the stream
    EXPECT_GT(face->glyph->bitmap.rows, 0u);
    FT_Done_Face(face); // releases the entry (the leak checker watches)
}

TEST_F(SwfFontLoaderTest, AMissingEntryGivesAnErrorAndNoFace)
{
    // Starts non-null so that the null check proves the loader cleared it.
    FT_Face face = reinterpret_cast<FT_Face>(0x1);
    EXPECT_NE(0, font_loader_impl(library, "ui/fontXX.ttf", 0, &face));
    EXPECT_EQ(nullptr, face);
}

TEST_F(SwfFontLoaderTest, DeviceFontsOpenNothing)
{
    s_useDeviceFont = true;
    FT_Face face = reinterpret_cast<FT_Face>(0x1);
    // Zero with a null face: the error code alone does not tell a caller that it has a face.
    EXPECT_EQ(0, swf_font_loader(library, "ui/fontEN.ttf", 0, &face));
    EXPECT_EQ(nullptr, face);
}

TEST_F(SwfFontLoaderTest, WithoutThePackTheFileSystemServes)
{
    // With the pack closed and the directory pointing nowhere, only the absolute path can lead to
    // a font.
    CloseFontPack();
    SetApplicationResourceDir((dir.path() + "/none").c_str());
    FT_Face face = nullptr;
    ASSERT_EQ(0, font_loader_impl(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face));
    ASSERT_NE(nullptr, face);
    FT_Done_Face(face);
}

TEST_F(SwfFontLoaderTest, AFaceOwnsItsBytesOnceTheEntryIsRead)
{
    FT_Face face = nullptr;
    ASSERT_EQ(0, font_loader_impl(library, "ui/fontEN.ttf", 0, &face));
    ASSERT_NE(nullptr, face);
    // FreeType loads glyphs on demand, so rendering one after this shows that the face no longer
    // needs the pack.
    CloseFontPack();
    ASSERT_EQ(0, FT_Set_Pixel_Sizes(face, 0, 20));
    EXPECT_EQ(0, FT_Load_Char(face, 'g', FT_LOAD_RENDER));
    EXPECT_GT(face->glyph->bitmap.rows, 0u);
    FT_Done_Face(face);
}

TEST_F(SwfFontLoaderTest, ACutEntryGivesAnErrorAndNoFace)
{
    FT_Face face = reinterpret_cast<FT_Face>(0x1);
    EXPECT_NE(0, font_loader_impl(library, "ui/broken.ttf", 0, &face));
    EXPECT_EQ(nullptr, face);
}

} // namespace
