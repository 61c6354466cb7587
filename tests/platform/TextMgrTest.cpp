// The system-font renderer and the TrueType text manager over the OpenGL ES 2.0 driver on Mesa,
// with DejaVu Sans as the English face from a "fnt.bin" pack.
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/GameThread.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/SystemFontRenderer.h"
#include "Game/engine/TTFMgr.h"
#include "Game/menu/SwfHooks.h"
#include "eng/video/ITexture.h"
#include "support/FileContent.h"
#include "Game/engine/2d/IconMgr.h"
#include "support/IconCache.h"
#include "support/MesaTestDevice.h"
#include "support/FontPack.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::video::SColor;

// The bitmap is square, so stride serves as both row length and row count, and one running index
// covers every pixel.
bool AllZero(const FontTextureInfo& info)
{
    for (int i = 0; i < info.stride * info.stride; ++i)
        if (info.pixels[i])
            return false;
    return true;
}

// Counts covered pixels by their low byte alone. Coverage sits in the low and the top byte of a
// pixel, so testing one of them counts each pixel once.
int Coverage(const FontTextureInfo& info)
{
    int n = 0;
    for (int i = 0; i < info.stride * info.stride; ++i)
        n += (info.pixels[i] & 0xFF) != 0;
    return n;
}

TEST(SystemFontRendererTest, MeasureOnlyLeavesZerosAndDrawingCoversTheTopLeft)
{
    SystemFontRenderer renderer(128);
    // The measured result is checked in full before the second Render, so the test holds whether
    // or not both results share one bitmap.
    const FontTextureInfo measured = renderer.Render(0x4E2D, 24, true); // 中
    ASSERT_GT(measured.width, 0) << "fonts-wqy-microhei is not installed (scripts/setup.sh)";
    EXPECT_GT(measured.height, 0);
    EXPECT_EQ(measured.stride, 128);
    EXPECT_TRUE(AllZero(measured));
    const FontTextureInfo drawn = renderer.Render(0x4E2D, 24, false);
    EXPECT_EQ(drawn.width, measured.width);
    EXPECT_GT(Coverage(drawn), 50);
    // Walks the whole bitmap, not just the glyph box, so a stray pixel anywhere fails. The slack
    // of two pixels lets a glyph's edge run slightly past its measured size.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (drawn.pixels[y * 128 + x]) {
                ASSERT_LT(x, drawn.width + 2);
                ASSERT_LT(y, drawn.height + 2);
                // red and alpha carry the coverage; green and blue stay empty
                ASSERT_EQ(drawn.pixels[y * 128 + x] & 0x00FFFF00u, 0u);
            }
}

TEST(SystemFontRendererTest, SizesAreClippedToTheBitmapAndUnknownCharactersAreEmpty)
{
    SystemFontRenderer renderer(64);
    // A size of 200 in a bitmap of side 64 has to come back as 64 by 64, since the loops over
    // stride * stride would otherwise describe a glyph larger than its pixels.
    const FontTextureInfo big = renderer.Render(0x4E2D, 200, false);
    EXPECT_EQ(big.width, 64);
    EXPECT_EQ(big.height, 64);
    const FontTextureInfo none = renderer.Render(0xE000, 20, false); // private use: no face has it
    EXPECT_EQ(none.width, 0);
    EXPECT_TRUE(AllZero(none));
    EXPECT_EQ(renderer.Render('A', 0, false).width, 0);
}

// Gives each test a TTFMgr of its own, with a temporary resource directory and a 256x64 device.
// The path, the scale and the atlas settings are globals, so TearDown puts them back for later
// tests.
class TextMgrTest : public ::testing::Test {
protected:
    static constexpr int W = 256, H = 64;
    void SetUp() override
    {
        // The path is saved ahead of anything that can fail, because GoogleTest runs TearDown even
        // after a failed ASSERT in SetUp, and TearDown copies savedPath back.
        std::memcpy(savedPath, g_AppPath, sizeof savedPath);
        ASSERT_TRUE(testkit::WriteEnglishFontPack(dir.path()));
        SetApplicationResourceDir(dir.path().c_str());
        ASSERT_TRUE(device.Ready()) << "no headless OpenGL ES 2.0 context";
        savedScale = scaling_X;
        scaling_X = 1.0f;
        // Created last, so the font pack, resource directory, device and scale are already in
        // place when the manager is constructed.
        text = Singleton<TTFMgr>::newInstance();
    }
    void TearDown() override
    {
        // The singleton pointer is cleared before the object goes, so nothing can reach a deleted
        // manager through it. After an early SetUp failure text is still null, and deleting null
        // does nothing.
        TTFMgr::s_instance = nullptr;
        delete text;
        scaling_X = savedScale;
        // These two return to fixed values rather than saved ones. A 512 pixel atlas with cells of
        // 16 pixels gives the 32 by 32 grid that the expected positions below rest on.
        TTF_TEX_SIZE = 512;
        TTF_TEX_SCALE = 1;
        std::memcpy(g_AppPath, savedPath, sizeof savedPath);
    }
    // Uses EXPECT because a GoogleTest ASSERT cannot return from a function with a result. A
    // failed add is therefore reported, but the test goes on with whatever v then holds.
    TTFCharValue Add(wchar_t code, int size)
    {
        TTFCharValue v;
        EXPECT_TRUE(text->addTTFChar(v, code, size, nullptr, 1.0f));
        return v;
    }

    testkit::TempDir dir;
    char savedPath[sizeof g_AppPath];
    // Members are destroyed after TearDown, so the device still exists while the text manager is
    // deleted.
    testkit::MesaTestDevice device{W, H};
    float savedScale = 1;
    TTFMgr* text = nullptr;
};

TEST_F(TextMgrTest, AReleasedGlyphIsRevivedWithinTheFrameAndItsCellReusedOnlyAfterUpdateTexture)
{
    const TTFCharValue a = Add('a', 12);
    EXPECT_EQ(text->RasterCount(), 1);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    text->removeTTFChar('a', 12);
    // A count of -1 marks a glyph that nobody uses but whose record and cell are still kept.
    // Adding it again takes it from there, which is why RasterCount stays at 1.
    EXPECT_EQ(text->GlyphMap().at(TTFMgr::GlyphKey('a', 12)).refCount, -1);
    Add('a', 12);
    EXPECT_EQ(text->RasterCount(), 1) << "revived, not rasterised again";
    text->removeTTFChar('a', 12);
    // Fill every fresh cell, so the next glyph has to take a released one.
    auto anyFresh = [&] {
        // Turns a running index into row and column: with a grid of 32, index 33 is row 1, column
        // 1. A key of 0 means that no glyph has ever taken the cell.
        for (int i = 0; i < TTFMgr::kGrid * TTFMgr::kGrid; ++i)
            if (text->Cell(i / TTFMgr::kGrid, i % TTFMgr::kGrid).key == 0)
                return true;
        return false;
    };
    // Codes start at 0x100 to stay clear of 'a' and 'b'. The loop asks the grid instead of
    // counting glyphs, since a glyph without pixels takes no cell.
    for (wchar_t c = 0x100; anyFresh(); ++c) {
        TTFCharValue v;
        ASSERT_TRUE(text->addTTFChar(v, c, 10, nullptr, 1.0f));
    }
    TTFCharValue b;
    EXPECT_FALSE(text->addTTFChar(b, 'b', 12, nullptr, 1.0f)) << "the released cell waits for updateTexture";
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.hasQuad, 0);
    // Only this call turns released cells into free ones. Until then the pixels of 'a' may still
    // be needed by text laid out in the same frame.
    text->updateTexture();
    b = Add('b', 12);
    EXPECT_EQ(b.x, 0) << "takes the cell 'a' left";
    TTFCharValue again;
    EXPECT_FALSE(text->addTTFChar(again, 'a', 12, nullptr, 1.0f)) << "'a' lost its cell and none is free";
}

TEST_F(TextMgrTest, SizesAbove32AreDrawnAs32AndAGlyphOfExactly16PixelsTakesABlock)
{
    EXPECT_EQ(TTFMgr::GlyphKey('W', 40), TTFMgr::GlyphKey('W', 32));
    // Drawn at 32, 'W' is wider than one 16 pixel cell and takes a block of two by two cells. The
    // last such block in a 32 column grid starts at column 30, so x is 30 * 16 = 480.
    const TTFCharValue big = Add('W', 40);
    EXPECT_EQ(text->GlyphMap().count(TTFMgr::GlyphKey('W', 32)), 1u);
    EXPECT_GT(big.width, 16);
    EXPECT_EQ(big.x, 30 * 16) << "large glyphs fill from the bottom-right";
    EXPECT_EQ(big.y, 30 * 16);
    int x = 0, y = 0;
    // A side of 18 also needs a two by two block, placed left of the first one at columns 28 and
    // 29, rows 30 and 31. Cell takes the row first, so Cell(31, 29) is the block's bottom-right
    // cell and shows that the key fills the whole block.
    ASSERT_TRUE(text->findFreeSpace(x, y, 0x12345, 18));
    EXPECT_EQ(x, 28 * 16);
    EXPECT_EQ(text->Cell(31, 29).key, 0x12345u);
    // Size 0 succeeds without claiming anything, so a blank character can be added even when the
    // grid is full.
    ASSERT_TRUE(text->findFreeSpace(x, y, 0x777, 0));
    EXPECT_EQ(text->Cell(0, 0).key, 0u) << "an empty glyph holds no cell";
}

// Glyphs written in one frame reach the atlas together, neighbours in one band in one upload: every
// block holds FreeType's coverage as alpha over white, and white at alpha 0 around the bitmap.
TEST_F(TextMgrTest, GlyphBlocksSentTogetherHoldTheirCoverageOverWhite)
{
    // A separate FreeType instance renders the same characters at the same sizes, giving a
    // reference that does not pass through the text manager.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    struct Glyph {
        wchar_t code;
        int size;
        TTFCharValue placed;
    };
    // Small glyphs side by side from the top-left, large ones from the bottom-right.
    std::vector<Glyph> glyphs = {{'A', 12, {}}, {'g', 12, {}}, {'j', 12, {}}, {'W', 24, {}}, {'q', 24, {}}};
    for (Glyph& g : glyphs)
        g.placed = Add(g.code, g.size);
    // The readback below needs the pending glyph writes in the texture, so they are flushed first.
    text->FlushGlyphs();
    const int side = text->GlyphTexture()->getWidth();
    const std::vector<uint8_t> atlas = device.ReadTexture(*text->GlyphTexture());
    ASSERT_EQ(atlas.size(), size_t(side) * side * 4);
    for (const Glyph& g : glyphs) {
        SCOPED_TRACE(char(g.code));
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(g.size)), 0);
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(g.code), FT_LOAD_RENDER), 0);
        const FT_Bitmap& bm = face->glyph->bitmap;
        ASSERT_EQ(g.placed.width, int(bm.width));
        ASSERT_EQ(g.placed.height, int(bm.rows));
        const int block = std::max(g.placed.width, g.placed.height) <= 16 ? 16 : 32;
        int wrong = 0;
        // Compares the whole block, including the part outside the bitmap, so leftovers around a
        // glyph count too. Mismatches are summed to give one failure per glyph instead of one per
        // pixel.
        for (int y = 0; y < block; ++y)
            for (int x = 0; x < block; ++x) {
                const uint8_t* t = &atlas[(size_t(g.placed.y + y) * side + size_t(g.placed.x + x)) * 4];
                const bool inside = x < int(bm.width) && y < int(bm.rows);
                // Rows are stepped by pitch, not width, because FreeType may pad them.
                const uint8_t alpha = inside ? bm.buffer[y * bm.pitch + x] : 0;
                wrong += t[0] != 255 || t[1] != 255 || t[2] != 255 || t[3] != alpha;
            }
        EXPECT_EQ(wrong, 0);
    }
    // The face goes first, since closing the library destroys its remaining faces and would leave
    // this handle dangling.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(TextMgrTest, StylesLimitTheRecordsAndTagsLayOutImages)
{
    const std::string longText(300, 'x');
    std::vector<TTFCharValue> records(1024);
    EXPECT_EQ(text->ParseText(records.data(), longText.c_str(), 12, FONT_STYLE_OUTLINE), 204);
    EXPECT_EQ(text->ParseText(records.data(), longText.c_str(), 12, FONT_STYLE_SHADOW), 300);
    // 0x12 opens a tag and 0x13 closes it. The literal is split before the final b because a hex
    // escape takes every hex digit after it, and "\x13b" would be one character. The four records
    // are 'a', the image, the space and 'b'; the closing tag adds none.
    const std::string tagged = "a\x12img src='ui/i.png' width=\"50\"\x13\x11\xC2\xA0\x12/b\x13" "b";
    ASSERT_EQ(text->ParseText(records.data(), tagged.c_str(), 20, FONT_STYLE_PLAIN), 4);
    EXPECT_EQ(records[1].isImage, 1);
    EXPECT_EQ(records[1].imageName, "ui/i.png");
    // The width is a percentage of the font size: 50 at size 20 gives 10. Without a height
    // attribute the image is as tall as the font size.
    EXPECT_EQ(records[1].width, 10);
    EXPECT_EQ(records[1].height, 20);
    EXPECT_EQ(records[1].bearingY, 20) << "device-font mode";
    EXPECT_EQ(records[2].code, 32) << "a no-break space lays out as a space; 0x11 vanishes";
    EXPECT_EQ(records[3].code, 'b');
    EXPECT_EQ(text->ParseText(records.data(), "ab\x12img src='x'", 12, FONT_STYLE_PLAIN), 2) << "unclosed tag";
}

TEST_F(TextMgrTest, ATagLongerThanTheTagBufferIsCut)
{
    std::vector<TTFCharValue> records(1024);
    // The tag text is 20 + 600 + 1 = 621 bytes. The 'b' record shows that parsing still resumes
    // after the real closing byte and not at the cut.
    const std::string cut = "a\x12img width='50' src='" + std::string(600, 'x') + "'\x13" "b";
    ASSERT_EQ(text->ParseText(records.data(), cut.c_str(), 12, FONT_STYLE_PLAIN), 2)
        << "cut at 511 bytes the quote never closes: no image";
    EXPECT_EQ(records[1].code, 'b');
    // Here the tag text is 9 + 490 + 1 = 500 bytes, which stays below the limit, so the name
    // survives whole.
    const std::string fits = "a\x12img src='" + std::string(490, 'x') + "'\x13" "b";
    ASSERT_EQ(text->ParseText(records.data(), fits.c_str(), 12, FONT_STYLE_PLAIN), 3);
    EXPECT_EQ(records[1].imageName.size(), 490u);
}

// An image tag with an empty source lays out its box but draws nothing: not the atlas's first glyph.
TEST_F(TextMgrTest, AnImageWithoutANameDrawsNothing)
{
    Add('a', 24); // the atlas's first cell holds a glyph
    eng::video::IVideoDriver* driver = device.getVideoDriver();
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0, 0, 0, 255)));
    driver->beginScene2D();
    // Reset after the scene has begun, so only draws caused by the text count. The total is read
    // after endScene2D, when batched quads have had their chance to go out.
    testkit::MesaTestDevice::s_draws = 0;
    text->draw("\x12img src=''\x13", 24, eng::core::position2d<float>(10, 40), SColor(255, 255, 255, 255),
               FONT_STYLE_PLAIN, SColor(0, 0, 0, 255), FONT_ALIGN_LEFT, FONT_ALIGN_LEFT, 1.0f);
    driver->endScene2D();
    EXPECT_EQ(testkit::MesaTestDevice::s_draws, 0);
    driver->endScene();
}

TEST(TextTagTest, Attributes)
{
    std::map<std::string, std::string> a;
    // Spaces around the equals sign are skipped, and a value ends only at the kind of quote that
    // opened it, so the double quote stays inside. The tag's own name is stored under "name".
    EXPECT_TRUE(TTFMgr::parse_tag(a, "img src = 'a\"b' width=\"7\""));
    EXPECT_EQ(a["name"], "img");
    EXPECT_EQ(a["src"], "a\"b");
    EXPECT_EQ(a["width"], "7");
    std::map<std::string, std::string> b;
    EXPECT_FALSE(TTFMgr::parse_tag(b, "/img"));
    EXPECT_FALSE(TTFMgr::parse_tag(b, "img src='open"));
    EXPECT_FALSE(TTFMgr::parse_tag(b, "img src=none"));
}

TEST_F(TextMgrTest, ALineOfLatinAndCjkTextWithAnIconDrawsAndReadsBack)
{
    SetExFileDirectory(EX_FILE_CACHES, dir.path().c_str());
    ASSERT_TRUE(testkit::PutCachedIcon("gem.png", 16, 16, 0, 255, 0));
    IconMgr* icons = Singleton<IconMgr>::newInstance();
    eng::video::IVideoDriver* driver = device.getVideoDriver();
    // The three bytes after the space are the UTF-8 form of U+4E2D, a character outside the Latin
    // range.
    const char* line = "Hi \xE4\xB8\xAD\x12img src='gem.png'\x13";
    // The second frame meets glyphs that the first one drew and released, and has to give the same
    // picture and draw count.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(driver->beginScene(true, true, SColor(0, 0, 0, 255)));
        driver->beginScene2D();
        text->updateTexture();
        // Anything updateTexture has queued is flushed before the counter is reset, so it is not
        // taken for text drawing.
        driver->flush();
        testkit::MesaTestDevice::s_draws = 0;
        text->draw(line, 24, eng::core::position2d<float>(10, 40), SColor(255, 255, 255, 255), FONT_STYLE_PLAIN,
                   SColor(0, 0, 0, 255), FONT_ALIGN_LEFT, FONT_ALIGN_LEFT, 1.0f);
        driver->endScene2D();
        EXPECT_EQ(testkit::MesaTestDevice::s_draws, 2) << "one draw for the icon, one for every glyph";
        const std::vector<uint8_t> pixels = device.ReadBack();
        driver->endScene();
        // Counts pixels bright in one channel and dark in the next. For channel 1 that is green
        // over 128 with blue under 64, which leaves out white glyph pixels.
        auto count = [&](int x0, int x1, int channel) {
            int n = 0;
            for (int y = 0; y < H; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint8_t* p = &pixels[(size_t(y) * W + size_t(x)) * 4];
                    n += p[channel] > 128 && p[(channel + 1) % 3] < 64;
                }
            return n;
        };
        // Looks at blue alone, which the pure green icon leaves at 0. The two counters can thus
        // share columns 70 to 75 without mixing icon and text.
        auto white = [&](int x0, int x1) {
            int n = 0;
            for (int y = 0; y < H; ++y)
                for (int x = x0; x < x1; ++x)
                    n += pixels[(size_t(y) * W + size_t(x)) * 4 + 2] > 128;
            return n;
        };
        EXPECT_GT(white(10, 40), 20) << "Latin";
        EXPECT_GT(white(45, 75), 20) << "CJK";
        EXPECT_GT(count(70, 110, 1), 100) << "the green icon after the text";
        // Nothing may be drawn to the right of the line's end.
        EXPECT_EQ(white(120, W), 0);
    }
    for (const auto& [key, glyph] : text->GlyphMap())
        EXPECT_LE(glyph.refCount, 0) << "every reference is given back";
    // As in TearDown, the singleton pointer is cleared before the manager is deleted.
    IconMgr::s_instance = nullptr;
    delete icons;
}

} // namespace
