/*
 * Exercises the script value: its conversions to text, number and bool, its equality, and how it
 * holds strings, objects and properties. A string is either owned by the value or shared with an
 * interned string or a counted holder; object and property payloads are reference counted. Much of
 * the behaviour turns on what happens to the old payload and the flags when a value is copied,
 * assigned, set or released. The to_string that takes a buffer converts, while the one without
 * arguments just shows a string already held.
 */
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_global.h"
#include "fplayer/src/fplayer/as_number.h"
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/as_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
namespace test_AsValueTest {

using namespace fplayer;

namespace {

// to_string may return a reference to the local buffer, so the text is copied into a std::string
// before that buffer goes out of scope.
std::string text_of(const as_value& v)
{
    ut_string out;
    return v.to_string(out).c_str();
}

// Object whose destruction is observable.
struct counted_object : as_object {
    int* deaths;
    explicit counted_object(int* d) : deaths(d) {}
    ~counted_object() override { ++*deaths; }
};

} // namespace

TEST(AsValueTest, NumberFormatting)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The rows follow fourteen significant digits in the style of printf's %g: 1/3 is cut after
    // fourteen digits, 1e15 needs an exponent, 0.0001 stays plain and 0.00001 becomes 1e-05.
    // Negative zero keeps its sign.
    const struct {
        double d;
        const char* text;
    } cases[] = {
        {3, "3"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.33333333333333"},
        {12345678901234.0, "12345678901234"},
        {1e15, "1e+15"},
        {0.00001, "1e-05"},
        {0.0001, "0.0001"},
        {-0.0, "-0"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
        {-2.5, "-2.5"},
        {1e100, "1e+100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_of(as_value(c.d)), c.text) << c.d;
}

TEST(AsValueTest, TextOfEveryKind)
{
    as_object* obj = new as_object();
    as_value o(obj);
    // The cast picks the object constructor. A null object pointer is the script's null, which
    // differs from the undefined of a default value.
    as_value null_value((as_object*)nullptr);
    EXPECT_EQ(text_of(as_value()), "undefined");
    EXPECT_EQ(text_of(as_value(true)), "true");
    EXPECT_EQ(text_of(as_value(false)), "false");
    EXPECT_EQ(text_of(null_value), "null");
    EXPECT_EQ(text_of(o), "[object Object]");
    EXPECT_EQ(text_of(as_value("abc")), "abc");
}

TEST(AsValueTest, StringViewNeverConverts)
{
    // Without a buffer there is nowhere to put converted text, so a number or bool gives an empty
    // string instead of "3" or "true".
    EXPECT_STREQ(as_value(3.0).to_string(), "");
    EXPECT_STREQ(as_value(true).to_string(), "");
    EXPECT_STREQ(as_value("x").to_string(), "x");

    as_value s("own");
    ut_string out("untouched");
    const ut_string& r = s.to_string(out);
    // For a string the result is the value's own string and the buffer isn't written. The
    // reference is therefore good just as long as the value keeps that string.
    EXPECT_EQ(&r, s.get_ut_string());
    EXPECT_STREQ(out.c_str(), "untouched");
}

TEST(AsValueTest, StringToNumber)
{
    // The whole text has to be a number: leading blanks are skipped, but "12 " and "12abc" fail on
    // what follows the digits. Empty text gives NaN, not 0.
    const struct {
        const char* text;
        double expected; // NaN means NaN expected
    } cases[] = {
        {"", NAN}, {" 12", 12}, {"12abc", NAN}, {"12 ", NAN}, {"-1.5", -1.5}, {"1e3", 1000}, {"abc", NAN},
    };
    for (const auto& c : cases) {
        double d = as_value(c.text).to_number();
        // NaN is unequal to itself, so those rows need isnan in place of EXPECT_EQ.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(d)) << c.text;
        else
            EXPECT_EQ(d, c.expected) << c.text;
    }
    EXPECT_TRUE(std::isnan(as_value().to_number()));
    EXPECT_TRUE(std::isnan(as_value((as_object*)nullptr).to_number()));
    EXPECT_EQ(as_value(true).to_number(), 1);
    EXPECT_EQ(as_value(false).to_number(), 0);
    // An object's number is the number of its text.
    EXPECT_TRUE(std::isnan(as_value(new as_object()).to_number()));
}

TEST(AsValueTest, ToBoolPerType)
{
    // Zero of either sign is the one number tested here that counts as false; NaN is true. Text is
    // judged by its length and not its content, so "0" and "false" are both true.
    EXPECT_TRUE(as_value(std::nan("")).to_bool());
    EXPECT_FALSE(as_value(0.0).to_bool());
    EXPECT_FALSE(as_value(-0.0).to_bool());
    EXPECT_TRUE(as_value(2.0).to_bool());
    EXPECT_TRUE(as_value("0").to_bool());
    EXPECT_TRUE(as_value("false").to_bool());
    EXPECT_FALSE(as_value("").to_bool());
    EXPECT_FALSE(as_value((as_object*)nullptr).to_bool());
    EXPECT_FALSE(as_value().to_bool());
    EXPECT_TRUE(as_value(new as_object()).to_bool());
}

TEST(AsValueTest, TypeNames)
{
    EXPECT_STREQ(as_value()._typeof(), "undefined");
    EXPECT_STREQ(as_value(true)._typeof(), "boolean");
    EXPECT_STREQ(as_value(1.0)._typeof(), "number");
    EXPECT_STREQ(as_value("s")._typeof(), "string");
    EXPECT_STREQ(as_value((as_object*)nullptr)._typeof(), "null");
    EXPECT_STREQ(as_value(new as_object())._typeof(), "object");
}

TEST(AsValueTest, EqualityTable)
{
    as_object* obj = new as_object();
    // o and o2 hold the same object and compare equal, while other holds a distinct object of the
    // same kind and does not: objects compare by identity.
    as_value o(obj), o2(obj), other(new as_object());
    as_value undef, null_value((as_object*)nullptr);
    // undefined and null equal each other but not 0. A bool compares as its number, so true equals
    // 1 and "1" but not 2, even though 2 converts to true. Text against text is compared with
    // case, unlike member names. Mixed pairs appear in both orders because the left operand's type
    // may choose the comparison.
    const struct {
        as_value a, b;
        bool eq;
    } cases[] = {
        {undef, null_value, true},
        {null_value, undef, true},
        {undef, undef, true},
        {undef, as_value(0.0), false},
        {as_value(true), as_value(2.0), false},
        {as_value(true), as_value(1.0), true},
        {as_value(false), as_value("0"), true},
        {as_value(false), as_value(0.0), true},
        {as_value(true), as_value("1"), true},
        {as_value(true), as_value(true), true},
        {as_value(true), as_value(false), false},
        {as_value("1"), as_value(1.0), true},
        {as_value(1.0), as_value("1"), true},
        {as_value(1.0), as_value(true), true},
        {as_value("abc"), as_value("ABC"), false},
        {as_value("abc"), as_value("abc"), true},
        {as_value(std::nan("")), as_value(std::nan("")), false},
        {o, o2, true},
        {o, other, false},
        {null_value, null_value, true},
        {as_value(true), o, false},
        {o, as_value(true), false},
        {null_value, as_value(0.0), false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].eq) << "case " << i;
        // Checks that != is the exact opposite in each row, including NaN, where it must give
        // true.
        EXPECT_EQ(cases[i].a != cases[i].b, !cases[i].eq) << "case " << i;
    }
}

TEST(AsValueTest, InternedStringsAreSharedNotCopied)
{
    ut_string* interned = get_static_string("memberName");
    ASSERT_TRUE(interned->is_permanent());
    as_value v;
    // An interned string is permanent, so the value can keep the pointer itself; copies of the
    // value then point at the same string.
    v.set_ut_string(*interned);
    EXPECT_EQ(v.get_type(), as_value::SHARED_STRING);
    EXPECT_EQ(v.get_ut_string(), interned);
    as_value copy(v);
    EXPECT_EQ(copy.get_ut_string(), interned);
    // Releasing both values must leave the string alone, since the intern table still hands it out
    // to others.
    v.drop_refs();
    copy.set_undefined();
    EXPECT_STREQ(interned->c_str(), "memberName");

    ut_string plain("plain");
    // An ordinary string may die before the value does, so the value makes a copy of its own, at a
    // different address.
    as_value p(plain);
    EXPECT_EQ(p.get_type(), as_value::OWNED_STRING);
    EXPECT_NE(p.get_ut_string(), &plain);
}

TEST(AsValueTest, SetStringReusesOwnedAllocationAndNullIsEmpty)
{
    as_value v("first");
    const ut_string* before = v.get_ut_string();
    // The owned string is overwritten in place. A pointer taken from get_ut_string() earlier stays
    // valid but now shows the new text.
    v.set_string("second");
    EXPECT_EQ(v.get_ut_string(), before);
    EXPECT_STREQ(v.to_string(), "second");
    // A null pointer gives an empty owned string, not undefined or null.
    v.set_string(nullptr);
    EXPECT_EQ(v.get_type(), as_value::OWNED_STRING);
    EXPECT_STREQ(v.to_string(), "");
}

TEST(AsValueTest, SelfAssignmentIsSafe)
{
    as_value s("text");
    as_value& alias = s;
    // Both sides are one object. Freeing the old payload before reading the source would leave
    // nothing to copy.
    s = alias;
    EXPECT_STREQ(s.to_string(), "text");
    as_value o(new as_object());
    as_value& oalias = o;
    o = oalias;
    EXPECT_STREQ(o._typeof(), "object");
    // Assigning a value its own string object.
    s.set_ut_string(*s.get_ut_string());
    EXPECT_STREQ(s.to_string(), "text");
}

TEST(AsValueTest, ObjectReferencesAreCounted)
{
    int deaths = 0;
    counted_object* obj = new counted_object(&deaths);
    {
        as_value a(obj);
        EXPECT_EQ(obj->get_ref_count(), 1);
        as_value b(a);
        EXPECT_EQ(obj->get_ref_count(), 2);
        // drop_refs gives up the reference but keeps the type, so b is still an OBJECT and now
        // reads as null.
        b.drop_refs();
        EXPECT_EQ(obj->get_ref_count(), 1);
        EXPECT_EQ(b.get_type(), as_value::OBJECT);
        EXPECT_TRUE(b.is_null());
        b.drop_refs(); // twice is harmless
        // Replacing the last reference destroys the object right away. The count must still be 1
        // after the scope ends, when both values are destroyed without a payload.
        a.set_double(1);
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(AsValueTest, SharedStringHolderIsCounted)
{
    struct holder : ref_counted {
        ut_string text{"held"};
    };
    holder* h = new holder();
    // The test's own reference keeps the holder alive after the values are gone.
    h->add_ref();
    {
        as_value v;
        // The text is part of the holder, so the value counts a reference on the holder to keep
        // the text valid. The count goes from 1 to 2 here, to 3 with the copy, and back down as
        // each value lets go.
        v.set_shared_string(&h->text, h);
        EXPECT_EQ(h->get_ref_count(), 2);
        as_value w;
        w = v;
        EXPECT_EQ(h->get_ref_count(), 3);
        EXPECT_STREQ(w.to_string(), "held");
        EXPECT_TRUE(w == v);
        w.drop_refs();
        EXPECT_EQ(h->get_ref_count(), 2);
    }
    EXPECT_EQ(h->get_ref_count(), 1);
    h->drop_ref();
}

TEST(AsValueTest, FlagsFollowAssignmentNotSetters)
{
    as_value member(1.0);
    member.m_flags = as_value::READ_ONLY;
    // A setter changes just the payload, so a member keeps its flags when its value is computed
    // anew.
    member.set_double(2);
    EXPECT_EQ(member.m_flags, as_value::READ_ONLY);

    as_value src(5.0);
    src.m_flags = as_value::DONT_ENUM;
    member = src;
    EXPECT_EQ(member.m_flags, as_value::DONT_ENUM);

    as_value undef;
    undef.m_flags = as_value::DONT_DELETE;
    // Assigning undefined is the exception: the flags are reset to 0 instead of taking the
    // source's DONT_DELETE.
    member = undef;
    EXPECT_EQ(member.m_flags, 0);
    EXPECT_TRUE(member.is_undefined());
}

TEST(AsValueTest, XStringOfObjectHoldsAddress)
{
    as_object* obj = new as_object();
    as_value o(obj);
    std::string x = o.to_xstring();
    // The address differs from run to run, so the test checks the prefix and that digits follow
    // it.
    EXPECT_EQ(x.rfind("0x", 0), 0u);
    EXPECT_GT(x.size(), 3u);
    EXPECT_STREQ(as_value(3.0).to_xstring(), "");
    EXPECT_STREQ(as_value("s").to_xstring(), "s");
}

TEST(AsValueTest, UnboundPropertyCopiesAsProperty)
{
    as_property* prop = new as_property(as_value(), as_value());
    as_value p(prop);
    EXPECT_EQ(prop->get_ref_count(), 1);
    as_value copy(p);
    EXPECT_EQ(copy.get_type(), as_value::PROPERTY);
    EXPECT_EQ(copy.to_property(), prop);
    EXPECT_EQ(prop->get_ref_count(), 2);
    // Copying shares the property and counts it, but binds it to no object; a target appears when
    // a lookup supplies one.
    EXPECT_EQ(copy.get_property_target(), nullptr);
    // Without a getter a read leaves the result untouched.
    as_value result(7.0);
    // The result starts at 7 so that an untouched result can be told from one set to undefined.
    // Callers must give it a sensible value beforehand.
    copy.get_property(as_value(), &result);
    EXPECT_EQ(result.to_number(), 7);
    EXPECT_FALSE(copy.to_bool());
    EXPECT_FALSE(as_value(prop) == as_value(prop)); // a getterless property reads as undefined
}

// A native function held as a value is a function object of its own kind: primitives answer
// instanceof against the constructor of their kind and against Object's, not against another's.
TEST(AsValueTest, NativeFunctionValuesAreConstructorsPrimitivesAreInstancesOf)
{
    as_value number_ctor, string_ctor, object_ctor;
    number_ctor.m_flags = as_value::READ_ONLY;
    number_ctor.set_as_c_function(as_global_number_ctor);
    string_ctor.set_as_c_function(as_global_string_ctor);
    object_ctor.set_as_c_function(as_global_object_ctor);
    EXPECT_EQ(number_ctor.m_flags, as_value::READ_ONLY) << "a setter keeps the flags";
    ASSERT_TRUE(number_ctor.is_function());
    EXPECT_STREQ(number_ctor._typeof(), "function");
    EXPECT_TRUE(as_value(3.0).is_instance_of(number_ctor.to_function()));
    EXPECT_FALSE(as_value(3.0).is_instance_of(string_ctor.to_function()));
    EXPECT_TRUE(as_value("x").is_instance_of(string_ctor.to_function()));
    EXPECT_TRUE(as_value(true).is_instance_of(object_ctor.to_function()));
    // undefined belongs to no constructor, not even Object's, which accepts the bool above.
    EXPECT_FALSE(as_value().is_instance_of(object_ctor.to_function()));
}

TEST(AsValueTest, WideTextBecomesUtf8)
{
    // The three characters take one, two and three bytes in UTF-8, six in total, which covers each
    // encoded length up to three.
    as_value v(L"a\u00e9\u4e2d");
    EXPECT_EQ(v.get_type(), as_value::OWNED_STRING);
    EXPECT_STREQ(v.to_string(), "a\xc3\xa9\xe4\xb8\xad");
    EXPECT_STREQ(as_value((const wchar_t*)nullptr).to_string(), "");
}

TEST(AsValueTest, ReleasedStringPayloadReadsEmptyAndCopiesSafely)
{
    as_value s("gone");
    // The value keeps its string type but has no string behind it. Reading, copying and to_bool()
    // all have to treat that as empty text and not follow the missing pointer.
    s.drop_refs();
    EXPECT_STREQ(s.to_string(), "");
    as_value copy;
    copy = s;
    EXPECT_STREQ(copy.to_string(), "");
    EXPECT_FALSE(s.to_bool());
}

}  // namespace test_AsValueTest
}  // namespace
