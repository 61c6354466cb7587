/*
 * Checks how a static text breaks its string into lines and where it then draws them. A table of
 * strings and widths goes through getBrokenText, while the drawing tests read back the operations
 * the environment's painter recorded, by index and in drawing order. Painter.Ops grows with every
 * recorded draw, so these tests clear it just before the draw they inspect. Each test builds its
 * own environment, so no font, skin or recorded operation carries over.
 */
#include "eng/gui/CGUIStaticText.h"

#include "support/GuiFixedFont.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_GuiStaticTextTest {

using namespace eng;
using namespace eng::gui;
using core::rect;

namespace {

// The built-in font is monospaced: every character 6 pixels wide, lines 13 pixels high.
struct BreakCase {
    const char* name;
    const wchar_t* text;
    s32 width; // the line limit is width - 6
    std::vector<std::wstring> lines;
};

class GuiStaticTextBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(GuiStaticTextBreak, LinesFitTheWidth)
{
    const BreakCase& c = GetParam();
    testkit::GuiTestEnvironment t;
    IGUIStaticText* text = t.Environment->addStaticText(c.text, rect<s32>(0, 0, c.width, 100), false, true);
    const std::vector<core::stringw>& lines = static_cast<CGUIStaticText*>(text)->getBrokenText();
    EXPECT_EQ(c.lines, std::vector<std::wstring>(lines.begin(), lines.end()));
    EXPECT_STREQ(c.text, text->getText()); // breaking never edits the text
    // An empty string still counts as one line, so its height is 13 and not 0.
    EXPECT_EQ(13 * (s32)c.lines.size(), text->getTextHeight());
}

// With width 26 the limit is 20: three characters (18) fit and four (24) do not. So "ab cd" splits
// at the space, which is lost, while "ab-" keeps its hyphen and still fits. A line break leaves a
// space on the line it ends. "abcdef" (36) is too wide for any line, so it is moved whole to the
// next one and leaves an empty first line.
INSTANTIATE_TEST_SUITE_P(
    Table, GuiStaticTextBreak,
    ::testing::Values(BreakCase{"spaceDropped", L"ab cd", 26, {L"ab", L"cd"}},
                      BreakCase{"hyphenStays", L"ab-cd", 26, {L"ab-", L"cd"}},
                      BreakCase{"trailingBreak", L"ab\n", 106, {L"ab ", L""}},
                      BreakCase{"crlfIsOneBreak", L"ab\r\ncd", 106, {L"ab ", L"cd"}},
                      BreakCase{"wideFirstWord", L"abcdef gh", 26, {L"", L"abcdef", L"gh"}},
                      BreakCase{"runsOfSpacesStay", L"a  b", 106, {L"a  b"}},
                      BreakCase{"empty", L"", 106, {L""}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST(GuiStaticText, WordsWiderThanTheIntRangeTogetherStillBreak)
{
    testkit::GuiTestEnvironment t;
    // Three characters of 2^29 stay below 2^31, but five already make 2,684,354,560. Held in a
    // signed 32-bit int that sum would turn negative and seem to fit.
    testkit::GuiFixedFont* font = new testkit::GuiFixedFont(1 << 29, 1 << 29, 10);
    IGUIStaticText* text = t.Environment->addStaticText(L"aaa bb", rect<s32>(0, 0, 100, 100), false, true);
    text->setOverrideFont(font);
    // The test gives up its own reference here; the text must hold one for the font to survive
    // until the measuring below.
    font->drop();
    // "aaa" is 1,610,612,736 wide; with the gap and "bb" the line would pass 2^31.
    const std::vector<core::stringw>& lines = static_cast<CGUIStaticText*>(text)->getBrokenText();
    EXPECT_EQ(std::vector<std::wstring>({L"", L"aaa", L"bb"}), std::vector<std::wstring>(lines.begin(), lines.end()));
}

TEST(GuiStaticText, DrawsBackgroundBorderThenTextInTheSkinColour)
{
    testkit::GuiTestEnvironment t;
    IGUIStaticText* text = t.Environment->addStaticText(L"Hi", rect<s32>(10, 10, 110, 60), true, false, nullptr, -1,
                                                        true);
    text->setBackgroundColor(video::SColor(0x11111111u));
    text->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    t.Painter.Ops.clear();
    text->draw();
    const auto& ops = t.Painter.Ops;
    // One fill, four border operations, then one operation per letter, which puts the letters at
    // indices 5 and 6.
    ASSERT_EQ(1u + 4u + 2u, ops.size());
    EXPECT_EQ(testkit::Recording2DDriver::Fill, ops[0].kind);
    EXPECT_EQ(0x11111111u, ops[0].color());
    EXPECT_EQ(rect<s32>(10, 10, 110, 60), ops[0].rect);
    // Text distance 2 from the border; one line height above the bottom.
    EXPECT_EQ(core::position2d<s32>(12, 60 - 13), ops[5].rect.UpperLeftCorner);
    EXPECT_EQ(core::position2d<s32>(18, 60 - 13), ops[6].rect.UpperLeftCorner);
    EXPECT_EQ(t.Environment->getSkin()->getColor(EGDC_BUTTON_TEXT), ops[5].colors[0]);
    EXPECT_EQ(text->getAbsoluteClippingRect(), ops[5].clip);

    t.Painter.Ops.clear();
    text->setEnabled(false);
    text->draw();
    // The last operation is the final letter, so it shows the text colour without counting the
    // background and border again.
    EXPECT_EQ(t.Environment->getSkin()->getColor(EGDC_GRAY_TEXT), t.Painter.Ops.back().colors[0]);
}

TEST(GuiStaticText, WrappedBlockCentresAndCountsTracking)
{
    testkit::GuiTestEnvironment t;
    IGUIStaticText* text = t.Environment->addStaticText(L"ab\ncd\nef", rect<s32>(0, 0, 106, 100), false, true);
    text->setTextAlignment(EGUIA_LOWERRIGHT, EGUIA_CENTER);
    EXPECT_EQ(39, text->getTextHeight());
    EXPECT_EQ(18, text->getTextWidth()); // "ab " with its break space
    t.Painter.Ops.clear();
    text->draw();
    ASSERT_EQ(8u, t.Painter.Ops.size()); // "ab ", "cd " and "ef"
    // The block of 39 pixels is centred: top = 50 - 19; lines end at the right edge.
    EXPECT_EQ(core::position2d<s32>(106 - 18, 31), t.Painter.Ops[0].rect.UpperLeftCorner);
    // Index 6 is the "e": the two lines before it take three operations each, as their break space
    // is drawn too. 26 is two line heights and 12 the width of "ef".
    EXPECT_EQ(core::position2d<s32>(106 - 12, 31 + 26), t.Painter.Ops[6].rect.UpperLeftCorner);
}

TEST(GuiStaticText, NothingIsDrawnWithoutASkin)
{
    testkit::GuiTestEnvironment t;
    IGUIStaticText* text = t.Environment->addStaticText(L"Hi", rect<s32>(0, 0, 100, 20), true, false, nullptr, -1,
                                                        true);
    t.Environment->setSkin(nullptr);
    t.Painter.Ops.clear();
    text->draw();
    EXPECT_TRUE(t.Painter.Ops.empty());
    // No override font is set, so the font comes from the skin, and without one there is nothing
    // to measure with.
    EXPECT_EQ(0, text->getTextHeight());
}

} // namespace

}  // namespace test_GuiStaticTextTest
}  // namespace
