/*
 * Exercises a string that keeps short text in an inner buffer of N bytes and moves longer text to
 * a heap block sized in multiples of N, and back again when it shrinks. The typed suite runs the
 * same growth steps for twelve sizes, using Pattern and Fill to produce known text. The plain
 * tests then cover replacing, sources that overlap the string itself, ordering and hashing, and
 * the check on negative lengths.
 */
#include "base/utils/kqvString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>

namespace {

template <class S>
class KqvStringSizes : public ::testing::Test {};

using AllSizes = ::testing::Types<kqv::string_t<8>, kqv::string_t<16>, kqv::string_t<32>, kqv::string_t<40>,
                                  kqv::string_t<64>, kqv::string_t<80>, kqv::string_t<128>, kqv::string_t<256>,
                                  kqv::string_t<512>, kqv::string_t<1024>, kqv::string_t<2048>, kqv::string_t<4096>>;
TYPED_TEST_SUITE(KqvStringSizes, AllSizes);

// Letters repeat with a period of 26, so text that was shifted or partly lost during a move shows
// up in the comparison.
std::string Pattern(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

// Takes the common base so that one helper serves each size. The resize has to come first, since
// it makes room and sets the length; the copy then writes the characters without a terminator.
void Fill(kqv::string_basic& s, const std::string& text)
{
    s.resize(static_cast<int>(text.size()));
    std::memcpy(s.get_buffer(), text.data(), text.size());
}


TYPED_TEST(KqvStringSizes, MovesToHeapBeyondNMinusOneAndBack)
{
    // N - 1 characters plus the terminator fill the inner buffer exactly, so this is the longest
    // text that stays inside.
    constexpr int N = TypeParam::inner_size;
    TypeParam s;
    Fill(s, Pattern(N - 1));
    EXPECT_FALSE(s.on_heap());
    EXPECT_EQ(s.length(), N - 1);
    EXPECT_EQ(s.str(), Pattern(N - 1));

    s += 'x';
    EXPECT_TRUE(s.on_heap());
    EXPECT_EQ(s.length(), N);
    EXPECT_EQ(s.heap_capacity(), static_cast<size_t>(2 * N));
    EXPECT_EQ(s.str(), Pattern(N - 1) + "x");
    EXPECT_EQ(s.c_str()[N], 0);

    // Capacity is the multiple of N just above length + 1.
    s.resize(2 * N - 2);
    // With N = 8, length 14 needs 15 bytes and fits 16. Length 15 needs exactly 16 and still moves
    // on to 24, because the capacity must lie above length + 1, not equal it.
    EXPECT_EQ(s.heap_capacity(), static_cast<size_t>(2 * N));
    s.resize(2 * N - 1);
    EXPECT_EQ(s.heap_capacity(), static_cast<size_t>(3 * N));
    EXPECT_EQ(std::string(s.c_str(), N - 1), Pattern(N - 1));

    // Shrinking returns the text to the inner buffer, and heap_capacity() then reports 0.
    s.resize(5);
    EXPECT_FALSE(s.on_heap());
    EXPECT_EQ(s.str(), Pattern(5));
    EXPECT_EQ(s.heap_capacity(), 0u);
}

TYPED_TEST(KqvStringSizes, NeverTruncatesAppends)
{
    constexpr int N = TypeParam::inner_size;
    // Long enough to cross several capacity steps when it is appended one character at a time.
    const std::string text = Pattern(3 * N + 7);
    TypeParam s;
    std::string expect;
    for (char c : text) {
        s += c;
        expect += c;
        ASSERT_EQ(s.length(), static_cast<int>(expect.size()));
    }
    EXPECT_EQ(s.str(), expect);
    TypeParam copy(s);
    EXPECT_EQ(copy.str(), expect);
    TypeParam moved(std::move(copy));
    EXPECT_EQ(moved.str(), expect);
    // A moved-from string is left empty and may still be queried.
    EXPECT_EQ(copy.length(), 0);
    TypeParam assigned;
    assigned = text.c_str();
    EXPECT_EQ(assigned, moved);
}

TEST(KqvStringTest, ThirtyTwoByteExamples)
{
    kqv::string_t<32> s;
    s.resize(31);
    EXPECT_FALSE(s.on_heap());
    s.resize(32);
    EXPECT_TRUE(s.on_heap());
    EXPECT_EQ(s.heap_capacity(), 64u);
    s.resize(62);
    EXPECT_EQ(s.heap_capacity(), 64u);
    s.resize(63);
    // In numbers: (63 + 1) / 32 + 1 = 3 blocks of 32 bytes, while length 62 gives 63 / 32 + 1 = 2.
    EXPECT_EQ(s.heap_capacity(), 96u);
    s.resize(10);
    EXPECT_FALSE(s.on_heap());
}

TEST(KqvStringTest, ReplaceCases)
{
    // For n, -1 means up to the end of the string; for count, -1 means the whole text. Clamping a
    // negative pos does not shorten n: from -4 with n = 2, the first two characters are still
    // removed.
    struct Case {
        const char* start;
        int pos, n;
        const char* text;
        int count;
        const char* expect;
    } cases[] = {
        {"abcdefg", 2, 3, "xy", -1, "abxyfg"},
        {"abcdefg", 5, -1, "Z", 1, "abcdeZ"},
        {"abcdefg", 0, 0, "12", -1, "12abcdefg"},
        {"abcdefg", 7, 0, "!", -1, "abcdefg!"},
        {"abcdefg", 99, 3, "!", -1, "abcdefg!"},   // pos clamped to the end
        {"abcdefg", -4, 2, "", -1, "cdefg"},       // pos clamped to 0
        {"abcdefg", 1, 100, "", 0, "a"},
        {"abcdefg", 3, 1, "0123456789012345678901234567890123456789", -1,
         "abc0123456789012345678901234567890123456789efg"},
    };
    for (const Case& c : cases) {
        kqv::string_t<16> s(c.start);
        s.replace(c.pos, c.n, c.text, c.count);
        EXPECT_EQ(s.str(), c.expect) << c.start << " " << c.pos << " " << c.n << " " << c.text;
        EXPECT_EQ(s.length(), static_cast<int>(std::strlen(c.expect)));
    }
    // Shrinking back inside from the heap.
    kqv::string_t<8> h("abcdefghijkl");
    ASSERT_TRUE(h.on_heap());
    h.replace(2, 8, "-", -1);
    EXPECT_EQ(h.str(), "ab-kl");
    EXPECT_FALSE(h.on_heap());
}

TEST(KqvStringTest, SelfAppendAndOverlappingSourcesAreSafe)
{
    // The source of each step lies in the string being changed. Going from 12 to 18 characters
    // needs a larger block, so the old one must stay readable until the copy is done. In the
    // replace, "bcd" is taken from the text before the tail is shifted over it.
    kqv::string_t<8> s("abcdef");
    s += s; // moves to the heap while reading itself
    EXPECT_EQ(s.str(), "abcdefabcdef");
    s += s.c_str() + 6;
    EXPECT_EQ(s.str(), "abcdefabcdefabcdef");
    s = s.c_str() + 12;
    EXPECT_EQ(s.str(), "abcdef");
    s.replace(0, 1, s.c_str() + 1, 3);
    EXPECT_EQ(s.str(), "bcdbcdef");
    const auto& self = s;
    s = self;
    EXPECT_EQ(s.str(), "bcdbcdef");
}

TEST(KqvStringTest, OrderAndLookup)
{
    std::map<kqv::string_t<32>, int> m;
    m["beta"] = 2;
    m["Alpha"] = 1;
    m["alpha"] = 3;
    std::string order;
    for (auto& [k, v] : m)
        order += k.str() + ",";
    EXPECT_EQ(order, "Alpha,alpha,beta,"); // byte order, case-sensitive
    EXPECT_EQ(m.count("beta"), 1u);
    std::unordered_map<kqv::string_t<16>, int> u;
    // The lookup key is a separate string with its own heap block, so hash and equality must use
    // the characters, not the address.
    u["a long key that lives on the heap"] = 4;
    EXPECT_EQ(u.at("a long key that lives on the heap"), 4);
    // Strings of different inner sizes compare by their text.
    kqv::string_t<32> a("x");
    kqv::string_t<64> b("x");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "x");
    EXPECT_TRUE(a != "y");
    EXPECT_TRUE(a == std::string("x"));
}

TEST(KqvStringDeathTest, NegativeLengthIsAProgrammingError)
{
    // The threadsafe style runs the statement in a freshly started process. The expected pattern
    // is the text of the failed condition, so rewording that condition breaks this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kqv::string_t<32> s;
    EXPECT_DEATH(s.resize(-1), "new_size >= 0");
}

} // namespace
