/*
 * Checks the value types of the HTTP layer without opening a connection: percent-encoding, JSON
 * decoding, the ordered parameter list, and the request and response objects. Each test builds its
 * own objects, so no state passes between tests and their order does not matter. Returned strings
 * mostly go through S() before they are compared. A recurring pattern is to preload an output
 * variable with a marker value, make a read that fails, and check that the marker is still there.
 */
#include "base/http/HttpRequest.h"
#include "base/http/HttpResponse.h"
#include "base/http/HttpUtils.h"
#include "base/http/ParamList.h"

#include "support/HttpText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using testkit::S;

TEST(HttpUtilsTest, EncodeUrlTable)
{
    // Encoding works byte by byte: letters, digits and -._~ pass through, and other bytes become a
    // percent sign with two uppercase hex digits. The two-byte character C3 A9 therefore gives two
    // escapes, %C3%A9. The NUL case needs the explicit length 3, because a plain literal would end
    // at the NUL.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"ABCXYZabcxyz0189-._~", "ABCXYZabcxyz0189-._~"},
        {"x y", "x%20y"},
        {"a+b/c:d&e=f%g", "a%2Bb%2Fc%3Ad%26e%3Df%25g"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xFF\x80\x7F", "%FF%80%7F"},
        {"?#[]@!$'()*,;", "%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B"},
        {"\r\n\t", "%0D%0A%09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(HttpUtils::encodeUrl(HttpStr(c.in))), c.out) << "input: " << c.in;
}

TEST(HttpUtilsTest, EncodeUrlLongTextLeavesInnerBuffer)
{
    // Each blank grows to three bytes, so 100 characters in give 300 out. A result sized from the
    // input length would be cut short here.
    std::string in(100, ' ');
    std::string out = S(HttpUtils::encodeUrl(HttpStr(in)));
    ASSERT_EQ(out.size(), 300u);
    EXPECT_EQ(out.substr(0, 6), "%20%20");
}

TEST(HttpUtilsTest, DecodeString)
{
    // The decoder must accept a // comment; it ends at the newline, and the member after it still
    // has to be read.
    Json::Value v;
    EXPECT_TRUE(HttpUtils::decodeString(HttpStr("{\"result\": 0, // comment\n \"data\": [1, 2]}"), v));
    EXPECT_EQ(v["result"].asInt(), 0);
    EXPECT_EQ(v["data"].size(), 2u);

    // A failed decode leaves the target as it was, here the number 7. Empty text and a null
    // pointer count as failures too, not as an empty value.
    Json::Value keep(7);
    EXPECT_FALSE(HttpUtils::decodeString(HttpStr("{"), keep));
    EXPECT_EQ(keep.asInt(), 7);
    EXPECT_FALSE(HttpUtils::decodeString(std::string(), keep));
    EXPECT_FALSE(HttpUtils::decodeString(static_cast<const char*>(nullptr), keep));
    EXPECT_EQ(keep.asInt(), 7);
}

TEST(HttpUtilsTest, DecodeStringNeverThrowsOnDeepNesting)
{
    Json::Value v(3);
    std::string deep(200000, '[');
    // Starts as true so that the later check for false proves the call returned a result. An
    // exception raised for excessive nesting has to be turned into false inside decodeString.
    bool ok = true;
    EXPECT_NO_THROW(ok = HttpUtils::decodeString(deep, v));
    EXPECT_FALSE(ok);
    EXPECT_EQ(v.asInt(), 3);
}

TEST(ParamListTest, QueryAndPlainText)
{
    ParamList p;
    EXPECT_TRUE(p.empty());
    // An empty list gives empty text, with no stray separator.
    EXPECT_EQ(S(p.toQueryString(true)), "");
    p.set("a", "x y", true);
    p.set("b", "1&2", true);
    EXPECT_FALSE(p.empty());
    // The ampersand inside the value turns into %26 and the digit 2 follows it, hence 1%262; left
    // raw, it would start a new parameter.
    EXPECT_EQ(S(p.toQueryString(true)), "a=x%20y&b=1%262");
    // The flag is not consulted: values are always encoded.
    EXPECT_EQ(S(p.toQueryString(false)), "a=x%20y&b=1%262");
    // toString joins the raw values, and the second separator goes between pairs, not after the
    // last one.
    EXPECT_EQ(S(p.toString("=", "&")), "a=x y&b=1&2");
    EXPECT_EQ(S(p.toString(": ", "\n")), "a: x y\nb: 1&2");
}

TEST(ParamListTest, KeysAreNeverEncoded)
{
    // The blank in the key survives into the query string, so callers must pass keys that are
    // already fit for a URL.
    ParamList p;
    p.set("k y", "v", true);
    EXPECT_EQ(S(p.toQueryString(true)), "k y=v");
}

TEST(ParamListTest, SetKeepsPositionAndCase)
{
    // The last argument chooses case-sensitive matching of the key. Setting "key" again overwrites
    // its value in place, so it stays between action and z instead of moving to the end.
    ParamList p;
    p.set("action", "getproducts", true);
    p.set("key", "1", true);
    p.set("z", "2", true);
    p.set("key", "3", true);
    EXPECT_EQ(S(p.toString("=", "&")), "action=getproducts&key=3&z=2");

    EXPECT_EQ(S(p.get("KEY", false)), "3");
    EXPECT_EQ(S(p.get("KEY", true)), "");
    EXPECT_TRUE(p.exists("KEY", false));
    EXPECT_FALSE(p.exists("KEY", true));
    // A prefix of a stored key is not a match, even when case is ignored.
    EXPECT_FALSE(p.exists("ke", false));

    // Case-insensitive set replaces the pair stored under another case.
    p.set("ACTION", "purchase", false);
    // Just the value is replaced: the pair keeps its first spelling, "action", and its place at
    // the front.
    EXPECT_EQ(S(p.toString("=", "&")), "action=purchase&key=3&z=2");
    // Case-sensitive set appends a second pair.
    p.set("ACTION", "x", true);
    EXPECT_EQ(S(p.toString("=", "&")), "action=purchase&key=3&z=2&ACTION=x");

    // A null value is stored as empty text. Because get() also returns empty text for an absent
    // key, exists() is what tells the two apart.
    p.set("n", static_cast<const char*>(nullptr), true);
    EXPECT_TRUE(p.exists("n", true));
    EXPECT_EQ(S(p.get("n", true)), "");
}

TEST(ParamListTest, TypedValues)
{
    ParamList p;
    p.set("i", -42, true);
    // 4000000000 does not fit a signed 32-bit integer and would come out negative if it were
    // formatted as one.
    p.set("u", 4000000000u, true);
    p.set("s", std::string("two words"), true);
    EXPECT_EQ(S(p.get("i", true)), "-42");
    EXPECT_EQ(S(p.get("u", true)), "4000000000");

    int i = 5;
    EXPECT_TRUE(p.get("i", i, true));
    EXPECT_EQ(i, -42);
    std::string s = "unchanged";
    EXPECT_TRUE(p.get("s", s, true));
    EXPECT_EQ(s, "two words");
    EXPECT_FALSE(p.get("missing", s, true));
    EXPECT_EQ(s, "two words");
    // The returned flag reports that the key is present, not that its text could be converted.
    // Callers must give the variable a sensible default before the call.
    int j = 9;
    EXPECT_TRUE(p.get("s", j, true)); // present but no number: unchanged
    EXPECT_EQ(j, 9);

    // Other string types are stored as their text, not through a stream.
    p.set("k64", kqv::string_t<64>("a b"), true);
    p.set("sv", std::string_view("view"), true);
    // A writable array has a different type from a const char pointer, and it must still be taken
    // as text.
    char buf[] = "buf";
    p.set("buf", buf, true);
    EXPECT_EQ(S(p.get("k64", true)), "a b");
    EXPECT_EQ(S(p.get("sv", true)), "view");
    EXPECT_EQ(S(p.get("buf", true)), "buf");
    kqv::string_t<64> back;
    EXPECT_TRUE(p.get("s", back, true));
    EXPECT_EQ(back.str(), "two words");

    ParamList copy;
    copy = p;
    EXPECT_EQ(S(copy.toString("=", "&")), S(p.toString("=", "&")));
}

TEST(HttpRequestTest, DefaultsAndFields)
{
    HttpRequest r;
    EXPECT_EQ(r.GetUrl(), "");
    EXPECT_EQ(r.GetMethod(), "GET");
    EXPECT_TRUE(r.GetHeaders().empty());
    EXPECT_EQ(r.GetData(), "");
    EXPECT_EQ(r.GetProxy(), "");
    EXPECT_EQ(r.GetProxyUserPwd(), "");
    EXPECT_EQ(r.GetTimeoutMS(), HttpRequest::kDefaultTimeoutMS);

    HttpRequest u("http://127.0.0.1/x");
    EXPECT_EQ(u.GetUrl(), "http://127.0.0.1/x");
    EXPECT_EQ(u.GetMethod(), "GET");
    // Adding a body does not switch the method, so a caller that wants something other than GET
    // has to set it.
    u.SetData("a=1");
    EXPECT_EQ(u.GetMethod(), "GET");

    // Headers are appended and not merged: the two Range entries both stay, in the order they were
    // added. A null value becomes empty text and an integer its decimal digits.
    u.AddHeader("Range", "bytes=0-");
    u.AddHeader("X-Null", static_cast<const char*>(nullptr));
    u.AddHeader("Range", "bytes=5-");
    u.AddHeader("X-Pos", 1234);
    ASSERT_EQ(u.GetHeaders().size(), 4u);
    EXPECT_EQ(S(u.GetHeaders()[0].second), "bytes=0-");
    EXPECT_EQ(S(u.GetHeaders()[1].second), "");
    EXPECT_EQ(S(u.GetHeaders()[2].second), "bytes=5-");
    EXPECT_EQ(S(u.GetHeaders()[3].second), "1234");

    HttpRequest c(u);
    EXPECT_EQ(c.GetUrl(), u.GetUrl());
    EXPECT_EQ(c.GetHeaders().size(), 4u);
    EXPECT_EQ(c.GetData(), "a=1");

    u.SetTimeoutMS(250);
    EXPECT_EQ(u.GetTimeoutMS(), 250u);
    // Zero puts the default time-out back; it does not mean no wait or an endless one.
    u.SetTimeoutMS(0);
    EXPECT_EQ(u.GetTimeoutMS(), HttpRequest::kDefaultTimeoutMS);
}

TEST(HttpResponseTest, IsOKOnlyFor200)
{
    // Other success codes such as 204 and 206 count as not OK, so code that accepts partial
    // content has to look at the status itself.
    struct Case {
        int status;
        bool ok;
    } cases[] = {{0, false}, {200, true}, {204, false}, {206, false}, {301, false}, {404, false}, {500, false}};
    for (const auto& c : cases) {
        HttpResponse r;
        r.SetStatus(c.status);
        EXPECT_EQ(r.IsOK(), c.ok) << c.status;
    }
}

TEST(HttpResponseTest, HeaderLookup)
{
    // Values are stored with the line ending they arrive with. Names are matched without regard to
    // case, and for a repeated name the first entry wins.
    HttpResponse r;
    r.AddHeader("Content-Length", "1234\r\n");
    r.AddHeader("X-Dup", "first\r\n");
    r.AddHeader("x-dup", "second\r\n");
    r.AddHeader("X-Word", "abc\r\n");
    r.AddHeader("X-Null", static_cast<const char*>(nullptr));

    EXPECT_EQ(S(r.GetHeader("content-length")), "1234\r\n");
    EXPECT_EQ(S(r.GetHeader("X-DUP")), "first\r\n");
    EXPECT_EQ(S(r.GetHeader("missing")), "");
    EXPECT_EQ(S(r.GetHeader("X-Null")), "");

    // The form with an output argument separates an absent header from an empty one, which the
    // form returning a string cannot do. On a miss it leaves the output alone.
    HttpStr out("keep");
    EXPECT_FALSE(r.GetHeader("missing", out));
    EXPECT_EQ(S(out), "keep");
    EXPECT_TRUE(r.GetHeader("x-dup", out));
    EXPECT_EQ(S(out), "first\r\n");

    // The number is read although the stored text ends in a carriage return and newline.
    int n = -1;
    EXPECT_TRUE(r.GetHeader("CONTENT-LENGTH", n));
    EXPECT_EQ(n, 1234);
    // As with ParamList, a header that is present but not numeric returns true and leaves the
    // integer at 77.
    int w = 77;
    EXPECT_TRUE(r.GetHeader("x-word", w));
    EXPECT_EQ(w, 77);
    EXPECT_FALSE(r.GetHeader("missing", w));
    EXPECT_EQ(w, 77);

    // Both spellings of X-Dup are kept as separate entries, which makes five.
    ASSERT_EQ(r.GetHeaders().size(), 5u);
    r.ClearHeaders();
    EXPECT_TRUE(r.GetHeaders().empty());
}

TEST(HttpResponseTest, JsonResult)
{
    // The body arrives in two pieces that are not valid JSON on their own, so they must be joined
    // before parsing. Until the status is 200 the result is refused, even though the text is
    // complete.
    Json::Value v(1);
    HttpResponse r;
    r.AppendData("{\"result\":");
    r.AppendData(" 0}");
    EXPECT_FALSE(r.GetJsonResult(v)); // status 0
    r.SetStatus(404);
    EXPECT_FALSE(r.GetJsonResult(v));
    EXPECT_EQ(v.asInt(), 1);
    r.SetStatus(200);
    EXPECT_TRUE(r.GetJsonResult(v));
    EXPECT_EQ(v["result"].asInt(), 0);

    // With status 200 a truncated body still fails, and the caller's value is kept.
    HttpResponse brace;
    brace.SetStatus(200);
    brace.AppendData("{");
    Json::Value keep("x");
    EXPECT_FALSE(brace.GetJsonResult(keep));
    EXPECT_EQ(keep.asString(), "x");

    // A reply of an unexpected JSON type parses; the caller checks the type before use.
    HttpResponse arr;
    arr.SetStatus(200);
    arr.AppendData("[1, \"two\"]");
    Json::Value a;
    ASSERT_TRUE(arr.GetJsonResult(a));
    EXPECT_TRUE(a.isArray());
    EXPECT_FALSE(a.isObject());
}

} // namespace
