/*
 * Checks the skin by the rectangles and colours it sends to a recording driver, and by its tables
 * of colours, sizes, texts, icons and fonts. Drawing tests turn the recorded operations into text
 * and compare whole sequences, because later fills cover earlier ones and the order makes the
 * picture. The table tests look at out-of-range queries, at writing and reading attributes, and at
 * extreme sizes read from them. Operations pile up in the shared painter, so a test clears them
 * before it looks at the next drawing.
 */
#include "eng/gui/CGUISkin.h"
#include "eng/gui/IGUIFont.h"
#include "eng/io/CAttributes.h"

#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_GuiSkinTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using Op = testkit::Recording2DDriver::Op;

namespace {

// "F rect colour" for fills, "G rect ul ur ll lr" for gradients.
std::string describe(const std::vector<Op>& ops)
{
    // The longest line is a gradient with four numbers of 11 characters: 2 + 47 + 36 + 1 = 86, so
    // the buffer never cuts one short.
    std::string out;
    char buf[160];
    for (const Op& op : ops) {
        const rect<s32>& r = op.rect;
        // A fill shows just its first colour; whatever is not a fill is written as a gradient with
        // all four corners.
        if (op.kind == testkit::Recording2DDriver::Fill)
            std::snprintf(buf, sizeof(buf), "F %d,%d,%d,%d %08X\n", r.UpperLeftCorner.X, r.UpperLeftCorner.Y,
                          r.LowerRightCorner.X, r.LowerRightCorner.Y, op.colors[0].color);
        else
            std::snprintf(buf, sizeof(buf), "G %d,%d,%d,%d %08X %08X %08X %08X\n", r.UpperLeftCorner.X,
                          r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y, op.colors[0].color,
                          op.colors[1].color, op.colors[2].color, op.colors[3].color);
        out += buf;
    }
    return out;
}

struct PaneCase {
    EGUI_SKIN_TYPE type;
    const char* expected;
};

// Runs the one test body below once for each skin type in the table, with the expected drawing as
// part of the parameter.
class GuiSkinButtonPane : public ::testing::TestWithParam<PaneCase> {};

TEST_P(GuiSkinButtonPane, FillSequencePerType)
{
    testkit::GuiTestEnvironment t;
    CGUISkin skin(GetParam().type, t.Driver);
    const rect<s32> clip(0, 0, 500, 500);
    skin.draw3DButtonPaneStandard(nullptr, rect<s32>(10, 20, 50, 40), &clip);
    EXPECT_EQ(GetParam().expected, describe(t.Painter.Ops));
    // The clip rectangle has to reach every operation; describe() leaves it out, so it is compared
    // here.
    for (const Op& op : t.Painter.Ops)
        EXPECT_EQ(clip, op.clip);
}

// Each fill is smaller than the one before and leaves a rim of it visible, which forms the raised
// edge. In the metallic row the lower colour is D2 moved 60% towards 32: 210 - 96 = 114, or 72.
// The lambda names each case after its skin type, and GoogleTest needs those names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, GuiSkinButtonPane,
    ::testing::Values(
        PaneCase{EGST_WINDOWS_CLASSIC, "F 10,20,50,40 65323232\nF 10,20,49,39 65FFFFFF\nF 11,21,49,39 65828282\n"
                                       "F 11,21,48,38 65D2D2D2\n"},
        // Gradient face: 3D face at the top, 60% towards the dark shadow at the bottom.
        PaneCase{EGST_WINDOWS_METALLIC, "F 10,20,50,40 65323232\nF 10,20,49,39 65FFFFFF\nF 11,21,49,39 65828282\n"
                                        "G 11,21,48,38 65D2D2D2 65D2D2D2 65727272 65727272\n"},
        // A sunken pane one pixel larger, on the window colour moved a tenth towards white.
        PaneCase{EGST_BURNING_SKIN, "F 9,19,51,41 40DCCCC7\nF 9,19,50,40 50F1E8E4\nF 10,20,50,40 803A312E\n"
                                    "F 10,20,49,39 60827976\nF 11,21,49,39 F1F1F1F1\n"},
        PaneCase{EGST_UNKNOWN, "F 10,20,50,40 60827976\nF 10,20,49,39 40DCCCC7\nF 11,21,49,39 50F1E8E4\n"
                               "F 11,21,48,38 C0D9D2CB\n"}),
    [](const ::testing::TestParamInfo<PaneCase>& info) { return std::string(GUISkinTypeNames[info.param.type]); });

TEST(GuiSkin, BlendMovesEachChannelAndTruncates)
{
    // 240 + 0.1 * 15 = 241.5 is cut to 241, F1, and the burning skin's button face depends on
    // that.
    EXPECT_EQ(0xF1F1F1F1u, CGUISkin::blend(video::SColor(0xF0F0F0F0u), video::SColor(0xFFFFFFFFu), 0.1f).color);
    // At a factor of 1 the result is the target exactly, alpha included.
    EXPECT_EQ(0xFF000000u, CGUISkin::blend(video::SColor(0x00808080u), video::SColor(0xFF000000u), 1.0f).color);
    // A factor of 2 overshoots: 16 - 32 = -16, and the channel has to stop at 0 instead of
    // wrapping.
    EXPECT_EQ(0x00000000u, CGUISkin::blend(video::SColor(0x10101010u), video::SColor(0u), 2.0f).color);
}

TEST(GuiSkin, WindowBackgroundReturnsTheTitleBarAndNeedsADriver)
{
    testkit::GuiTestEnvironment t;
    CGUISkin classic(EGST_WINDOWS_CLASSIC, t.Driver);
    const rect<s32> r(0, 0, 100, 80);
    // With the title bar switched off nothing is drawn for it, but its rectangle is still returned
    // so that the caller can place its contents.
    EXPECT_EQ(rect<s32>(2, 2, 98, 19), classic.draw3DWindowBackground(nullptr, false, video::SColor(), r));
    EXPECT_EQ(17, classic.draw3DWindowBackground(nullptr, false, video::SColor(), r).getHeight());
    EXPECT_EQ(14u, t.Painter.Ops.size()); // six frame fills and the client area, twice

    t.Painter.Ops.clear();
    CGUISkin metallic(EGST_WINDOWS_METALLIC, t.Driver);
    metallic.draw3DWindowBackground(nullptr, true, video::SColor(0xFF0000FFu), r);
    // Six frame fills, the client area and the title bar make eight, so index 7 is the title bar.
    // Its right end is blue moved 80% to black: 255 - 204 = 51, or 33.
    ASSERT_EQ(8u, t.Painter.Ops.size());
    // The title bar runs left to right towards black.
    EXPECT_EQ("G 2,2,98,19 FF0000FF FF000033 FF0000FF FF000033\n", describe({t.Painter.Ops[7]}));

    t.Painter.Ops.clear();
    // Without a driver the window call returns the rectangle it was given and both calls draw
    // nothing.
    CGUISkin blind(EGST_WINDOWS_CLASSIC, nullptr);
    EXPECT_EQ(r, blind.draw3DWindowBackground(nullptr, true, video::SColor(), r));
    blind.draw3DSunkenPane(nullptr, video::SColor(), false, true, r);
    EXPECT_TRUE(t.Painter.Ops.empty());
}

TEST(GuiSkin, SunkenPaneAlwaysFillsItsInnermostArea)
{
    testkit::GuiTestEnvironment t;
    CGUISkin skin(EGST_WINDOWS_CLASSIC, t.Driver);
    // Both flags are false, yet the last fill still paints the inside in the given colour.
    skin.draw3DSunkenPane(nullptr, video::SColor(0x12345678u), false, false, rect<s32>(0, 0, 10, 10));
    EXPECT_EQ("F 0,0,9,9 65828282\nF 1,1,9,9 65D2D2D2\nF 1,1,8,8 65323232\nF 2,2,8,8 12345678\n",
              describe(t.Painter.Ops));
    t.Painter.Ops.clear();
    // The border is off and the background on, so one fill is expected. Its top is the tab height
    // plus 2, 30 + 2 = 32.
    skin.draw3DTabBody(nullptr, false, true, rect<s32>(0, 0, 100, 100));
    EXPECT_EQ("F 1,32,99,99 65D2D2D2\n", describe(t.Painter.Ops)); // tab height -1: ButtonHeight 30
}

TEST(GuiSkin, OutOfRangeQueriesAndFontFallback)
{
    testkit::GuiTestEnvironment t;
    CGUISkin skin(EGST_WINDOWS_CLASSIC, t.Driver);
    // 10 and 23 are the first values past the end of the sizes and the icons, and both give 0. A
    // text past the end gives "OK" instead of an empty string.
    EXPECT_EQ(0, skin.getSize((EGUI_DEFAULT_SIZE)10));
    EXPECT_EQ(0u, skin.getIcon((EGUI_DEFAULT_ICON)23));
    EXPECT_STREQ(L"OK", skin.getDefaultText((EGUI_DEFAULT_TEXT)8));
    EXPECT_EQ(232u, skin.getIcon(EGDI_MENU_MORE));
    // No font has been set, so there is nothing to fall back on and the result is null.
    EXPECT_EQ(nullptr, skin.getFont(EGDF_MENU));

    IGUIFont* font = t.Environment->getBuiltInFont();
    const s32 references = font->getReferenceCount();
    skin.setFont(font);
    // Setting the same font twice must add one reference in total, not two, and must not release
    // the one the skin holds.
    skin.setFont(font); // the same font again stays alive
    EXPECT_EQ(references + 1, font->getReferenceCount());
    // The menu font was not set itself, so the default font stands in; an index past the end gets
    // it as well.
    EXPECT_EQ(font, skin.getFont(EGDF_MENU));
    EXPECT_EQ(font, skin.getFont((EGUI_DEFAULT_FONT)7));
}

TEST(GuiSkin, AttributesRoundTripAndMissingOnesAreOverwritten)
{
    testkit::GuiTestEnvironment t;
    CGUISkin skin(EGST_BURNING_SKIN, t.Driver);
    skin.setColor(EGDC_WINDOW, video::SColor(0x01020304u));
    skin.setSize(EGDS_MENU_HEIGHT, 99);
    skin.setDefaultText(EGDT_WINDOW_CLOSE, L"Shut");
    skin.setIcon(EGDI_FILE, 7);
    io::IAttributes* attributes = new io::CAttributes();
    skin.serializeAttributes(attributes);
    // One attribute for each colour, size, text and icon, 62 in all. The skin type is not among
    // them.
    EXPECT_EQ(21u + 10u + 8u + 23u, attributes->getAttributeCount());

    CGUISkin copy(EGST_WINDOWS_CLASSIC, t.Driver);
    copy.deserializeAttributes(attributes);
    EXPECT_EQ(video::SColor(0x01020304u), copy.getColor(EGDC_WINDOW));
    EXPECT_EQ(99, copy.getSize(EGDS_MENU_HEIGHT));
    EXPECT_STREQ(L"Shut", copy.getDefaultText(EGDT_WINDOW_CLOSE));
    EXPECT_EQ(7u, copy.getIcon(EGDI_FILE));
    // The source was a burning skin, but reading its attributes leaves the type of the copy as it
    // was.
    EXPECT_EQ(EGST_WINDOWS_CLASSIC, copy.getType());

    // Reading does not merge: with a single colour in the set, the other entries become 0 or
    // empty, even those read a moment ago. A partial set therefore wipes the rest of the skin.
    attributes->clear();
    attributes->addColor("3DFace", video::SColor(0xFFFFFFFFu));
    copy.deserializeAttributes(attributes);
    EXPECT_EQ(video::SColor(0xFFFFFFFFu), copy.getColor(EGDC_3D_FACE));
    EXPECT_EQ(video::SColor(0u), copy.getColor(EGDC_WINDOW));
    EXPECT_EQ(0, copy.getSize(EGDS_MENU_HEIGHT));
    EXPECT_STREQ(L"", copy.getDefaultText(EGDT_MSG_BOX_OK));
    attributes->drop();
}

TEST(GuiSkin, SizesFromAFileKeepTheFramesItDrawsInOrder)
{
    testkit::GuiTestEnvironment t;
    CGUISkin skin(EGST_WINDOWS_CLASSIC, t.Driver);
    io::IAttributes* attributes = new io::CAttributes();
    // The largest and the smallest s32, written as -2147483647 - 1 because 2147483648 does not fit
    // an int. Adding the frame's few pixels to either, or subtracting it, could leave the s32
    // range.
    attributes->addInt("WindowButtonWidth", 2147483647);
    attributes->addInt("ButtonHeight", -2147483647 - 1);
    skin.deserializeAttributes(attributes);
    // The title bar grows downwards by the button width, however large the file made it.
    const rect<s32> bar = skin.draw3DWindowBackground(nullptr, false, video::SColor(), rect<s32>(0, 0, 100, 80));
    EXPECT_GT(bar.LowerRightCorner.Y, bar.UpperLeftCorner.Y);
    // A tab body of the default tab height starts its border below the tabs.
    t.Painter.Ops.clear();
    skin.draw3DTabBody(nullptr, true, false, rect<s32>(0, 0, 100, 80), nullptr, -1, EGUIA_LOWERRIGHT);
    // The three operations are the border alone, as the background is off.
    ASSERT_EQ(3u, t.Painter.Ops.size());
    EXPECT_GT(t.Painter.Ops[0].rect.LowerRightCorner.Y, 80); // B - th - 2 with th far below 0
    attributes->drop();
}

} // namespace

}  // namespace test_GuiSkinTest
}  // namespace
