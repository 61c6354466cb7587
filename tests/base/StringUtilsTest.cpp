/*
 * These tests pin down the text helpers: conversion between UTF-8 and wide strings, counting and
 * cutting by width, splitting, hashing, and an angle function. The converters return 1 when they
 * wrote a terminated text and 0 when they refused the arguments, and they take the size of the
 * output including its end. Buffers are filled with a marker beforehand, so a write too far or a
 * missing terminator is noticed. Broken UTF-8 has fixed results too, listed in the tables. The
 * wide tests need a wchar_t that can hold 0x1F600.
 */
#include "base/utils/StringUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring Decode(const char* text, int count)
{
    // The marker is not zero, so without a terminator the returned string would run on into it and
    // fail the comparison.
    std::vector<wchar_t> out(static_cast<size_t>(count > 0 ? count : 1) + 4, static_cast<wchar_t>(0x5A5A));
    EXPECT_EQ(utf82unicode(text, out.data(), count), 1);
    return std::wstring(out.data());
}

} // namespace

TEST(Utf8Test, DecodeTable)
{
    // A sequence cut short by the end still gives a character, with zero bits for what is lacking:
    // C3 alone gives 3 << 6 = 0xC0, and E4 B8 gives 0x4000 + 0xE00 = 0x4E00. After a lead the next
    // byte is taken as a continuation whatever it is: 'a' (0x61) lends its low six bits, 0x21, and
    // does not appear as a letter.
    struct Case {
        const char* name;
        // Some literals are written in two pieces because a following a or b is a hex digit and
        // would become part of the escape.
        const char* utf8;
        std::wstring expect;
    } cases[] = {
        {"ascii", "abc", L"abc"},
        {"two-byte", "\xC3\xA9t\xC3\xA9", std::wstring{0xE9, L't', 0xE9}},
        {"three-byte", "\xE4\xB8\xAD\xE6\x96\x87", std::wstring{0x4E2D, 0x6587}},
        {"max two/three", "\xDF\xBF\xEF\xBF\xBF", std::wstring{0x7FF, 0xFFFF}},
        {"four-byte dropped", "a\xF0\x9F\x98\x80" "b", std::wstring{L'a', L'b'}},
        {"stray continuation skipped", "\x80x\xBF", L"x"},
        {"truncated two-byte at end", "a\xC3", std::wstring{L'a', 0xC0}},
        {"truncated three-byte at end", "\xE4\xB8", std::wstring{0x4000 | (0x38 << 6)}},
        {"lead cut by a new lead", "\xE4" "a", std::wstring{0x4000 | (0x21 << 6)}},
        {"empty", "", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.utf8, 64), c.expect) << c.name;
}

TEST(Utf8Test, DecodeRespectsCount)
{
    std::string twenty(20, 'q');
    wchar_t out[12];
    std::fill(std::begin(out), std::end(out), static_cast<wchar_t>(0x5A5A));
    EXPECT_EQ(utf82unicode(twenty.c_str(), out, 10), 1);
    // A count of 10 gives 8 characters and the terminator at index 8, so one slot more than the
    // terminator needs stays unused.
    EXPECT_EQ(std::wstring(out), std::wstring(8, L'q'));
    EXPECT_EQ(out[9], static_cast<wchar_t>(0x5A5A)); // never beyond count - 1

    // By the same rule neither 1 nor 2 leaves room for a character, yet the terminator is written.
    for (int count : {1, 2}) {
        wchar_t small[2] = {0x5A5A, 0x5A5A};
        EXPECT_EQ(utf82unicode("abc", small, count), 1);
        EXPECT_EQ(small[0], 0);
    }
    // A count of zero or less leaves the buffer alone.
    for (int count : {0, -1, -100}) {
        wchar_t guard = 0x5A5A;
        EXPECT_EQ(utf82unicode("abc", &guard, count), 0);
        EXPECT_EQ(guard, static_cast<wchar_t>(0x5A5A));
    }
    wchar_t any[4];
    EXPECT_EQ(utf82unicode(nullptr, any, 4), 0);
    EXPECT_EQ(utf82unicode("a", nullptr, 4), 0);
}

TEST(Utf8Test, EncodeTable)
{
    // The first five rows are the limits where the encoding grows from one to two to three bytes.
    // For -28 the low byte is 0xE4, and its low 7 bits are 0x64.
    struct Case {
        std::wstring text;
        std::string expect;
    } cases[] = {
        {std::wstring{0x7F}, "\x7F"},
        {std::wstring{0x80}, "\xC2\x80"},
        {std::wstring{0x7FF}, "\xDF\xBF"},
        {std::wstring{0x800}, "\xE0\xA0\x80"},
        {std::wstring{0xFFFF}, "\xEF\xBF\xBF"},
        {std::wstring{L'a', 0x1F600, L'b'}, "ab"},                 // above 0xFFFF: dropped
        {std::wstring{static_cast<wchar_t>(-28)}, "\x64"},          // negative: low 7 bits
        {std::wstring{0x4E2D, 0x6587}, "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    for (const Case& c : cases) {
        char out[32];
        ASSERT_EQ(unicode2utf8(c.text.c_str(), out, sizeof out), 1);
        EXPECT_EQ(std::string(out), c.expect);
    }
}

TEST(Utf8Test, EncodeRespectsSize)
{
    char out[16];
    std::memset(out, 'Z', sizeof out);
    // The text gets at most size - 2 bytes: 8 here, with the terminator at index 8 and index 9
    // untouched.
    EXPECT_EQ(unicode2utf8(L"123456789", out, 10), 1);
    EXPECT_EQ(std::string(out), "12345678");
    EXPECT_EQ(out[9], 'Z');

    // A character that does not fit whole ends the text.
    std::memset(out, 'Z', sizeof out);
    // The text is "ab" and a three-byte character, 5 bytes in all, so it needs a size of 7; with 5
    // or 6 the character is left out whole.
    const wchar_t mixed[] = {L'a', L'b', 0x4E2D, L'c', 0};
    EXPECT_EQ(unicode2utf8(mixed, out, 5), 1);
    EXPECT_EQ(std::string(out), "ab");
    EXPECT_EQ(unicode2utf8(mixed, out, 6), 1);
    EXPECT_EQ(std::string(out), "ab");
    EXPECT_EQ(unicode2utf8(mixed, out, 7), 1);
    EXPECT_EQ(std::string(out), "ab\xE4\xB8\xAD");

    // A size of zero or less leaves the buffer alone.
    for (int size : {0, -1}) {
        char guard[2] = {'Z', 'Z'};
        EXPECT_EQ(unicode2utf8(L"abc", guard, size), 0);
        EXPECT_EQ(guard[0], 'Z');
    }
    char one = 'Z';
    EXPECT_EQ(unicode2utf8(L"abc", &one, 1), 1);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(unicode2utf8(nullptr, out, 4), 0);
}

TEST(Utf8Test, RoundTripOfBmpText)
{
    // The text mixes one-, two- and three-byte characters, so each length passes through both
    // converters.
    const char* text = "Reef \xE7\x8E\xA9\xE5\xAE\xB6 caf\xC3\xA9";
    wchar_t wide[64];
    char back[64];
    ASSERT_EQ(utf82unicode(text, wide, 64), 1);
    ASSERT_EQ(unicode2utf8(wide, back, 64), 1);
    EXPECT_STREQ(back, text);
}

TEST(TextWidthTest, CountsAndCuts)
{
    const char* cn2ascii2 = "\xE4\xB8\xAD\xE6\x96\x87" "ab";
    // A three-byte character counts 2 and an ASCII one 1, so this is 2 + 2 + 1 + 1 = 6;
    // countStringUnicode counts 1 for each, giving 4.
    EXPECT_EQ(countStringCN2EU1_utf8(cn2ascii2), 6);
    EXPECT_EQ(countStringUnicode(cn2ascii2), 4);
    EXPECT_EQ(countStringUnicode("\xC3\xA9" "a"), 2);
    EXPECT_EQ(countStringCN2EU1_utf8("\xC3\xA9" "a"), 2);
    // Each byte of a four-byte character counts one.
    EXPECT_EQ(countStringUnicode("\xF0\x9F\x98\x80"), 4);
    EXPECT_EQ(countStringCN2EU1_utf8("\xF0\x9F\x98\x80"), 4);
    // A lead announcing more bytes than remain stops at the end.
    EXPECT_EQ(countStringUnicode("a\xE4"), 2);
    // The cut-off character still counts its full width: 1 + 2 = 3.
    EXPECT_EQ(countStringCN2EU1_utf8("a\xE4\xB8"), 3);
    EXPECT_EQ(countStringUnicode(""), 0);

    char two[] = "\xE4\xB8\xAD\xE6\x96\x87";
    // The limit is in width, not bytes. The first character uses 2 and the second would reach 4,
    // so the text is cut between them, in place, and the result 1 reports the cut.
    EXPECT_EQ(limitStringCN2EU1_utf8(two, 3), 1);
    EXPECT_STREQ(two, "\xE4\xB8\xAD");
    char abc[] = "abc";
    EXPECT_EQ(limitStringCN2EU1_utf8(abc, 3), 0);
    EXPECT_STREQ(abc, "abc");
    char mixed[] = "ab\xE4\xB8\xAD" "c";
    // The width up to here is 1 + 1 + 2 = 4, which just fits; the c would make 5.
    EXPECT_EQ(limitStringCN2EU1_utf8(mixed, 4), 1);
    EXPECT_STREQ(mixed, "ab\xE4\xB8\xAD");
    char zero[] = "a";
    EXPECT_EQ(limitStringCN2EU1_utf8(zero, 0), 1);
    EXPECT_STREQ(zero, "");
}

TEST(TextTest, Utf8FitLengthStopsAtACharacterBoundary)
{
    // max and the result count bytes, without a terminator. Two two-byte characters with max 3
    // give 2, since the third byte would be half of the second one.
    struct Case {
        const char* text;
        size_t max;
        size_t expected;
    } cases[] = {
        {"abc", 5, 3},
        {"abc", 3, 3},
        {"abc", 2, 2},
        {"a\xE4\xB8\xAD", 3, 1}, // the CJK character would be split
        {"a\xE4\xB8\xAD", 4, 4},
        {"\xC3\xA9\xC3\xA9", 3, 2},
        {"\xE4\xB8\xAD", 0, 0},
        {"", 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8FitLength(c.text, c.max), c.expected) << c.text << " " << c.max;
    EXPECT_EQ(Utf8FitLength(nullptr, 4), 0u);
}

TEST(TextTest, WidenBytesAsSigned)
{
    // The bytes are widened one at a time, not decoded: 0xE4 as a signed byte is 228 - 256 = -28.
    std::wstring w = cstr2wstr("A\xE4");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], L'A');
    EXPECT_EQ(w[1], static_cast<wchar_t>(-28));
}

TEST(TextTest, SplitStringDropsEmptyPieces)
{
    // Cutting at the commas gives five pieces, three of them empty.
    auto pieces = SplitString(",a,,b,", ',');
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "a");
    EXPECT_EQ(pieces[1], "b");
    EXPECT_TRUE(SplitString("", ',').empty());
    EXPECT_TRUE(SplitString(",,,", ',').empty());
    auto one = SplitString("a piece longer than thirty-two characters stays whole", ';');
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], "a piece longer than thirty-two characters stays whole");
}

TEST(TextTest, HashStringSimple)
{
    EXPECT_EQ(hashStringSimple(""), 0u);
    // Each step multiplies by 13 and adds the byte: 97 * 13 + 98 = 1359. Bytes from 0x80 up are
    // added as negative numbers, hence the -28 below.
    EXPECT_EQ(hashStringSimple("ab"), 1359u);
    EXPECT_EQ(hashStringSimple("\xE4"), static_cast<unsigned>(-28));
    EXPECT_EQ(hashStringSimple("a\xE4"), 97u * 13u - 28u);
    // Wraps modulo 2^32.
    unsigned h = 0;
    std::string longName(40, 'z');
    for (char c : longName)
        h = h * 13u + static_cast<unsigned>(c);
    EXPECT_EQ(hashStringSimple(longName.c_str()), h);
}

TEST(TextTest, NormAngle)
{
    // Angles run from 0 up to, but not including, a full turn, so a negative y gives 3 * pi / 2
    // for (0, -2) and not -pi / 2. The origin has no direction and gives 0. On the axes the exact
    // float is expected, on the diagonals a value within 1e-6.
    const float pi = 3.14159274f;
    EXPECT_EQ(NormAngle(-1, 0), pi);
    EXPECT_EQ(NormAngle(1, 0), 0.0f);
    EXPECT_EQ(NormAngle(0, 0), 0.0f);
    EXPECT_EQ(NormAngle(0, -2), 4.71238899f);
    EXPECT_EQ(NormAngle(0, 3), 1.57079637f);
    EXPECT_NEAR(NormAngle(1, -1), 7 * pi / 4, 1e-6);
    EXPECT_NEAR(NormAngle(-1, -1), 5 * pi / 4, 1e-6);
    EXPECT_NEAR(NormAngle(-1, 1), 3 * pi / 4, 1e-6);
    EXPECT_NEAR(NormAngle(1, 1), pi / 4, 1e-6);
}
