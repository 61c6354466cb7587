/*
 * Checks two static text helpers of DlgBase: digit grouping, which depends on a shared language
 * setting, and pattern replacement, which has to finish even when the new text contains the
 * pattern.
 */
#include "Game/menu/DlgBase.h"
#include "Game/strings/StringManager.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DlgBaseText, DigitsAreGroupedForTheWesternLanguageOnly)
{
    struct Case {
        int language;
        const char* in;
        const char* out;
    };
    // A sign or a letter leaves the whole text ungrouped, and language 8 leaves even plain digits
    // alone.
    const std::vector<Case> cases = {
        {0, "1234567", "1,234,567"}, {0, "123", "123"},   {0, "1234", "1,234"}, {0, "", ""},
        {0, "-1234", "-1234"},       {0, "12a456", "12a456"}, {8, "1234567", "1234567"},
    };
    // The language is static and outlives this test. EXPECT, unlike ASSERT, lets a failing case
    // still reach the line that restores it.
    const int saved = CStringManager::m_nLanguage;
    for (const Case& c : cases) {
        CStringManager::m_nLanguage = c.language;
        EXPECT_EQ(c.out, DlgBase::GetNumTxtWest(c.in)) << c.in;
    }
    CStringManager::m_nLanguage = 0;
    EXPECT_EQ("100,000", DlgBase::GetNumTxtWest(100000));
    CStringManager::m_nLanguage = saved;
}

TEST(DlgBaseText, ReplacementEndsEvenWhenItHoldsThePattern)
{
    EXPECT_EQ("a-b-c", DlgBase::GetReplacedStr("a%b%c", "%", "-"));
    EXPECT_EQ("x%%y", DlgBase::GetReplacedStr("x%y", "%", "%%"));
    // Inserted text is not searched again: two letters become four.
    EXPECT_EQ("aaaa", DlgBase::GetReplacedStr("aa", "a", "aa"));
    EXPECT_EQ("text", DlgBase::GetReplacedStr("text", "", "z"));
    EXPECT_EQ("tt", DlgBase::GetReplacedStr("text", "ex", nullptr));
}
