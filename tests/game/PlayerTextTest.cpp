// Another player's text keeps no markup of its own but a well-formed emoticon code.
#include "Game/strings/PlayerText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlayerTextTest, MarkupBytesGoAndEmoticonCodesAreWrittenAnew)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Ann", "Ann"},
        {"A\x12nn\x13", "Ann"},
        {"\x12img src='x.png'/\x13", "img src='x.png'/"},
        {"hi\x12" "expression=3 /\x13!", "hi\x12" "expression=3 /\x13!"},
        {"\x12" "expression=007\x13", "\x12" "expression=7 /\x13"},
        // Not well formed: no number, no end, too many digits, something after the number.
        {"\x12" "expression= /\x13", "expression= /"},
        {"\x12" "expression=4 /", "expression=4 /"},
        {"\x12" "expression=1234567890\x13", "expression=1234567890"},
        {"\x12" "expression=4 x\x13", "expression=4 x"},
        {"\x13\x12", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, SanitizePlayerText(c.in)) << c.in;
}

} // namespace
