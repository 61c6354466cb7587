/*
 * Checks text lookup by id and by key against a small string table, and the filling of numbered
 * names from a printf-style format.
 */
#include "Game/strings/MenuText.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MenuText, GivesThePackTextAndNeverNull)
{
    // Ids run from 0 to 7 and only 5 has a text, so 2 reads as the filler "ui2", while -1, 8 and 1
    // << 20 fall outside.
    testkit::UiStrings strings(8, {{5, "Ready"}});
    EXPECT_STREQ("Ready", MenuText(5));
    EXPECT_STREQ("ui2", MenuText(2));
    for (const int id : {-1, 8, 1 << 20})
        EXPECT_NE(nullptr, MenuText(id)) << id;
    for (const char* key : {"missing", static_cast<const char*>(nullptr)})
        EXPECT_NE(nullptr, MenuText(key)) << (key ? key : "null");
}

TEST(MenuText, NumberedNamesAreFilledWhole)
{
    struct Case {
        const char* format;
        int n;
        std::string name;
    };
    const std::string longName(100, 'x');
    // Gives a name of 103 characters. It needs a variable of its own because the case keeps only a
    // pointer to its text.
    const std::string longFormat = longName + "%d";
    const std::vector<Case> cases = {
        {"btn%02d", 3, "btn03"},
        {"bgtitlereward%02d", 12, "bgtitlereward12"},
        {"texture/2d/number/shuzi%03d.png", 7, "texture/2d/number/shuzi007.png"},
        {"/%d", -40, "/-40"},
        {"plain", 9, "plain"},
        // Longer than the first attempt's room: nothing is cut.
        {longFormat.c_str(), 123, longName + "123"},
        {nullptr, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, NumberedName(c.format, c.n)) << (c.format ? c.format : "null");
}
