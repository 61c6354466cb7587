/*
 * Checks TrueType fonts from loading to drawing: the environment's sharing of faces and fonts,
 * text measuring, glyph drawing, and drawing into a texture. Fonts come either from getTTFont,
 * which keeps them by file and size, or from a face and font that the test creates, attaches and
 * drops itself. Drawn glyphs are read back from a recording painter's Ops, and render target calls
 * from a string the driver below builds up. The UTF-8 decoder behind narrow strings is checked on
 * its own. Tests that need the installed font file skip themselves when it cannot be read.
 */
#include "eng/core/UTF8Iterate.h"
#include "eng/gui/CGUITTFont.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CTextureManager.h"

#include "support/GuiTestEnvironment.h"
#include "support/StubDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {
namespace test_GuiTTFontTest {

using namespace eng;
using namespace eng::gui;
using core::rect;

namespace {

const char* const DejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class GuiTTFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so the bodies may assume
        // the font file is readable.
        if (access(DejaVu, R_OK) != 0)
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    // GoogleTest builds a new fixture for each test, so cached fonts, tracking, borders and
    // recorded operations start fresh.
    testkit::GuiTestEnvironment t;
};

TEST_F(GuiTTFont, FacesAreSharedBetweenSizesAndKeptWhileUsed)
{
    CGUITTFont* small = t.Environment->getTTFont(DejaVu, 12);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(small, t.Environment->getTTFont(DejaVu, 12));
    CGUITTFont* large = t.Environment->getTTFont(DejaVu, 24);
    ASSERT_NE(nullptr, large);
    EXPECT_NE(small, large);
    EXPECT_EQ(12u, small->getSize());
    EXPECT_EQ(24u, large->getSize());

    EXPECT_FALSE(t.Environment->removeTTFontFace(DejaVu)); // fonts still use it
    EXPECT_TRUE(t.Environment->removeTTFont(DejaVu, 12));
    // The same call succeeded one line earlier; a false result here means that no such font is
    // left.
    EXPECT_FALSE(t.Environment->removeTTFont(DejaVu, 12));
    EXPECT_FALSE(t.Environment->removeTTFontFace(DejaVu));
    // The 24-pixel font still draws from the face.
    EXPECT_GT(large->getDimension(L"M").Width, 0);
    EXPECT_TRUE(t.Environment->removeTTFont(DejaVu, 24)); // the last font takes the face with it
    // False for another reason than before: the face is already gone, not still in use.
    EXPECT_FALSE(t.Environment->removeTTFontFace(DejaVu));
    EXPECT_EQ(nullptr, t.Environment->getTTFont("/no/such/font.ttf", 12));
}

TEST_F(GuiTTFont, AdvancesFollowGlyphsAndTheFallbackRules)
{
    CGUITTFont* font = t.Environment->getTTFont(DejaVu, 20);
    ASSERT_NE(nullptr, font);
    const s32 m = font->getDimension(L"M").Width;
    EXPECT_GT(m, 5);
    EXPECT_LE(m, 13);
    EXPECT_EQ(20, font->getDimension(L"M").Height);
    // Tracking is still 0 here, so two letters are exactly twice one. This call also goes through
    // the narrow string overload.
    EXPECT_EQ(2 * m, font->getDimension("MM").Width);
    EXPECT_EQ(0, font->getDimension(L"\n").Width);     // a control character without a glyph
    EXPECT_EQ(0, font->getHeight(L"\n"));
    EXPECT_EQ(10, font->getDimension(L" ").Width);     // tracking + size / 2
    font->setSpaceWidth(4);
    EXPECT_EQ(4, font->getDimension(L" ").Width);
    font->setTracking(-5);
    // Negative tracking is raised to 0, so it cannot pull letters together.
    EXPECT_EQ(0, font->getTracking());
    font->setTracking(3);
    EXPECT_EQ(m + 3, font->getDimension(L"M").Width);
    EXPECT_EQ(4, font->getDimension(L" ").Width); // the space width carries no tracking
    EXPECT_EQ(0, font->getCharacterFromPos(L"MM", 0));
    // With tracking 3 the first letter covers m + 3 pixels, so m + 4 lies in the second.
    EXPECT_EQ(1, font->getCharacterFromPos(L"MM", m + 4));
    EXPECT_EQ(-1, font->getCharacterFromPos(L"", 0));
    // The first character takes two bytes, so a byte offset for "M" would be 2; the expected 1 is
    // its character index.
    EXPECT_EQ(1, font->getCharacterFromPos("\xc3\xa9M", m + 4)); // characters, not bytes
}

TEST_F(GuiTTFont, AdvancesPastTheIntRangeSaturateAndEndTheLine)
{
    CGUITTFont* font = t.Environment->getTTFont(DejaVu, 20);
    ASSERT_NE(nullptr, font);
    // One advance is 2^30 + m and still fits an int; two make 2^31 + 2m and do not. The width
    // therefore stops at 2147483647, and the second letter, which starts at 2^30 + m, is the last
    // one with a valid position.
    font->setTracking(1 << 30);
    EXPECT_EQ(2147483647, font->getDimension(L"MMM").Width);
    EXPECT_EQ(1, font->getCharacterFromPos(L"MMM", 2147483647));
    font->draw(L"MMM", rect<s32>(0, 0, 100, 30), video::SColor(0xFFFFFFFFu));
    ASSERT_EQ(2u, t.Painter.Ops.size()); // the third glyph would start past the int range
    EXPECT_GT(t.Painter.Ops[1].rect.UpperLeftCorner.X, t.Painter.Ops[0].rect.UpperLeftCorner.X);
}

TEST_F(GuiTTFont, BorderGlyphsDrawFirstThenPlainGlyphs)
{
    CGUITTFont* font = t.Environment->getTTFont(DejaVu, 16);
    ASSERT_NE(nullptr, font);
    font->setBorder(1, video::SColor(0x80FF0000u));
    font->draw("Ab", rect<s32>(10, 20, 200, 60), video::SColor(0x7F00FF00u), false, false, nullptr);
    // Two letters give four operations: both borders at indices 0 and 1, then both plain glyphs at
    // 2 and 3. Were the passes mixed, the border of "b" could cover part of the finished "A".
    ASSERT_EQ(4u, t.Painter.Ops.size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0xFFFF0000u, t.Painter.Ops[i].color()) << i; // alpha forced without transparency
        EXPECT_EQ(0xFF00FF00u, t.Painter.Ops[2 + i].color()) << i;
        EXPECT_NE(t.Painter.Ops[i].texture, t.Painter.Ops[2 + i].texture);
    }
    // The emboldened glyph is larger and sits up and left of the plain one.
    EXPECT_LE(t.Painter.Ops[0].rect.UpperLeftCorner.X, t.Painter.Ops[2].rect.UpperLeftCorner.X);
    EXPECT_LT(t.Painter.Ops[2].rect.UpperLeftCorner.X, t.Painter.Ops[3].rect.UpperLeftCorner.X);

    t.Painter.Ops.clear();
    font->setTransparency(true);
    font->draw(L"b", rect<s32>(0, 0, 50, 50), video::SColor(0x7F00FF00u));
    ASSERT_EQ(2u, t.Painter.Ops.size());
    // With transparency on, the alpha 0x7F given by the caller is kept instead of being raised to
    // 0xFF.
    EXPECT_EQ(0x7F00FF00u, t.Painter.Ops[1].color());
    EXPECT_TRUE(t.Painter.Ops[1].useAlpha);
}

TEST_F(GuiTTFont, GlyphTexturesAreWhiteWithCoverageInAlpha)
{
    CGUITTFont* font = t.Environment->getTTFont(DejaVu, 16);
    ASSERT_NE(nullptr, font);
    font->draw(L"W", rect<s32>(0, 0, 50, 50), video::SColor(0xFFFFFFFFu));
    ASSERT_EQ(1u, t.Painter.Ops.size());
    const video::ITexture* texture = t.Painter.Ops[0].texture;
    ASSERT_NE(nullptr, texture);
    const core::dimension2d<u32> size = texture->getSize();
    EXPECT_EQ(size.Width, size.Height);
    // A power of two shares no bit with the number below it: 32 & 31 is 0, while 48 & 47 is 32.
    EXPECT_EQ(0u, size.Width & (size.Width - 1));
    EXPECT_EQ(rect<s32>(0, 0, (s32)size.Width - 1, (s32)size.Height - 1), t.Painter.Ops[0].source);
    // rfind with start position 0 can match at the front alone, so this is a prefix test.
    EXPECT_EQ(0, std::string(texture->getName()).rfind("TTFontGlyph", 0));
}

TEST_F(GuiTTFont, MemoryFaceKeepsItsFile)
{
    const std::string bytes = authoring::ReadFileBytes(DejaVu);
    ASSERT_FALSE(bytes.empty());
    // The last argument of createMemoryReadFile hands the buffer to the file, which frees it when
    // dropped. It must therefore be a separate new[] block and not the string's own storage.
    char* copy = new char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    io::IReadFile* file = io::createMemoryReadFile(copy, (long)bytes.size(), "Memory.ttf", true);
    CGUITTFont* font = t.Environment->getTTFont(file, 18);
    file->drop(); // the face holds the file
    ASSERT_NE(nullptr, font);
    EXPECT_GT(font->getDimension(L"Wide text").Width, 0);
    // A name in different case finds the same font, and no file of that name needs to exist on
    // disk.
    EXPECT_EQ(font, t.Environment->getTTFont("memory.ttf", 18));
}

TEST(GuiTTFontUnattached, MeasuresEmptyAndDrawsNothing)
{
    testkit::GuiTestEnvironment t;
    // This font has no face yet. Measuring, drawing and setting a border must all cope with that,
    // and attaching a null face reports failure.
    CGUITTFont* font = new CGUITTFont(t.Driver);
    EXPECT_EQ(core::dimension2d<s32>(0, 0), font->getDimension(L"text"));
    EXPECT_EQ(0, font->getHeight(L"text"));
    font->draw(L"text", rect<s32>(0, 0, 50, 50), video::SColor(0xFFFFFFFFu));
    font->setBorder(2, video::SColor());
    EXPECT_TRUE(t.Painter.Ops.empty());
    EXPECT_FALSE(font->attach(nullptr, 12));
    font->drop();
}

// The decoder moves the pointer it is given, so the tests compare both the code and the distance
// moved. For the bytes C3 A9 the code is (3 << 6) | 0x29 = 0xE9 with an advance of 2. A cut-off
// sequence must leave the pointer on the terminator, or a loop over the string would run past its
// end.
TEST(GuiUTF8, DecodesAndStopsAtTheTerminator)
{
    struct Case {
        const char* text;
        u32 code;
        size_t advance;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xc3\xa9", 0xE9, 2},
        {"\xe4\xb8\xad", 0x4E2D, 3},
        {"\xf0\x9f\x90\x9f", 0x1F41F, 4},
        {"\x80z", 0, 1},          // a stray continuation byte is skipped alone
        {"\xff", 0, 1},
        {"\xe4\xb8", (0x4u << 6) | 0x38, 2}, // cut short: only the bytes before the terminator
        {"\xe4", 0x64, 1},                   // one byte taken: its low seven bits
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        EXPECT_EQ(c.code, core::iterateUTF8String(p)) << c.text;
        EXPECT_EQ(c.advance, (size_t)(p - c.text)) << c.text;
    }
}

} // namespace

namespace {

// A null driver that renders into textures and records the target and 2D-scene calls.
class TargetDriver : public video::CNullDriver {
public:
    explicit TargetDriver(IDevice* device) : CNullDriver(device) {}
    boost::intrusive_ptr<video::IRenderTarget> createRenderTarget(const boost::intrusive_ptr<video::ITexture>&,
                                                                  u32) override
    {
        Calls += "create ";
        // The new object already carries one reference, and false makes the pointer take that one
        // over. With true the count would be one too high and the target would never be freed.
        return boost::intrusive_ptr<video::IRenderTarget>(new CFramebuffer(this, core::dimension2d<int>(64, 64)),
                                                          false);
    }
    void pushRenderTarget(const boost::intrusive_ptr<video::IRenderTarget>& target) override
    {
        Calls += "push ";
        // Push and pop are passed on after being recorded, so the base class keeps its target
        // stack and pop returns the matching target.
        CNullDriver::pushRenderTarget(target);
    }
    boost::intrusive_ptr<video::IRenderTarget> popRenderTarget() override
    {
        Calls += "pop ";
        return CNullDriver::popRenderTarget();
    }
    void beginScene2D() override { Calls += "begin "; }
    void endScene2D() override { Calls += "end "; }
    void clearBuffers(int mask) override { Calls += "clear" + std::to_string(mask) + " "; }
    std::string Calls;
};

TEST(GuiTTFontInTexture, BorderGlyphsEachGetTheirOwnTargetSetUp)
{
    // This is a plain TEST without the fixture above, so it needs its own check for the font file.
    if (access(DejaVu, R_OK) != 0)
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    testkit::StubDevice device;
    // The painter is handed to nothing, yet its Ops receive the draws below, so this local must
    // stay.
    testkit::Recording2DDriver painter;
    TargetDriver* driver = new TargetDriver(&device);
    CGUITTFace* face = new CGUITTFace();
    ASSERT_TRUE(face->load(DejaVu));
    CGUITTFont* font = new CGUITTFont(driver);
    ASSERT_TRUE(font->attach(face, 16, 32, video::SColor(0xFF0000FFu)));
    boost::intrusive_ptr<video::ITexture> texture =
        driver->getTextureManager()->addTexture(core::dimension2d<int>(64, 64), "canvas", video::EPF_A8R8G8B8, false);

    font->drawInTexture(L"ab", texture, rect<s32>(0, 0, 64, 64), video::SColor(0xFFFFFFFFu));
    // Without framebuffer objects every set-up clears and puts the texture's image back first.
    EXPECT_EQ("create push begin clear1 push begin clear1 end pop push begin clear1 end pop end pop ",
              driver->Calls);
    // Three set-ups, the outer one and one for each of the two border glyphs, each put the image
    // back once. The other four operations are two border glyphs and two plain ones.
    ASSERT_EQ(3u + 4u, painter.Ops.size());
    EXPECT_EQ(texture.get(), painter.Ops[0].texture);
    for (const auto& op : painter.Ops)
        EXPECT_FALSE(op.clipped);

    driver->Calls.clear();
    font->drawInTexture(L"ab", boost::intrusive_ptr<video::ITexture>(), rect<s32>(0, 0, 64, 64),
                        video::SColor(0xFFFFFFFFu));
    // Without a texture nothing is started, not even the creation of a target.
    EXPECT_EQ("", driver->Calls);
    font->drop();
    face->drop();
    driver->drop();
}

} // namespace

}  // namespace test_GuiTTFontTest
}  // namespace
