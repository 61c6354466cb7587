/*
 * Exercises bitmap fonts through two load paths. One hands CGUIFont an image whose coloured marker
 * pixels delimit the glyph boxes, the other reads an XML description with a texture file beside
 * it. After loading, the tests check the boxes in the font's sprite bank, then the text measuring,
 * hit testing and drawing built on them. Drawing is checked through the operations that the test
 * environment's painter records. Fonts made with new are dropped by the test, while fonts from
 * getFont belong to the environment and are not.
 */
#include "eng/gui/CGUIFont.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"

#include "support/GuiTestEnvironment.h"
#include "support/ImageFixtures.h"
#include "support/ImageLogRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_GuiFontTest {

using namespace eng;
using namespace eng::gui;
using core::rect;

namespace {

// An 8 x 8 A8R8G8B8 image (bytes alpha, red, green, blue) drawn from text rows: 'U' upper-left
// marker (red), 'L' lower-right marker (green), '#' ink (white), anything else background (black).
// The first three pixels must be "UL.".
boost::intrusive_ptr<video::CImage> markerImage(const std::vector<std::string>& rows)
{
    // The false makes the smart pointer take over the reference the new image starts with; adding
    // another would leave the image with one reference too many.
    boost::intrusive_ptr<video::CImage> image(new video::CImage(video::EPF_A8R8G8B8, core::dimension2d<s32>(8, 8)),
                                              false);
    for (s32 y = 0; y < 8; ++y) {
        // The pitch counts bytes, so the row offset is added to a byte pointer before the cast to
        // pixels.
        u32* row = (u32*)((u8*)image->getData() + (size_t)y * image->getPitch());
        for (s32 x = 0; x < 8; ++x) {
            // Short or missing rows are padded with background, so a table entry may stop after
            // its last marker.
            const char c = y < (s32)rows.size() && x < (s32)rows[y].size() ? rows[y][x] : '.';
            // The constants are little-endian words: 0x0000FFFF lies in memory as FF FF 00 00,
            // which is opaque red in alpha, red, green, blue order.
            row[x] = c == 'U' ? 0x0000FFFFu : c == 'L' ? 0x00FF00FFu : c == '#' ? 0xFFFFFFFFu : 0x000000FFu;
        }
    }
    return image;
}

// One picture and what loading it must yield. Sprites and the result are separate fields because a
// failed load can still leave a glyph behind.
struct MarkerCase {
    const char* name;
    std::vector<std::string> rows;
    bool loaded;
    u32 glyphs;      // sprites made
    const char* log; // expected message, or ""
};

class GuiMarkerScan : public ::testing::TestWithParam<MarkerCase> {};

// Lower-right markers close boxes in scan order, row by row. In "lowerRightFirst" the marker at
// (2,1) pairs with (0,0), but (4,1) comes before the second upper-left at (4,2), so the load fails
// with one sprite already made. In "unpaired" the extra upper-left markers only cause a logged
// error and the load succeeds. The 'L' at (1,0) defines the marker colour and closes no box.
TEST_P(GuiMarkerScan, BoxesPairInLowerRightOrder)
{
    const MarkerCase& c = GetParam();
    testkit::GuiTestEnvironment t;
    testkit::ImageLogRecorder log;
    CGUIFont* font = new CGUIFont(t.Environment, c.name);
    EXPECT_EQ(c.loaded, font->loadTexture(markerImage(c.rows), c.name));
    EXPECT_EQ(c.glyphs, (u32)font->getSpriteBank()->getSprites().size());
    // The texture joins the bank only on success, even when sprites were made before the failure.
    EXPECT_EQ(c.loaded ? 1u : 0u, font->getSpriteBank()->getTextureCount());
    // An empty expected message means the log is not checked, not that it must be empty.
    if (*c.log) {
        EXPECT_TRUE(log.contains(c.log, ELL_ERROR));
    }
    font->drop();
}

INSTANTIATE_TEST_SUITE_P(
    Table, GuiMarkerScan,
    ::testing::Values(MarkerCase{"two", {"UL.U....", "...#....", "..L...L.", "........"}, true, 2, ""},
                      MarkerCase{"lowerRightFirst", {"UL......", "..L.L...", "....U..."}, false, 1,
                                 "Either no upper or lower corner pixels"},
                      MarkerCase{"unpaired", {"UL.U..U.", "..L.....", "........"}, true, 1,
                                 "is not equal, font file may be corrupted"},
                      MarkerCase{"none", {"UL......", "........"}, false, 0, "Either no upper or lower"}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

// Glyphs are numbered from the space character, so box 0 is ' ' and box 1 is '!'. The load also
// rewrites the marker pixels in the caller's own image, which is why the test keeps a pointer to
// it.
TEST(GuiFont, MarkerFontMapsBoxesFromTheSpaceOnAndClearsMarkers)
{
    testkit::GuiTestEnvironment t;
    CGUIFont* font = new CGUIFont(t.Environment, "markers");
    boost::intrusive_ptr<video::CImage> image = markerImage({"UL.U....", "...#....", "..L...L."});
    ASSERT_TRUE(font->loadTexture(image, "markers"));
    const std::vector<rect<s32>>& boxes = font->getSpriteBank()->getPositions();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(rect<s32>(0, 0, 2, 2), boxes[0]);
    // The corners are the marker positions themselves: upper-left (3,0) and lower-right (6,2) give
    // a glyph 3 wide and 2 high.
    EXPECT_EQ(rect<s32>(3, 0, 6, 2), boxes[1]);
    const wchar_t bang = L'!';
    EXPECT_EQ(1u, font->getSpriteNoFromChar(&bang));
    // Widths add up, 2 for the space and 3 for '!', while the height is that of one line.
    EXPECT_EQ(core::dimension2d<s32>(5, 2), font->getDimension(L" !"));
    const u32* pixels = (const u32*)image->getData();
    EXPECT_EQ(0u, pixels[0]);              // upper-left marker
    EXPECT_EQ(0u, pixels[1]);              // second pixel: background
    // Index 8 + 3 is row 1, column 3, the '#' in the picture.
    EXPECT_EQ(0xFFFFFFFFu, pixels[8 + 3]); // ink stays
    font->drop();
}

// The same picture as the "two" case must give the same two sprites after going through R5G6B5, so
// the markers have to be recognised in 16-bit colour too. An L8 image is refused with an error
// instead of being scanned.
TEST(GuiFont, SixteenBitImagesAreConvertedAndScanned)
{
    testkit::GuiTestEnvironment t;
    boost::intrusive_ptr<video::CImage> wide = markerImage({"UL.U....", "...#....", "..L...L.", "........"});
    boost::intrusive_ptr<video::CImage> image(new video::CImage(video::EPF_R5G6B5, wide), false);
    CGUIFont* font = new CGUIFont(t.Environment, "sixteen");
    EXPECT_TRUE(font->loadTexture(image, "sixteen"));
    EXPECT_EQ(2u, font->getSpriteBank()->getSprites().size());
    font->drop();

    testkit::ImageLogRecorder log;
    boost::intrusive_ptr<video::CImage> grey(new video::CImage(video::EPF_L8, core::dimension2d<s32>(4, 4)), false);
    CGUIFont* other = new CGUIFont(t.Environment, "grey");
    EXPECT_FALSE(other->loadTexture(grey, "grey"));
    EXPECT_TRUE(log.contains("unsupported image type", ELL_ERROR));
    other->drop();
}

// A font description beside a 16 x 16 texture, in a directory of its own.
struct XmlFontFiles {
    // Wraps the body in a font element and writes both files. The directory member is constructed
    // before this body runs, so the paths are ready. Failed writes are reported as non-fatal
    // expectations, since a constructor cannot use the fatal ASSERT macros.
    XmlFontFiles(const std::string& body)
    {
        testkit::ImageBytes rgba(16 * 16 * 4, 0xFF);
        EXPECT_TRUE(authoring::WriteFileBytes(dir.file("fonts/tex.png"), std::string((const char*)testkit::encodePng(
                                                                                       16, 16, 6, 8, rgba)
                                                                                       .data(),
                                                                                   testkit::encodePng(16, 16, 6, 8, rgba)
                                                                                       .size())));
        const std::string xml = "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n" + body + "</font>\n";
        EXPECT_TRUE(authoring::WriteFileBytes(dir.file("fonts/Font.xml"), xml));
    }
    std::string path() const { return dir.file("fonts/Font.xml"); }
    testkit::TempDir dir;
};

// Loads by a path outside the working directory and compares the directory before and after. The
// four entries cover a repeated character, a comma-separated box, a semicolon-separated one that
// is cut short, and a space-separated one.
TEST(GuiFont, XmlFontFindsItsTexturesBesideItWithoutChangingDirectory)
{
    XmlFontFiles files("<Texture index=\"0\" filename=\"tex.png\" hasAlpha=\"true\"/>\n"
                       "<c c=\"A\" r=\"0,0,4,6\" u=\"1\" o=\"2\" i=\"0\"/>\n"
                       "<c c=\"A\" r=\"4,0,9,7\" u=\"0\" o=\"0\" i=\"0\"/>\n"
                       "<c c=\"B\" r=\"5;6;7;8\" u=\"0\" o=\"0\" i=\"0\"/>\n"
                       "<c c=\" \" r=\"10 0 13 3\" u=\"0\" o=\"0\" i=\"0\"/>\n");
    testkit::GuiTestEnvironment t;
    char before[1024];
    ASSERT_NE(nullptr, getcwd(before, sizeof(before)));
    IGUIFont* font = t.Environment->getFont(files.path().c_str());
    char after[1024];
    ASSERT_NE(nullptr, getcwd(after, sizeof(after)));
    EXPECT_STREQ(before, after);
    ASSERT_NE(nullptr, font);
    // A second request for the same path must return the same object rather than load again.
    EXPECT_EQ(font, t.Environment->getFont(files.path().c_str()));

    CGUIFont* bitmap = static_cast<CGUIFont*>(font);
    // Repeated characters still get a box of their own, so four entries make four boxes. The check
    // is fatal because the next line indexes the third.
    ASSERT_EQ(4u, bitmap->getSpriteBank()->getPositions().size());
    EXPECT_EQ(rect<s32>(5, 0, 0, 0), bitmap->getSpriteBank()->getPositions()[2]); // numbers end at ';'
    // The first "A" wins: underhang 1, width 4, overhang 2; max height 6 (the tallest box is 7 - 0).
    EXPECT_EQ(core::dimension2d<s32>(7, 7), font->getDimension(L"A"));
    font->setKerningWidth(2);
    // Kerning is added once per character, the last included: 2 * (7 + 2) = 18.
    EXPECT_EQ(core::dimension2d<s32>(18, 7), font->getDimension(L"AA"));
    // Without kerning the first 'A' covers 7 pixels, so 8 falls in the second. Two of them end at
    // 14, so 15 is past the text and gives -1.
    EXPECT_EQ(1, font->getCharacterFromPos(L"AA", 8)); // kerning is not counted here
    EXPECT_EQ(-1, font->getCharacterFromPos(L"AA", 15));
    // Two lines: the wider line's width, two line heights; unknown characters draw as the space.
    EXPECT_EQ(core::dimension2d<s32>(18, 14), font->getDimension(L"AA\r\nZ"));
    const wchar_t a = L'A', z = L'Z';
    // The sum is the global kerning 2, the overhang 2 of 'A' and the underhang 0 of the space that
    // stands in for 'Z'.
    EXPECT_EQ(2 + 2 + 0, font->getKerningWidth(&a, &z));
}

TEST(GuiFont, XmlFontRefusesMissingTexturesAndWildIndices)
{
    testkit::GuiTestEnvironment t;
    testkit::ImageLogRecorder log;
    XmlFontFiles missing("<Texture index=\"0\" filename=\"none.png\" hasAlpha=\"true\"/>\n");
    EXPECT_EQ(nullptr, t.Environment->getFont(missing.path().c_str()));
    EXPECT_TRUE(log.contains("Unable to load all textures in the font, aborting", ELL_ERROR));

    XmlFontFiles wild("<Texture index=\"2000000000\" filename=\"tex.png\" hasAlpha=\"true\"/>\n");
    // The font is loaded directly rather than through getFont, so that its bank can still be
    // inspected after the refusal. The second argument of load is the directory in which textures
    // are looked up.
    CGUIFont* font = new CGUIFont(t.Environment, "wild");
    io::IXMLReader* xml = t.FileSystem->createXMLReader(wild.path().c_str());
    ASSERT_NE(nullptr, xml);
    EXPECT_FALSE(font->load(xml, wild.dir.file("fonts")));
    EXPECT_EQ(0u, font->getSpriteBank()->getTextureCount());
    xml->drop();
    font->drop();
}

TEST(GuiFont, AFontThatFailedLoadsOnceItsTextureArrives)
{
    testkit::GuiTestEnvironment t;
    XmlFontFiles files("<Texture index=\"0\" filename=\"late.png\" hasAlpha=\"true\"/>\n"
                       "<c c=\"A\" r=\"0,0,4,6\" u=\"0\" o=\"0\" i=\"0\"/>\n");
    // Failing twice shows that the first failure does not turn the second request into a cached
    // result.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(nullptr, t.Environment->getFont(files.path().c_str())) << attempt;
    // A failed load leaves nothing behind that stops the next one.
    const std::vector<u8> png = testkit::encodePng(8, 8, 6, 8, testkit::ImageBytes(8 * 8 * 4, 0xFF));
    ASSERT_TRUE(authoring::WriteFileBytes(files.dir.file("fonts/late.png"), std::string(png.begin(), png.end())));
    IGUIFont* font = t.Environment->getFont(files.path().c_str());
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(core::dimension2d<s32>(4, 6), font->getDimension(L"A"));

    // A bank that someone else made under the font's name is not the font's to release.
    XmlFontFiles other("<Texture index=\"0\" filename=\"none.png\" hasAlpha=\"true\"/>\n");
    // The bank exists under the font's name before the load is tried. The failing font must leave
    // it registered, so the lookup afterwards has to return the same pointer.
    IGUISpriteBank* bank = t.Environment->addEmptySpriteBank(other.path().c_str());
    EXPECT_EQ(nullptr, t.Environment->getFont(other.path().c_str()));
    EXPECT_EQ(bank, t.Environment->getSpriteBank(other.path().c_str()));
}

TEST(GuiFont, ALongLineOfTheWidestGlyphsAFileMayHoldNeverWrapsThePen)
{
    XmlFontFiles files("<Texture index=\"0\" filename=\"tex.png\" hasAlpha=\"true\"/>\n"
                       "<c c=\"W\" r=\"0,0,32768,6\" u=\"32768\" o=\"32768\" i=\"0\"/>\n");
    testkit::GuiTestEnvironment t;
    IGUIFont* font = t.Environment->getFont(files.path().c_str());
    ASSERT_NE(nullptr, font);
    // 98,304 pixels a glyph: the line passes the int range after 21,845 of them.
    const std::wstring text(30000, L'W');
    // 21,845 glyphs end at 2,147,450,880, just below the largest int, and the next would end
    // beyond it. That position therefore lies in the glyph with index 21,845.
    EXPECT_EQ(21845, font->getCharacterFromPos(text.c_str(), 2147483647));
    // One pixel past 21,000 whole glyphs is inside the glyph with index 21,000; the product still
    // fits in an int.
    EXPECT_EQ(21000, font->getCharacterFromPos(text.c_str(), 21000 * 98304 + 1));
    t.Painter.Ops.clear();
    font->draw(text.c_str(), rect<s32>(0, 0, 100, 10), video::SColor(0xFFFFFFFFu));
    // Without this check the loop below would pass on an empty list. A pen that wrapped would show
    // up there as an X smaller than the one before.
    ASSERT_FALSE(t.Painter.Ops.empty());
    for (size_t i = 1; i < t.Painter.Ops.size(); ++i)
        ASSERT_GT(t.Painter.Ops[i].rect.UpperLeftCorner.X, t.Painter.Ops[i - 1].rect.UpperLeftCorner.X) << i;
}

// With no boxes there is not even a space to fall back on, so measuring, hit testing and drawing
// must cope without a glyph to look up.
TEST(GuiFont, FontWithoutGlyphsMeasuresEmptyAndDrawsNothing)
{
    testkit::GuiTestEnvironment t;
    CGUIFont* font = new CGUIFont(t.Environment, "empty");
    EXPECT_EQ(core::dimension2d<s32>(0, 0), font->getDimension(L"text"));
    EXPECT_EQ(-1, font->getCharacterFromPos(L"text", 3));
    font->draw(L"text", rect<s32>(0, 0, 50, 50), video::SColor(0xFFFFFFFFu));
    EXPECT_TRUE(t.Painter.Ops.empty());
    font->drop();
}

TEST(GuiFont, CentringShiftsThePenByHalfTheSpare)
{
    testkit::GuiTestEnvironment t;
    CGUIFont* font = new CGUIFont(t.Environment, "centre");
    // One glyph box 7 wide and 3 high.
    ASSERT_TRUE(font->loadTexture(markerImage({"UL......", "........", "........", ".......L"}), "c"));
    // The spare room is 10 - 7 = 3 across and 10 - 3 = 7 down. Integer halves are 1 and 3, which
    // moves the pen from (100,50) to (101,53).
    font->draw(L" ", rect<s32>(100, 50, 110, 60), video::SColor(0xFF00FF00u), true, true, nullptr);
    ASSERT_EQ(1u, t.Painter.Ops.size());
    EXPECT_EQ(core::position2d<s32>(101, 53), t.Painter.Ops[0].rect.UpperLeftCorner);
    EXPECT_EQ(0xFF00FF00u, t.Painter.Ops[0].color());
    font->drop();
}

} // namespace

}  // namespace test_GuiFontTest
}  // namespace
