/*
 * Checks how game texts are found by id or name, how numbers and dates are written per language,
 * and how a separate set of named string tables falls back to a default. The fixture builds pack
 * files in memory, writes them to a temporary directory behind the string loader, picks a language
 * and has RefreshPacks read that language's file. An id holds the pack number above its low 12
 * bits and the string index within them. Language and packs are static members of CStringManager,
 * so the language must be set before a refresh and put back after each test.
 */
#include "Game/strings/StringFiles.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"

#include "support/FileContent.h"
#include "authoring/StringPackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

std::vector<std::string> Pack0(const char* lang)
{
    // Strings 6..17 are the month names.
    std::vector<std::string> s;
    // The language prefix lets a test tell which file a text came from.
    for (int k = 0; k < 6; ++k) s.push_back(std::string(lang) + " text " + std::to_string(k));
    static const char* const en[] = {"January", "February", "March", "April", "May", "June",
                                     "July", "August", "September", "October", "November", "December"};
    static const char* const fr[] = {"janvier", "février", "mars", "avril", "mai", "juin",
                                     "juillet", "août", "septembre", "octobre", "novembre", "décembre"};
    // Only "FR" selects the French names. Packs built for other languages carry English months,
    // which is why the date tests expect texts such as "3. May 2024".
    for (int m = 0; m < 12; ++m) s.push_back(std::string(lang) == "FR" ? fr[m] : en[m]);
    return s;
}

class StringManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        strfiles::SetLoader(testkit::DirectoryLoader(dir.path()));
        CStringManager::m_nLanguage = 0;
        mgr = std::make_unique<CStringManager>();
    }
    void TearDown() override
    {
        mgr.reset();
        // The language is static and would otherwise carry over into the next test.
        CStringManager::m_nLanguage = 0;
        strfiles::SetLoader(nullptr);
    }
    void Put(const std::string& name, const std::string& bytes)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(name), bytes));
    }
    void LoadLanguage(int lang, const std::string& bytes)
    {
        // The file goes under the name listed for this language, and the index is set before the
        // refresh because RefreshPacks takes no argument and goes by m_nLanguage.
        Put(CStringManager::fileStringName[lang], bytes);
        CStringManager::m_nLanguage = lang;
        ASSERT_EQ(mgr->RefreshPacks(), 1);
    }

    testkit::TempDir dir;
    std::unique_ptr<CStringManager> mgr;
};

TEST_F(StringManagerTest, MarkerTextsForEveryMissingCase)
{
    std::vector<std::string> ten;
    for (int k = 0; k < 10; ++k) ten.push_back("p1s" + std::to_string(k));
    // Pack 1 holds ten strings, so 9 is its last valid index. The second argument lists pack 2,
    // the one that answers as not loaded.
    LoadLanguage(0, authoring::BuildStringPacks({Pack0("EN"), ten, {}}, {2}));

    // (1 << 12) | 5 is 4101: pack 1, string 5. 3 << 12 names a pack past the last one, 2. Index 10
    // is the first past the end of pack 1, and 4095 is the largest the low 12 bits can hold.
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {(1 << 12) | 5, "p1s5"},
        {2, "EN text 2"},
        {-1, "ID ERR!!"},
        {3 << 12, "ERR!!"},
        {2 << 12, "!!NOT LOADED!!"},
        {(1 << 12) | 4095, "!!id_too_large!!"},
        {(1 << 12) | 10, "!!id_too_large!!"},
    };
    for (const Case& c : cases) EXPECT_STREQ(CStringManager::GetString(c.id), c.text) << c.id;
}

TEST_F(StringManagerTest, NoPacksGiveErr)
{
    // Having loaded nothing and having loaded a file without packs must look the same to callers.
    EXPECT_STREQ(CStringManager::GetString(0), "ERR!!");
    LoadLanguage(0, authoring::BuildStringPacks({}));  // count 1: no packs
    EXPECT_EQ(CStringManager::m_nPacks, 0);
    EXPECT_STREQ(CStringManager::GetString(0), "ERR!!");
    EXPECT_STREQ(CStringManager::GetString(1 << 12), "ERR!!");
}

TEST_F(StringManagerTest, NamesResolveThroughTheNameMap)
{
    EXPECT_STREQ(CStringManager::GetString("title"), "ID ERR!!");  // no map yet
    EXPECT_EQ(mgr->Init(), 0);
    Put("strings/string_mapping.dat",
        authoring::BuildStringMapping({{(1 << 12) | 1, "title"}, {3, "ok"}, {(1 << 12) | 0, "title"}}));
    // The map is read before any pack is loaded. A name gives only an id, and the text is looked
    // up at the call, so the later pack load is enough for names to work.
    ASSERT_EQ(mgr->Init(), 1);
    LoadLanguage(0, authoring::BuildStringPacks({Pack0("EN"), {"zero", "one"}}));
    EXPECT_STREQ(CStringManager::GetString("title"), "one");  // first pair wins
    EXPECT_STREQ(CStringManager::GetString("ok"), "EN text 3");
    EXPECT_STREQ(CStringManager::GetString("missing"), "ID ERR!!");
    EXPECT_STREQ(CStringManager::GetString(static_cast<const char*>(nullptr)), "ID ERR!!");
}

TEST_F(StringManagerTest, LanguageSwitchReloadsPacks)
{
    LoadLanguage(0, authoring::BuildStringPacks({Pack0("EN"), {"a"}, {"b"}}));
    // Kept to show that a reload with three packs again fills the same array, while the German
    // file with four changes the count.
    CStringPack* packs = CStringManager::m_pPacks;
    LoadLanguage(1, authoring::BuildStringPacks({Pack0("FR"), {"c"}, {"d"}}));
    EXPECT_EQ(CStringManager::m_pPacks, packs);  // same number: reused
    EXPECT_STREQ(CStringManager::GetString(2 << 12), "d");
    LoadLanguage(2, authoring::BuildStringPacks({Pack0("DE"), {"e"}, {"f"}, {"g"}}));
    EXPECT_EQ(CStringManager::m_nPacks, 4);
    EXPECT_STREQ(CStringManager::GetString(3 << 12), "g");

    // A language whose file is missing keeps the texts loaded.
    CStringManager::m_nLanguage = 7;
    EXPECT_EQ(mgr->RefreshPacks(), 0);
    EXPECT_STREQ(CStringManager::GetString(3 << 12), "g");
}

TEST_F(StringManagerTest, MalformedPackFilesAreRefusedAndKeepTheTexts)
{
    LoadLanguage(0, authoring::BuildStringPacks({Pack0("EN"), {"kept"}}));
    // Two packs give a 2-byte count of 3, then three 4-byte boundaries at 2, 6 and 10. The first
    // pack starts at 14 with its string count, followed by its string offsets from 18. The cases
    // below patch these positions.
    const std::string good = authoring::BuildStringPacks({{"x", "y"}, {"z"}});
    auto with = [&](size_t at, uint32_t v, int bytes = 4) {
        std::string s = good;
        // Writes the value low byte first. With two bytes, 0xFFFF fills the count field, which
        // reads as -1 when signed.
        for (int k = 0; k < bytes; ++k) s[at + k] = char((v >> (8 * k)) & 0xFF);
        return s;
    };
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"count 0", with(0, 0, 2)},
        {"negative count", with(0, 0xFFFF, 2)},
        {"count beyond the file", with(0, 0x7FFF, 2)},
        {"decreasing boundaries", with(2 + 4, 10)},
        {"pack beyond the file", with(2 + 8, 0x7FFFFFFF)},
        {"string count beyond the pack", with(2 + 12, 0x40000000)},
        {"string offset beyond the pack", with(2 + 12 + 4, 500)},
    };
    // The refusals below are deliberate, so logging is turned down for them. The logger is a
    // shared instance, hence the level is put back at the end.
    const int level = Logger::instance()->GetLevel();
    Logger::instance()->SetLevel(0);
    for (const Case& c : cases) {
        Put("strings/EN.bar", c.file);
        EXPECT_EQ(mgr->RefreshPacks(), 0) << c.what;
        // A file must be checked before the old packs are replaced, or a refused one would lose
        // the text loaded earlier.
        EXPECT_STREQ(CStringManager::GetString(1 << 12), "kept") << c.what;
    }
    // Tries each shorter length, from an empty file to one missing just its last byte; none may
    // load.
    for (size_t n = 0; n < good.size(); ++n) {
        Put("strings/EN.bar", good.substr(0, n));
        EXPECT_EQ(mgr->RefreshPacks(), 0) << n;
    }
    Logger::instance()->SetLevel(level);
}

TEST_F(StringManagerTest, NameMapChecksItsOffsets)
{
    std::string map = authoring::BuildStringMapping({{1, "a"}, {2, "b"}});
    const int level = Logger::instance()->GetLevel();
    Logger::instance()->SetLevel(0);
    // Cut anywhere before the last name's first byte (a missing final zero is harmless).
    for (size_t n = 0; n + 2 < map.size(); ++n) {
        Put("strings/string_mapping.dat", map.substr(0, n));
        EXPECT_EQ(mgr->Init(), 0) << n;
    }
    std::string bad = map;
    // One byte is enough: 0x7F pushes the offset far past the end of a map with two one-letter
    // names.
    bad[8] = char(0x7F);  // name offset of the first pair
    Put("strings/string_mapping.dat", bad);
    EXPECT_EQ(mgr->Init(), 0);
    Logger::instance()->SetLevel(level);
}

TEST_F(StringManagerTest, FormatNumberGroupsDigitsByLanguage)
{
    // Languages 1 and 4 leave four digits ungrouped, so 1234 stays "1234" while 12345 becomes "12
    // 345". The sign does not count as a digit: -999 gets no separator. The smallest int is
    // written as a subtraction because 2147483648 does not fit an int, and its magnitude cannot be
    // had by negating it as an int either.
    struct Case {
        int lang;
        int value;
        const char* text;
    } cases[] = {
        {0, 1234, "1,234"},      {1, 1234, "1234"},          {4, 1234, "1234"},
        {1, 12345, "12 345"},    {4, 1234567, "1 234 567"},  {2, -12345, "-12.345"},
        {3, 1234567, "1.234.567"}, {0, 999, "999"},           {0, -999, "-999"},
        {6, 1234, "1,234"},      {10, 100000, "100,000"},    {0, 0, "0"},
        {0, -2147483647 - 1, "-2,147,483,648"}, {5, 2147483647, "2,147,483,647"},
    };
    for (const Case& c : cases) {
        CStringManager::m_nLanguage = c.lang;
        char buf[32];
        CStringManager::FormatNumber(c.value, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << c.lang << " " << c.value;
    }
}

TEST_F(StringManagerTest, FormatNumberRespectsTheBufferSize)
{
    CStringManager::m_nLanguage = 0;
    char buf[8];
    // The filler shows any write past the given size. Size 4 leaves room for three characters and
    // the final zero, so "1,234,567" is cut to "1,2" and buf[4] keeps its Z.
    std::memset(buf, 'Z', sizeof buf);
    CStringManager::FormatNumber(1234567, buf, 4);
    EXPECT_STREQ(buf, "1,2");
    EXPECT_EQ(buf[4], 'Z');
    std::memset(buf, 'Z', sizeof buf);
    CStringManager::FormatNumber(5, buf, 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(buf[1], 'Z');
    // The zero checked next was left by the call with size 1; a digit written here would replace
    // it.
    CStringManager::FormatNumber(5, buf, 0);  // nothing written
    EXPECT_EQ(buf[0], '\0');
}

TEST_F(StringManagerTest, FormatDateByLanguage)
{
    struct Case {
        int lang;
        const char* withYear;
        const char* withoutYear;
    } cases[] = {
        {0, "May 3, 2024", "May 3"},
        {1, "3 mai 2024", "3 mai"},
        {2, "3. May 2024", "3. May"},
        {3, "3 May 2024", "3 May"},
        {4, "3 de May de 2024", "3 de May de"},
        {5, "3 de May, 2024", "3 de May"},
        {6, "2024年5月3日", "5月3日"},
        {7, "2024년5월3일", "5월3일"},
        {8, "2024年5月3日", "5月3日"},
        {9, "2024年5月3日", "5月3日"},
        {10, "2024/5/3", "5/3"},
    };
    for (const Case& c : cases) {
        // The month name comes from pack 0 of the loaded language: May is month 5, at index 6 + 5
        // - 1 = 10. Languages 6 to 10 write the month as a number.
        LoadLanguage(c.lang, authoring::BuildStringPacks({Pack0(c.lang == 1 ? "FR" : "EN")}));
        char buf[64];
        CStringManager::FormatDate(2024, 5, 3, buf, sizeof buf);
        EXPECT_STREQ(buf, c.withYear) << c.lang;
        // This overload takes month and day, without a year.
        CStringManager::FormatDate(5, 3, buf, sizeof buf);
        EXPECT_STREQ(buf, c.withoutYear) << c.lang;
    }
}

TEST_F(StringManagerTest, FormatDateWithoutMonthNamesAndFromSeconds)
{
    char buf[64];
    // With no packs loaded, the missing month name shows up as its marker inside the date. Size 6
    // then holds exactly the five marker characters and the final zero.
    CStringManager::FormatDate(2024, 5, 3, buf, sizeof buf);
    EXPECT_STREQ(buf, "ERR!! 3, 2024");
    CStringManager::FormatDate(2024, 5, 3, buf, 6);
    EXPECT_STREQ(buf, "ERR!!");

    LoadLanguage(0, authoring::BuildStringPacks({Pack0("EN")}));
    const char* tz = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards tz is
    // only compared with null, to tell an unset variable from an empty one.
    std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    CStringManager::FormatDate(1700000000ull, buf, sizeof buf);  // 2023-11-14 22:13 UTC
    EXPECT_STREQ(buf, "November 14, 2023");
    if (tz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(StringTableManagerTest, CurrentAndDefaultTables)
{
    StringTableManager m;
    // A language cannot be chosen until its table has been added.
    EXPECT_FALSE(m.SetCurrentLang(MULTILANG_FR));
    m.AddStringTable("en")->SetString("hello", "Hello");
    StringTable* fr = m.AddStringTable("fr");
    fr->SetString("hello", "");
    fr->SetString("bye", "Au revoir");
    // Adding a name again returns the existing table with its strings, so the pointer held here
    // stays good.
    EXPECT_EQ(m.AddStringTable("fr"), fr);
    ASSERT_TRUE(m.SetDefaultLang(MULTILANG_EN));
    ASSERT_TRUE(m.SetCurrentLang(MULTILANG_FR));

    // "hello" exists in French but is empty. With the flag set, an empty text gives way to the
    // default table; without it, the empty text is returned.
    EXPECT_EQ(m.GetString("hello", true), "Hello");
    EXPECT_EQ(m.GetString("hello", false), "");
    EXPECT_EQ(m.GetString("bye", true), "Au revoir");
    EXPECT_EQ(m.GetString("nothing", true), "");
    // An unknown name yields a table with an empty name, not a failure.
    EXPECT_TRUE(m.GetStringTable("xx").GetName().empty());
    EXPECT_EQ(m.GetStringTable("fr").GetString("bye"), "Au revoir");

    EXPECT_STREQ(StringTableManager::GetLangName(MULTILANG_ES), "es");
    EXPECT_STREQ(StringTableManager::GetLangName(MULTILANG(11)), "");
    EXPECT_STREQ(StringTableManager::GetLangName(MULTILANG(12)), "en");
}

}  // namespace

TEST(StringTableManagerTest, ACopyPointsAtItsOwnTablesAndOutlivesItsSource)
{
    StringTableManager copy;
    {
        StringTableManager source;
        source.AddStringTable("en")->SetString("only_en", "E");
        source.AddStringTable("fr")->SetString("k", "F");
        ASSERT_TRUE(source.SetCurrentLang(MULTILANG_FR));
        ASSERT_TRUE(source.SetDefaultLang(MULTILANG_EN));
        copy = source;
        // Changing the source after the copy, then destroying it, exposes a copy whose current or
        // default table still points into the source: it would read "changed" or freed memory.
        source.AddStringTable("fr")->SetString("k", "changed");
    }
    EXPECT_EQ(copy.GetString("k", false), "F");
    // A key missing from the current table comes from the default one, with or without the flag.
    EXPECT_EQ(copy.GetString("only_en", false), "E");
    // Copy construction must redirect the table pointers just as assignment does.
    StringTableManager again(copy);
    EXPECT_EQ(again.GetString("only_en", true), "E");
}
