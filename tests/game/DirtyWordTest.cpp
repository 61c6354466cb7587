/*
 * Runs the word filter against lists written into a temporary directory and checks the masked
 * text, the hit flag and the limits of the output. The fixture points the global string-file
 * loader at that directory and resets it afterwards. A test writes its lists before it makes a
 * manager; without them the manager starts empty. One list applies to chat and names, the other to
 * names only.
 */
#include "Game/strings/DirtyWordMgr.h"
#include "Game/strings/StringFiles.h"
#include "base/thread/Logger.h"

#include "support/FileContent.h"
#include "support/TempDir.h"
#include "authoring/WordListWriter.h"

#include <gtest/gtest.h>

namespace {

// Far longer than the other words, for a phrase whose first part is long.
const std::string kLongPhraseWord(70, 'x');

class DirtyWordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        strfiles::SetLoader(testkit::DirectoryLoader(dir.path()));
    }
    // The loader is global and refers to this test's directory, so it must not outlive it.
    void TearDown() override { strfiles::SetLoader(nullptr); }
    void Put(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(name), bytes));
    }
    void WriteLists()
    {
        // "both" is on the two lists, so it has to be masked in chat although it is also a name
        // word.
        Put("strings/dirtyword.bin",
            authoring::BuildWordListUtf8({"bad", "evil", "dog food", "big fat cat", "坏蛋", "笨", "一二三四五六七八九",
                                        "both", "Supercalifragilisticexpia", kLongPhraseWord + " food",
                                        "one two three four"}));
        Put("strings/nameword.bin", authoring::BuildWordListUtf8({"admin", "both", "gm"}));
    }
    std::string Filter(CDirtyWordMgr& m, const std::string& text, bool forName, bool removeLineBreaks, bool* hit)
    {
        char out[4096];
        *hit = m.FilterBadWord(text.c_str(), out, sizeof out, forName, removeLineBreaks);
        return out;
    }

    testkit::TempDir dir;
};

TEST_F(DirtyWordTest, MasksPassesAndRefusesAsTheListsIntend)
{
    WriteLists();
    CDirtyWordMgr m;
    EXPECT_EQ(CDirtyWordMgr::Get(), &m);
    // The mask repeats eight symbols, one per character and not per byte. A word of nine therefore
    // ends with the first symbol again. Spaces are kept without using up a symbol, and the pattern
    // runs on into the next masked word: "bad evil" becomes "!@# $%^&".
    struct Case {
        const char* what;
        std::string text;
        bool forName;
        bool removeLineBreaks;
        std::string out;
        bool hit;
    } cases[] = {
        {"word in upper case", "you BAD boy", false, true, "you !@# boy", true},
        {"inside a longer word", "badly", false, true, "badly", false},
        {"CJK inside a run", "我是坏蛋啊", false, true, "我是!@啊", true},
        {"CJK word of nine", "一二三四五六七八九", false, true, "!@#$%^&*!", true},
        {"two-word phrase", "dog food", false, true, "!@# $%^&", true},
        {"phrase after other words", "I like dog food", false, true, "I like !@# $%^&", true},
        {"three-word phrase", "big fat cat", false, true, "!@# $%^ &*!", true},
        {"phrase of long words", kLongPhraseWord + " food", false, true, std::string(), true},
        {"four words are never filed", "one two three four", false, true, "one two three four", false},
        {"name word in chat", "admin here", false, true, "admin here", false},
        {"name word in a name", "admin", true, true, "!@#$%", true},
        {"dirty word in a name", "Mr Evil", true, true, "Mr !@#$", true},
        {"word on both lists in chat", "both", false, true, "!@#$", true},
        {"pattern continues across words", "bad evil", false, true, "!@# $%^&", true},
        {"long word", "Supercalifragilisticexpia!", false, true, "Supercalifragilisticexpia!", false},
        {"long word alone", "supercalifragilisticexpia", false, true, "!@#$%^&*!@#$%^&*!@#$%^&*!", true},
        {"allowed name", "Good\r\nName", true, true, "GoodName", false},
        {"line feed separates", "a\nbad", false, false, "a\n!@#", true},
        {"line break removed first", "ba\nd", false, true, "!@#", true},
        {"empty", "", false, true, "", false},
    };
    for (const Case& c : cases) {
        bool hit = false;
        std::string out = Filter(m, c.text, c.forName, c.removeLineBreaks, &hit);
        EXPECT_EQ(hit, c.hit) << c.what;
        // The long phrase gives no exact text. For it the check is that no x is left, which means
        // the long word was masked to its end.
        if (!c.out.empty() || c.text.empty()) EXPECT_EQ(out, c.out) << c.what;
        else EXPECT_EQ(out.find('x'), std::string::npos) << c.what;
    }
}

TEST_F(DirtyWordTest, MissingListsMaskNothing)
{
    CDirtyWordMgr m;
    // Starts as true, so the false below has to come from the filter.
    bool hit = true;
    EXPECT_EQ(Filter(m, "bad admin", true, true, &hit), "bad admin");
    EXPECT_FALSE(hit);
}

TEST_F(DirtyWordTest, AddedWordsAreFiledOnce)
{
    CDirtyWordMgr m;
    m.AddBadWord(L"Spam", CDirtyWordMgr::kNameFlags);
    m.AddBadWord(L"spam", CDirtyWordMgr::kDirtyFlags);  // same word: gains the chat flag
    m.AddBadWord(L"", CDirtyWordMgr::kDirtyFlags);
    bool hit = false;
    // Filtering as chat works only because the second add gave the word the chat flag; the first
    // one filed it for names.
    EXPECT_EQ(Filter(m, "SPAM", false, true, &hit), "!@#$");
    EXPECT_TRUE(hit);
    // Letters are lowered before hashing, and each step multiplies by 13: 97 * 13 + 98 = 1359 for
    // both "AB" and "ab".
    EXPECT_EQ(CDirtyWordMgr::Hash(L"AB", 2), 97u * 13 + 98);
}

TEST_F(DirtyWordTest, OutputIsCutToTheBuffer)
{
    WriteLists();
    CDirtyWordMgr m;
    char out[8];
    std::memset(out, 'Z', sizeof out);
    // The stated size is 6 although the array has 8 bytes. The Z at index 6 shows that nothing is
    // written beyond the stated size.
    EXPECT_TRUE(m.FilterBadWord("bad things happen", out, 6, false, true));
    EXPECT_EQ(std::strlen(out), 4u);
    EXPECT_EQ(std::string(out), "!@# ");
    EXPECT_EQ(out[6], 'Z');

    std::string longText(5000, 'a');
    char big[4096];
    // Here the text is cut at the filter's own limit of kMaxChars.
    EXPECT_FALSE(m.FilterBadWord(longText.c_str(), big, sizeof big, false, true));
    EXPECT_EQ(std::strlen(big), size_t(CDirtyWordMgr::kMaxChars));
}

TEST_F(DirtyWordTest, MalformedListsStayEmpty)
{
    const std::string good = authoring::BuildWordListUtf8({"bad", "evil"});
    const int level = Logger::instance()->GetLevel();
    // The broken files below are expected, so logging is turned down. The level is global and is
    // restored at the end.
    Logger::instance()->SetLevel(0);
    // Tries each shorter piece of a valid file, from no bytes up to one byte short. Loading and
    // filtering must get through them without a crash.
    for (size_t n = 0; n < good.size(); ++n) {
        Put("strings/dirtyword.bin", good.substr(0, n));
        CDirtyWordMgr m;
        bool hit = false;
        Filter(m, "bad evil", false, true, &hit);
    }
    std::string bad = good;
    bad[4] = char(0x7F);  // first offset far outside
    Put("strings/dirtyword.bin", bad);
    CDirtyStringPack pack;
    EXPECT_FALSE(pack.Load("strings/dirtyword.bin"));
    // A refused file leaves no words behind, not even those before the bad entry.
    EXPECT_TRUE(pack.m_words.empty());
    std::string huge = good;
    huge[3] = char(0x40);  // count far beyond the file
    Put("strings/dirtyword.bin", huge);
    EXPECT_FALSE(pack.Load("strings/dirtyword.bin"));
    Logger::instance()->SetLevel(level);
}

}  // namespace
