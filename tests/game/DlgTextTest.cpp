/*
 * Checks two menu text helpers: digit grouping, which follows the global language number, and
 * substring replacement, which has to end even when the new text contains the pattern.
 */
#include "Game/menu/DlgText.h"
#include "Game/strings/StringManager.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DlgText, DigitsAreGroupedForTheWesternLanguageOnly)
{
    struct Case {
        int language;
        const char* in;
        const char* out;
    };
    const std::vector<Case> cases = {
        {0, "1234567", "1,234,567"}, {0, "123", "123"},   {0, "1234", "1,234"}, {0, "", ""},
        {0, "-1234", "-1234"},       {0, "12a456", "12a456"}, {8, "1234567", "1234567"},
    };
    // The language is shared by the whole process, so the last line puts it back; EXPECT lets the
    // test reach it after a mismatch.
    const int saved = CStringManager::m_nLanguage;
    for (const Case& c : cases) {
        CStringManager::m_nLanguage = c.language;
        EXPECT_EQ(c.out, DlgText::GetNumTxtWest(c.in)) << c.in;
    }
    CStringManager::m_nLanguage = 0;
    EXPECT_EQ("100,000", DlgText::GetNumTxtWest(100000));
    CStringManager::m_nLanguage = saved;
}

TEST(DlgText, ReplacementEndsEvenWhenItHoldsThePattern)
{
    EXPECT_EQ("a-b-c", DlgText::GetReplacedStr("a%b%c", "%", "-"));
    EXPECT_EQ("x%%y", DlgText::GetReplacedStr("x%y", "%", "%%"));
    // Inserted text is not searched again: two matches become four letters.
    EXPECT_EQ("aaaa", DlgText::GetReplacedStr("aa", "a", "aa"));
    EXPECT_EQ("text", DlgText::GetReplacedStr("text", "", "z"));
    EXPECT_EQ("tt", DlgText::GetReplacedStr("text", "ex", nullptr));
}
