// Lenient JSON reads: every kind of value read as text, integer and flag, and members of things
// that are not objects, without an exception.
#include "base/http/HttpUtils.h"
#include "base/http/JsonRead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonReadTest, EveryValueReadsAsTextNumberAndFlag)
{
    // Text, number and flag follow separate rules. 18446744073709551615 keeps its digits as text
    // but is clamped to INT64_MAX as a number. Fractions are cut towards zero, so -2.9 reads as
    // -2, while their text has six decimals. The string "true" is a set flag although its number
    // is 0, and "x7" gives neither a number nor a flag. Arrays and objects read as empty, 0 and
    // false.
    const struct {
        const char* json;
        const char* text;
        int64_t number;
        bool flag;
    } cases[] = {
        {"12", "12", 12, true},
        {"-3", "-3", -3, true},
        {"18446744073709551615", "18446744073709551615", INT64_MAX, true},
        {"1.5", "1.500000", 1, true},
        {"-2.9", "-2.900000", -2, true},
        {"true", "true", 1, true},
        {"false", "false", 0, false},
        {"null", "", 0, false},
        {"\"42\"", "42", 42, true},
        {"\"0\"", "0", 0, false},
        {"\"true\"", "true", 0, true},
        {"\"x7\"", "x7", 0, false},
        {"[1]", "", 0, false},
        {"{\"a\":1}", "", 0, false},
    };
    for (const auto& c : cases) {
        Json::Value v;
        ASSERT_TRUE(HttpUtils::decodeString(c.json, v)) << c.json;
        EXPECT_EQ(c.text, jsonread::Text(v)) << c.json;
        EXPECT_EQ(c.number, jsonread::Int64(v)) << c.json;
        EXPECT_EQ(c.flag, jsonread::Bool(v)) << c.json;
    }
}

TEST(JsonReadTest, IntegersAreClampedToTheirWidth)
{
    // 4294967296 is one more than the largest unsigned 32-bit value, so both widths clamp it.
    // Digits inside a string are clamped in the same way, and 1e300 stops at INT64_MAX.
    Json::Value v;
    ASSERT_TRUE(HttpUtils::decodeString("[4294967296, -1, \"99999999999\", 1e300]", v));
    EXPECT_EQ(INT32_MAX, jsonread::Int(jsonread::Element(v, 0)));
    EXPECT_EQ(UINT32_MAX, jsonread::UInt(jsonread::Element(v, 0)));
    EXPECT_EQ(UINT32_MAX, jsonread::UInt(jsonread::Element(v, 1))) << "-1 keeps its bit pattern";
    EXPECT_EQ(INT32_MAX, jsonread::Int(jsonread::Element(v, 2)));
    EXPECT_EQ(INT64_MAX, jsonread::Int64(jsonread::Element(v, 3)));
}

TEST(JsonReadTest, MembersOfWhatIsNotAnObjectAreNull)
{
    // The last text is an object that lacks the member; it must behave just like the values that
    // are not objects. Index 5 lies past the end of the two-element array.
    for (const char* json : {"[1,2]", "\"text\"", "3", "null", "{\"b\":1}"}) {
        Json::Value v;
        ASSERT_TRUE(HttpUtils::decodeString(json, v)) << json;
        EXPECT_TRUE(jsonread::Member(v, "a").isNull()) << json;
        EXPECT_FALSE(jsonread::Has(v, "a")) << json;
        EXPECT_EQ("", jsonread::Text(v, "a")) << json;
        EXPECT_EQ(0, jsonread::Int(v, "a")) << json;
        EXPECT_TRUE(jsonread::Element(v, 5).isNull()) << json;
    }
    Json::Value v;
    ASSERT_TRUE(HttpUtils::decodeString("{\"a\":{\"b\":\"7\"},\"n\":null}", v));
    EXPECT_EQ(7, jsonread::Int(jsonread::Member(v, "a"), "b"));
    // Member() gives null both for a null member and for an absent one, so Has() is needed to tell
    // them apart.
    EXPECT_TRUE(jsonread::Has(v, "n")) << "a null member is still there";
    // Size() is not a member count: this object has two members and still gives 0.
    EXPECT_EQ(0u, jsonread::Size(v));
}

TEST(JsonReadTest, ParseObjectTakesOnlyAnObjectOfBoundedDepth)
{
    // The brackets are balanced and the outer value is an object, so the nesting of 200 arrays is
    // the one reason to refuse this text.
    const std::string deep = "{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}";
    const struct {
        std::string text;
        bool parsed;
    } cases[] = {
        {"{\"a\":[\"x\"]}", true},
        {"{}", true},
        {"[1]", false},
        {"{\"a\":", false},
        {deep, false},
        {std::string(100, '[') + std::string(1, '\0'), false},
    };
    for (const auto& c : cases) {
        // Starts as a number, so isObject() turns true only if the parse stored its result. The
        // text is passed as a begin and end pointer, which lets the case with a NUL byte keep its
        // full length.
        Json::Value root(7);
        EXPECT_EQ(c.parsed, jsonread::ParseObject(c.text.data(), c.text.data() + c.text.size(), root)) << c.text;
        EXPECT_EQ(c.parsed, root.isObject()) << "a refused text leaves the value as it was: " << c.text;
    }
}

} // namespace
