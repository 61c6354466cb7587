/*
 * Exercises ut_string and its UTF-8 helpers through their public calls. The tests go from storage,
 * where a string moves between a local and a heap form, to copying and hashing, then to decoding,
 * encoding and slicing by character. Each test builds its own strings, so they share no state and
 * can run in any order.
 */
#include "fplayer/src/base/ut_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_StringTest {

using namespace fplayer;

TEST(UtStringTest, LocalAndHeapForms)
{
    ut_string s;
    EXPECT_TRUE(s.is_local());
    EXPECT_EQ(s.length(), 0);
    // Thirty characters still fit the local form. The 31st needs 32 bytes with its terminator and
    // moves the text to the heap; the 32nd needs 33 and doubles the capacity to 64.
    for (int i = 0; i < 30; ++i)
        s += 'a';
    EXPECT_TRUE(s.is_local());
    s += 'b';
    EXPECT_FALSE(s.is_local());
    EXPECT_EQ(s.heap_capacity(), 32);
    s += 'c';
    EXPECT_EQ(s.heap_capacity(), 64);
    EXPECT_EQ(s.length(), 32);
    EXPECT_EQ(s[30], 'b');
    s.resize(30);
    EXPECT_TRUE(s.is_local());
    EXPECT_EQ(std::string(s.c_str()), std::string(30, 'a'));
}

TEST(UtStringTest, AppendingNulChangesNothing)
{
    ut_string s("abc");
    s += '\0';
    EXPECT_EQ(s.length(), 3);
    EXPECT_STREQ(s.c_str(), "abc");
}

TEST(UtStringTest, CopiesCarryTheHashAndDropThePermanentBit)
{
    ut_string a("Hello World, a fairly long text for the heap form");
    a.set_permanent(true);
    ut_string b(a);
    EXPECT_FALSE(b.is_permanent());
    // No line here asks for a's hash, yet by now it is set and b shares it. The sum below starts
    // without one.
    EXPECT_NE(a.cached_hashi(), ut_string::HASH_UNSET);
    EXPECT_EQ(b.cached_hashi(), a.cached_hashi());
    EXPECT_EQ(b, a);
    ut_string c;
    c.set_permanent(true);
    c = a;
    EXPECT_TRUE(c.is_permanent()); // assignment keeps the destination's flags
    // self aliases c, so one string is both source and destination, and its text must survive the
    // assignment.
    const ut_string& self = c;
    c = self;
    EXPECT_EQ(c, a);
    ut_string sum = ut_string("ab") + "cd";
    EXPECT_STREQ(sum.c_str(), "abcd");
    EXPECT_EQ(sum.cached_hashi(), ut_string::HASH_UNSET);
}

TEST(UtStringTest, CaseInsensitiveHash)
{
    EXPECT_EQ(ut_string("").get_hashi(), 5381);
    EXPECT_EQ(ut_string("Play").get_hashi(), ut_string("pLAY").get_hashi());
    // h = 5381; from the last byte: h = h*33 ^ byte
    uint32_t h = 5381;
    // Letters are folded to lower case, so "AB" hashes as b, then a: 177607, then 5861062. The low
    // 24 bits are kept and sign-extended; bit 23 is clear here, so the value stays 5861062.
    h = (h * 33) ^ 'b';
    h = (h * 33) ^ 'a';
    h &= 0xFFFFFF;
    const int expected = (int)(h << 8) >> 8;
    EXPECT_EQ(ut_string("AB").get_hashi(), expected);
    ut_stringi x("Label"), y("LABEL");
    EXPECT_TRUE(x == y);
    EXPECT_FALSE(ut_string(x) == ut_string(y));
}

TEST(UtStringTest, Utf8Decoding)
{
    struct Case {
        std::vector<unsigned char> bytes;
        uint32_t value;
        int advance;
    };
    // Rejected input gives 0xFFFD, and the advance shows where decoding resumes: 0xE2 before 0x28
    // skips one byte, so 0x28 is read on its own next. A sequence cut short by the terminator
    // gives 0 and stops on the terminator.
    const Case cases[] = {
        {{'A'}, 'A', 1},
        {{0xC3, 0xA9}, 0xE9, 2},
        {{0xC0, 0x80}, 0xFFFD, 2},
        {{0xE2, 0x28, 0xA1}, 0xFFFD, 1},
        {{0xED, 0xA0, 0x80}, 0xFFFD, 3},
        {{0xEF, 0xBF, 0xBF}, 0xFFFD, 3},
        {{0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
        {{0x80}, 0xFFFD, 1},
        {{0xFF}, 0xFFFD, 1},
        {{0xC3}, 0, 1},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        std::string text(c.bytes.begin(), c.bytes.end());
        const char* p = text.c_str();
        EXPECT_EQ(decode_next_unicode_character(&p), c.value) << text;
        EXPECT_EQ(p - text.c_str(), c.advance) << text;
    }
}

TEST(UtStringTest, Utf8EncodingRoundTrips)
{
    for (uint32_t cp : {0x41u, 0xE9u, 0x20ACu, 0x1F600u, 0x3FFFFFu, 0x7FFFFFFFu}) {
        ut_string s;
        s.append_wide_char(cp);
        const char* p = s.c_str();
        EXPECT_EQ(decode_next_unicode_character(&p), cp);
        EXPECT_EQ(*p, 0);
    }
    char buf[8];
    int n = 0;
    encode_unicode_character(buf, &n, 0x80000000u);
    EXPECT_EQ(n, 0);
    const uint16_t wide[] = {'h', 0xE9, 0x20AC, 0};
    ut_string w;
    ut_string::encode_utf8_from_wchar(&w, wide);
    EXPECT_STREQ(w.c_str(), "h\xC3\xA9\xE2\x82\xAC");
}

TEST(UtStringTest, Utf8CharactersAndSubstrings)
{
    // The literal is split because b is a hex digit and would join the escape before it.
    const ut_string s("a\xC3\xA9" "b\xE2\x82\xAC"); // a é b €
    EXPECT_EQ(s.utf8_length(), 4);
    EXPECT_EQ(ut_string::utf8_char_count(s.c_str(), 2), 2);
    EXPECT_EQ(ut_string::utf8_char_count(s.c_str(), 0), 0);
    EXPECT_EQ(s.utf8_char_at(1), 0xE9u);
    EXPECT_EQ(s.utf8_char_at(3), 0x20ACu);
    EXPECT_EQ(s.utf8_char_at(4), 0u);
    EXPECT_STREQ(s.utf8_substring(1, 3).c_str(), "\xC3\xA9" "b");
    EXPECT_STREQ(s.utf8_substring(2, 2).c_str(), "");
    EXPECT_STREQ(s.utf8_substring(2, 100).c_str(), "b\xE2\x82\xAC");
    EXPECT_STREQ(ut_string("MiXeD").utf8_to_upper().c_str(), "MIXED");
    EXPECT_STREQ(ut_string("MiXeD").utf8_to_lower().c_str(), "mixed");
}

}  // namespace test_StringTest
}  // namespace
