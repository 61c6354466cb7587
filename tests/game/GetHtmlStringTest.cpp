/*
 * Checks that text is wrapped in font and paragraph markup without being cut or escaped, and what
 * happens to the result when the text is null.
 */
#include "Game/menu/GetHtmlString.h"
#include "support/RichText.h"

#include <gtest/gtest.h>

#include <string>

TEST(GetHtmlString, FontAndParagraphMarkup)
{
    kqv::string_t<128> out;
    // The colour takes red, green, blue and alpha but is written with alpha first, in hex: 162 is
    // a2 and 255 is ff.
    GetHtmlString("Hello", out, false, eng::video::SColor(162, 162, 162, 255));
    EXPECT_EQ(RichText("‹font color='#ffa2a2a2'›Hello‹/font›"), out.str());
    GetHtmlString("Hello", out, true, eng::video::SColor(162, 162, 162, 255));
    EXPECT_EQ(RichText("‹p›‹font color='#ffa2a2a2'›Hello‹/font›‹/p›"), out.str());
    // Leading zeros are dropped, so alpha 0 with green 128 gives 8000 and not 00008000.
    GetHtmlString("", out, false, eng::video::SColor(0, 128, 0, 0));
    EXPECT_EQ(RichText("‹font color='#8000'›‹/font›"), out.str());
    GetHtmlString(RichText("‹b›x‹/b›").c_str(), out, false, eng::video::SColor(0, 0, 255, 255));
    EXPECT_EQ(RichText("‹font color='#ff0000ff'›‹b›x‹/b›‹/font›"), out.str());

    GetHtmlStringNColor("plain", out, true);
    EXPECT_EQ(RichText("‹p›plain‹/p›"), out.str());
    GetHtmlStringNColor("plain", out, false);
    EXPECT_EQ("plain", out.str());
    // A null text leaves the result of the call before.
    GetHtmlStringNColor(nullptr, out, false);
    EXPECT_EQ("plain", out.str());
}

TEST(GetHtmlString, ALongTextIsReturnedWhole)
{
    // The 128 of the string type is no limit on the length.
    const std::string text(3000, 'a');
    kqv::string_t<128> out;
    GetHtmlString(text.c_str(), out, true, eng::video::SColor(1, 2, 3, 255));
    EXPECT_EQ(RichText("‹p›‹font color='#ff010203'›") + text + RichText("‹/font›‹/p›"), out.str());
}
