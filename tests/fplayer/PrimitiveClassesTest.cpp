/*
 * Checks the methods that strings, numbers and booleans answer, and the global conversion
 * functions, mostly against tables of cases. The table tests call a method from C++ through
 * callMember, in the environment of a ScriptRig made for the test, and compare the text of the
 * result with the expected text. Split returns an array, so its results are flattened by joined
 * first. The last test runs bytecode instead, which shows that script reaches the same members
 * through the stack.
 */
#include "ScriptCalls.h"
#include "fplayer/src/fplayer/as_array.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace test_PrimitiveClassesTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

const double kNaN = std::nan("");

// Two Chinese characters, three UTF-8 bytes each, then "ab".
const char* const kWide = "\xE4\xB8\xAD\xE6\x96\x87" "ab";

// A table row. The subject becomes the string primitive the method is called on, and an empty args
// list tests the call without arguments.
struct MethodCase {
    const char* subject;
    const char* method;
    std::vector<as_value> args;
    const char* expected; // as trace prints the result
};

// One rig serves the whole table, so a row must not depend on what an earlier one left behind. A
// mismatch does not stop the loop; the streamed text tells which row failed.
void expectCases(const std::vector<MethodCase>& cases)
{
    ScriptRig rig;
    for (const MethodCase& c : cases)
        EXPECT_EQ(c.expected, text(callMember(rig.env(), as_value(c.subject), c.method, c.args)))
            << c.subject << "." << c.method << " with " << c.args.size() << " arguments";
}

// Flattens an array result to one line with its size in front, so "a,,b" split at commas reads
// 3[a||b]. The size is what tells an empty array, 0[], from an array holding one empty string,
// 1[].
std::string joined(const as_value& v)
{
    // The cast comes before the type is known, so nothing may be read through it until both the
    // null test and is(16) have passed.
    as_array* a = static_cast<as_array*>(v.to_object());
    if (a == nullptr || !a->is(16))
        return "not an array";
    std::string out = std::to_string(a->size()) + "[";
    for (int i = 0; i < a->size(); i++)
        out += (i ? "|" : "") + text(a->m_elements[i]);
    return out + "]";
}

} // namespace

// In kWide the characters have positions 0 to 3, while their bytes start at 0, 3, 6 and 7.
// Position 1 must give the whole second character, and position 4 is already past the end although
// the text has eight bytes. Out of range, charAt gives undefined and charCodeAt NaN. The negative
// code given to fromCharCode adds nothing to the text.
TEST(StringMethods, PositionsCountCharactersOfUtf8Text)
{
    expectCases({
        {kWide, "charAt", {as_value(1)}, "\xE6\x96\x87"},
        {kWide, "charAt", {as_value(-1)}, "undefined"},
        {kWide, "charAt", {as_value(4)}, "undefined"},
        {kWide, "charCodeAt", {as_value(0)}, "20013"},
        {kWide, "charCodeAt", {as_value(9)}, "NaN"},
        {"", "fromCharCode", {as_value(20013), as_value(65), as_value(-5)}, "\xE4\xB8\xAD" "A"},
        {kWide, "toUpperCase", {}, "\xE4\xB8\xAD\xE6\x96\x87" "AB"},
        {"MiXed", "toLowerCase", {}, "mixed"},
        {"ab", "concat", {as_value(1), as_value(), as_value(true)}, "ab1undefinedtrue"},
        {"abc", "toString", {}, "abc"},
    });
}

// The "a" in kWide starts at byte 6 and is character 2: a search from 6 finds it and reports 2, a
// search from 7 has passed it. A start past the end still finds an empty text, at 6 in "abcabc",
// but not "c". A negative start counts as 0.
TEST(StringMethods, SearchOffsetsAreBytesAndResultsCharacters)
{
    expectCases({
        {kWide, "indexOf", {as_value("a")}, "2"},
        {kWide, "indexOf", {as_value("a"), as_value(6)}, "2"},
        {kWide, "indexOf", {as_value("a"), as_value(7)}, "-1"},
        {"abcabc", "indexOf", {as_value("")}, "0"},
        {"abcabc", "indexOf", {as_value(""), as_value(4)}, "4"},
        {"abcabc", "indexOf", {as_value("c"), as_value(-20)}, "2"},
        {"abcabc", "indexOf", {as_value("c"), as_value(1000)}, "-1"},
        {"abcabc", "indexOf", {as_value(""), as_value(1000)}, "6"},
        {"abcabc", "indexOf", {}, "-1"},
        {"abcabc", "lastIndexOf", {as_value("bc")}, "4"},
        {"abcabc", "lastIndexOf", {as_value("a"), as_value(1)}, "3"},
        {"abcabc", "lastIndexOf", {as_value("x")}, "-1"},
        {"abcabc", "lastIndexOf", {as_value("")}, "6"},
        {"abcabc", "lastIndexOf", {as_value("c"), as_value(1000)}, "-1"},
        {kWide, "lastIndexOf", {as_value("b")}, "3"},
        {"abcabc", "lastIndexOf", {}, "-1"},
    });
}

// A negative start is 0 for substr and substring but counts from the end for slice: -3 on "hello"
// is 2, giving "llo". Substring swaps bounds that are out of order, so 4 and 1 give characters 1
// to 3, where slice gives an empty text. A start past the end is undefined for substr and empty
// for the other two.
TEST(StringMethods, SubstringsClampTheirBounds)
{
    expectCases({
        {"hello", "substr", {as_value(-3), as_value(2)}, "he"},
        {"hello", "substr", {as_value(1)}, "ello"},
        {"hello", "substr", {as_value(9)}, "undefined"},
        {"hello", "substr", {}, "undefined"},
        {kWide, "substr", {as_value(1), as_value(2)}, "\xE6\x96\x87" "a"},
        {"hello", "substring", {as_value(4), as_value(1)}, "ell"},
        {"hello", "substring", {as_value(-2), as_value(2)}, "he"},
        {"hello", "substring", {as_value(9)}, ""},
        {"hello", "slice", {as_value(-3)}, "llo"},
        {"hello", "slice", {as_value(1), as_value(-1)}, "ell"},
        {"hello", "slice", {as_value(3), as_value(1)}, ""},
        {"hello", "slice", {as_value(9)}, ""},
        {kWide, "slice", {as_value(1), as_value(3)}, "\xE6\x96\x87" "a"},
    });
}

// An empty piece at the end is dropped, one between two separators stays. With no separator, or an
// empty one, the text is cut into characters, not bytes, so kWide gives four pieces. An empty
// subject gives no pieces without a limit and one empty piece with a limit of 1.
TEST(StringMethods, SplitRules)
{
    ScriptRig rig;
    const struct {
        const char* subject;
        std::vector<as_value> args;
        const char* expected;
    } cases[] = {
        {"a,b,", {as_value(",")}, "2[a|b]"},
        {"a,,b", {as_value(",")}, "3[a||b]"},
        {"abc", {}, "3[a|b|c]"},
        {"abc", {as_value(""), as_value(2)}, "2[a|b]"},
        {"abc", {as_value(""), as_value(0)}, "0[]"},
        {"abc", {as_value("b"), as_value(1)}, "1[a]"},
        {"", {as_value(",")}, "0[]"},
        {"", {as_value(","), as_value(1)}, "1[]"},
        {kWide, {}, "4[\xE4\xB8\xAD|\xE6\x96\x87|a|b]"},
        {"a::b", {as_value("::")}, "2[a|b]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, joined(callMember(rig.env(), as_value(c.subject), "split", c.args))) << c.subject;
}

// With a radix the fraction is cut off and digits above 9 are capitals: A is 10, so 32 in base 36
// is W. Radixes outside 2 to 36 give an empty text. The magnitude of -2147483648 does not fit a
// signed 32-bit integer, so it tests the sign handling at the limit. NaN is "0" with a radix but
// "NaN" without.
TEST(NumberMethods, RadixAndDefaultText)
{
    ScriptRig rig;
    const struct {
        double value;
        std::vector<as_value> args;
        const char* expected;
    } cases[] = {
        {255, {as_value(16)}, "FF"},
        {35, {as_value(36)}, "Z"},
        {32, {as_value(36)}, "W"},
        {255, {as_value(1)}, ""},
        {255, {as_value(37)}, ""},
        {3.9, {as_value(10)}, "3"},
        {0, {as_value(2)}, "0"},
        {-255, {as_value(16)}, "-FF"},
        {-2147483648.0, {as_value(16)}, "-80000000"},
        {kNaN, {as_value(10)}, "0"},
        {0.1, {}, "0.1"},
        {1.0 / 3.0, {}, "0.33333333333333"},
        {1e20, {}, "1e+20"},
        {kNaN, {}, "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, text(callMember(rig.env(), as_value(c.value), "toString", c.args))) << c.value;
    EXPECT_EQ(5.0, callMember(rig.env(), as_value(5), "valueOf", {}).to_number());
    EXPECT_EQ("false", text(callMember(rig.env(), as_value(false), "toString", {})));
    const as_value truth = callMember(rig.env(), as_value(true), "valueOf", {});
    // The type is checked too, because the number 1 would also convert to true.
    EXPECT_EQ(as_value::BOOLEAN, truth.get_type());
    EXPECT_TRUE(truth.to_bool());
}

TEST(PrimitiveGlobals, ConstructorsGivePrimitivesAndParsesReadWholeTexts)
{
    ScriptRig rig;
    // The functions are members of the global object, so callMember can call them like methods.
    as_value global(rig.p->get_global());
    const struct {
        const char* function;
        std::vector<as_value> args;
        const char* expected;
        const char* type;
    } cases[] = {
        {"String", {as_value(12)}, "12", "string"},
        {"String", {}, "", "string"},
        {"Number", {as_value("42")}, "42", "number"},
        {"Number", {as_value(1), as_value(2)}, "0", "number"},
        {"Boolean", {as_value("x")}, "true", "boolean"},
        {"Boolean", {}, "false", "boolean"},
        {"parseFloat", {as_value("1.5")}, "1.5", "number"},
        {"parseFloat", {as_value("1.5px")}, "NaN", "number"},
        {"parseFloat", {as_value(1.5)}, "NaN", "number"},
        {"parseInt", {as_value("42")}, "42", "number"},
        {"parseInt", {as_value("42"), as_value(16)}, "42", "number"},
        {"parseInt", {as_value("0x1A")}, "NaN", "number"},
        {"parseInt", {}, "NaN", "number"},
        {"isNaN", {}, "true", "boolean"},
        {"isNaN", {as_value("7")}, "false", "boolean"},
        {"isNaN", {as_value("seven")}, "true", "boolean"},
    };
    for (const auto& c : cases) {
        as_value r = callMember(rig.env(), global, c.function, c.args);
        EXPECT_EQ(c.expected, text(r)) << c.function;
        // A string "42" and a number 42 print alike, so the text alone would not show a wrong
        // type.
        EXPECT_STREQ(c.type, r._typeof()) << c.function;
    }
    // A single row passes a radix, 16, and its result is still the decimal 42; that row accounts
    // for the one log line.
    EXPECT_EQ(1, rig.log.count("parseInt: radix is not yet supported"));
}

TEST(PrimitiveGlobals, ScriptReachesMethodsAndLengthOfPrimitives)
{
    ScriptRig rig;
    // trace("abc".length); trace("abc".LENGTH); trace("abc".toUpperCase()); trace((255).toString(16));
    // trace(true.toString()); trace("abc".nothing);
    A s;
    s.push({A::str("abc"), A::str("length")}).op(0x4E).op(0x26);
    s.push({A::str("abc"), A::str("LENGTH")}).op(0x4E).op(0x26);
    // For a method call the arguments are pushed first, then their count, the subject and the
    // method name. The next line pushes 16, 1, 255 and "toString" in that order.
    s.push({A::i32(0), A::str("abc"), A::str("toUpperCase")}).op(0x52).op(0x26);
    s.push({A::i32(16), A::i32(1), A::i32(255), A::str("toString")}).op(0x52).op(0x26);
    s.push({A::i32(0), A::boolean(true), A::str("toString")}).op(0x52).op(0x26);
    s.push({A::str("abc"), A::str("nothing")}).op(0x4E).op(0x26).end();
    rig.run(s);
    EXPECT_EQ((Lines{"3", "3", "ABC", "FF", "true", "undefined"}), rig.traces());
}

}  // namespace test_PrimitiveClassesTest
}  // namespace
