/*
 * Tests the XML pull reader in its char and wchar_t forms on documents held in memory. Most tests
 * build bytes, wrap them in a callback or a memory file, create a reader and step through it with
 * read(), checking node kind, name and attributes at each stop or gathering the nodes first for
 * comparison. The encoding helpers turn one ASCII document into UTF-16 or UTF-32 so that the
 * expected nodes can stay the same. Readers are reference counted and end with drop(), so strings
 * needed after that are copied beforehand. The xmllint and iconv test compares against outside
 * tools and skips itself when they are missing.
 */
#include "eng/io/IReadFile.h"
#include "eng/io/IXMLReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {
namespace test_XMLReaderTest {

using namespace eng::io;

namespace {

// Byte source over a string; counts how often it was deleted through the reader.
class BytesCallBack : public IFileReadCallBack {
public:
    explicit BytesCallBack(std::string bytes) : m_bytes(std::move(bytes)) {}
    int read(void* buffer, int size) override
    {
        // There is no read position: a call copies from the first byte again, so this source suits
        // a reader that fetches getSize() bytes in one call. A request for 100 bytes from a 5-byte
        // string copies 5 and returns 5.
        int n = (int)std::min<size_t>((size_t)size, m_bytes.size());
        std::memcpy(buffer, m_bytes.data(), (size_t)n);
        return n;
    }
    long getSize() const override { return (long)m_bytes.size(); }

private:
    std::string m_bytes;
};

// Holds copies of what the reader reported for one node, so nodes can still be compared after the
// reader has moved on or been dropped.
struct Node {
    EXML_NODE type;
    std::string name; // name or data, narrowed
    std::vector<std::pair<std::string, std::string>> attrs;
    bool empty;
};

// Keeps the low 8 bits of each character, so results of the char and wchar_t readers compare as
// one string type. ASCII survives unchanged, while U+4E2D would shrink to 0x2D. Documents compared
// through this helper therefore stay ASCII.
template <class C>
std::string narrow(const C* s)
{
    std::string r;
    // A null string becomes an empty one, so a Node cannot tell the two apart.
    if (!s)
        return r;
    for (; *s; ++s)
        r.push_back((char)(unsigned char)((unsigned)*s & 0xFF));
    return r;
}

// Drains the reader into a list, for either character type. The limit turns a reader that never
// reports the end into a failed or finished test instead of a hang.
template <class R>
std::vector<Node> collect(R* r, size_t limit = 10000)
{
    std::vector<Node> out;
    // The size test comes first, so once the limit is reached no further node is consumed.
    while (out.size() < limit && r->read()) {
        Node n{r->getNodeType(), narrow(r->getNodeName()), {}, r->isEmptyElement()};
        for (int i = 0; i < r->getAttributeCount(); ++i)
            n.attrs.emplace_back(narrow(r->getAttributeName(i)), narrow(r->getAttributeValue(i)));
        out.push_back(n);
    }
    return out;
}

// No pointer to the new callback is kept on this side, so a caller has just the reader to drop.
IXMLReaderUTF8* utf8(const std::string& bytes) { return createIXMLReaderUTF8(new BytesCallBack(bytes), true); }
IXMLReader* wide(const std::string& bytes) { return createIXMLReader(new BytesCallBack(bytes), true); }

// Widens each char to two bytes by adding a zero byte: 'A' becomes 41 00 in little-endian order
// and 00 41 in big-endian order. This is correct UTF-16 for ASCII input only, since a multi-byte
// UTF-8 sequence would be widened byte by byte.
std::string toUtf16(const std::string& ascii, bool bigEndian, bool bom)
{
    std::string r;
    if (bom)
        r += bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char c : ascii) {
        if (bigEndian) {
            r.push_back('\0');
            r.push_back(c);
        } else {
            r.push_back(c);
            r.push_back('\0');
        }
    }
    return r;
}

// Same idea with three zero bytes: 'A' becomes 41 00 00 00 or 00 00 00 41.
std::string toUtf32(const std::string& ascii, bool bigEndian, bool bom)
{
    std::string r;
    // The explicit length of 4 is needed because the marks contain zero bytes. Without it the
    // big-endian mark would end at its first byte and give an empty string.
    if (bom)
        r += bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
    for (char c : ascii) {
        if (bigEndian) {
            r.append(3, '\0');
            r.push_back(c);
        } else {
            r.push_back(c);
            r.append(3, '\0');
        }
    }
    return r;
}

// Shared sample with both quote styles, an entity in an attribute, an empty element, a comment and
// a CDATA section. The gaps between tags are at most two characters, a line feed and a space,
// which the reader drops. Widening a gap would add text nodes and break expectDoc().
const char* kDoc =
    "<?xml version=\"1.0\"?>\n"
    "<root a=\"1\" b='x&amp;y'>\n"
    " <child/>\n"
    " <!-- note -->\n"
    " <![CDATA[a<b]]>\n"
    " some text\n"
    "</root>";

// Walks the nodes of kDoc in order. It returns void because the fatal ASSERT macros need that;
// such a failure leaves this function but not the test that called it.
void expectDoc(const std::vector<Node>& n)
{
    // declaration, root, child, child end, comment, cdata, text, root end (two white-space
    // characters between tags make no node)
    ASSERT_GE(n.size(), 8u);
    size_t i = 0;
    // Only the kind of the declaration is checked, as its name is not part of what these tests
    // fix.
    EXPECT_EQ(n[i++].type, EXN_UNKNOWN);
    EXPECT_EQ(n[i].type, EXN_ELEMENT);
    EXPECT_EQ(n[i].name, "root");
    ASSERT_EQ(n[i].attrs.size(), 2u);
    EXPECT_EQ(n[i].attrs[0], (std::pair<std::string, std::string>("a", "1")));
    EXPECT_EQ(n[i].attrs[1], (std::pair<std::string, std::string>("b", "x&y")));
    ++i;
    EXPECT_EQ(n[i].type, EXN_ELEMENT);
    EXPECT_EQ(n[i].name, "child");
    // An empty element is flagged here and still followed by an end node of its own, so code that
    // counts depth can treat both spellings alike.
    EXPECT_TRUE(n[i].empty);
    ++i;
    EXPECT_EQ(n[i].type, EXN_ELEMENT_END);
    EXPECT_EQ(n[i].name, "child");
    ++i;
    EXPECT_EQ(n[i].type, EXN_COMMENT);
    EXPECT_EQ(n[i].name, " note ");
    ++i;
    EXPECT_EQ(n[i].type, EXN_CDATA);
    EXPECT_EQ(n[i].name, "a<b");
    ++i;
    EXPECT_EQ(n[i].type, EXN_TEXT);
    // White space around real text belongs to the node and is not trimmed.
    EXPECT_EQ(n[i].name, "\n some text\n");
    ++i;
    EXPECT_EQ(n[i].type, EXN_ELEMENT_END);
    EXPECT_EQ(n[i].name, "root");
    // The earlier check made indexing up to 7 possible; this one also rejects surplus nodes at the
    // end.
    EXPECT_EQ(n.size(), 8u);
}

} // namespace

TEST(XMLReaderTest, EncodingsReadTheSameDocument)
{
    // The first case carries no mark and is expected to report ETF_ASCII. The other four begin
    // with the mark of their encoding, from which the source format is told.
    struct Case {
        const char* label;
        std::string bytes;
        ETEXT_FORMAT format;
    } cases[] = {
        {"8-bit", kDoc, ETF_ASCII},
        {"utf16le", toUtf16(kDoc, false, true), ETF_UTF16_LE},
        {"utf16be", toUtf16(kDoc, true, true), ETF_UTF16_BE},
        {"utf32le", toUtf32(kDoc, false, true), ETF_UTF32_LE},
        {"utf32be", toUtf32(kDoc, true, true), ETF_UTF32_BE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IXMLReaderUTF8* r8 = utf8(c.bytes);
        ASSERT_NE(r8, nullptr);
        // The parser format describes the characters handed out and stays the same for all five
        // inputs, while the source format follows the input bytes.
        EXPECT_EQ(r8->getParserFormat(), ETF_UTF8);
        expectDoc(collect(r8));
        EXPECT_EQ(r8->getSourceFormat(), c.format);
        r8->drop();

        IXMLReader* rw = wide(c.bytes);
        ASSERT_NE(rw, nullptr);
        // The wide reader hands out wchar_t, so this expectation holds where wchar_t is a 32-bit
        // little-endian unit.
        EXPECT_EQ(rw->getParserFormat(), ETF_UTF32_LE);
        expectDoc(collect(rw));
        EXPECT_EQ(rw->getSourceFormat(), c.format);
        rw->drop();
    }
}

TEST(XMLReaderTest, TextWithoutMarkIsBytes)
{
    // UTF-8 passes through the char reader; the wide reader sign-extends each byte.
    std::string doc = "<a t=\"\xC3\xA9\"/>";
    IXMLReaderUTF8* r8 = utf8(doc);
    ASSERT_TRUE(r8->read());
    EXPECT_STREQ(r8->getAttributeValue(0), "\xC3\xA9");
    r8->drop();

    IXMLReader* rw = wide(doc);
    ASSERT_TRUE(rw->read());
    const wchar_t* v = rw->getAttributeValue(0);
    ASSERT_NE(v, nullptr);
    // The byte 0xC3 is -61 as a signed char, and the cast widens that negative value. The two
    // bytes of one accented letter thus arrive as two wide characters and not as U+00E9.
    EXPECT_EQ(v[0], (wchar_t)(signed char)0xC3);
    EXPECT_EQ(v[1], (wchar_t)(signed char)0xA9);
    rw->drop();

    // a UTF-8 mark is not recognised: its bytes become text before the tag (3 chars)
    IXMLReaderUTF8* bom = utf8("\xEF\xBB\xBF<a/>");
    ASSERT_TRUE(bom->read());
    EXPECT_EQ(bom->getNodeType(), EXN_TEXT);
    // The unrecognised mark leaves the source format at ETF_ASCII, as for a plain byte document.
    EXPECT_EQ(bom->getSourceFormat(), ETF_ASCII);
    ASSERT_TRUE(bom->read());
    EXPECT_EQ(bom->getNodeType(), EXN_ELEMENT);
    bom->drop();
}

TEST(XMLReaderTest, WideCharactersKeptByWideReader)
{
    // U+263A in UTF-16: the wide reader keeps it, the char reader keeps the low byte
    std::string doc = std::string("\xFF\xFE", 2) + toUtf16("<a>x", false, false) + std::string("\x3A\x26", 2) +
                      toUtf16("yz</a>", false, false);
    // The first read() stops at the start tag, the second at the text.
    IXMLReader* rw = wide(doc);
    ASSERT_TRUE(rw->read());
    ASSERT_TRUE(rw->read());
    EXPECT_EQ(rw->getNodeType(), EXN_TEXT);
    EXPECT_EQ(std::wstring(rw->getNodeData()), std::wstring(L"x\x263Ayz"));
    rw->drop();

    IXMLReaderUTF8* r8 = utf8(doc);
    ASSERT_TRUE(r8->read());
    ASSERT_TRUE(r8->read());
    // The low byte of U+263A is 0x3A, the colon, hence x:yz.
    EXPECT_STREQ(r8->getNodeData(), "x:yz");
    r8->drop();
}

// Pins the node sequence for small documents. White space alone is dropped at two characters and
// reported at three, while two visible characters do make a text node. Known entities are decoded;
// an unknown one such as &foo; and a lone ampersand stay as written.
TEST(XMLReaderTest, NodeKindsAndWhiteSpaceRule)
{
    struct Case {
        const char* doc;
        std::vector<std::pair<EXML_NODE, std::string>> nodes;
    } cases[] = {
        {"<a/>", {{EXN_ELEMENT, "a"}, {EXN_ELEMENT_END, "a"}}},
        {"<a />", {{EXN_ELEMENT, "a"}, {EXN_ELEMENT_END, "a"}}},
        {"<a></a>", {{EXN_ELEMENT, "a"}, {EXN_ELEMENT_END, "a"}}},
        {"<a>\n </a>", {{EXN_ELEMENT, "a"}, {EXN_ELEMENT_END, "a"}}},
        {"<a>\n  </a>", {{EXN_ELEMENT, "a"}, {EXN_TEXT, "\n  "}, {EXN_ELEMENT_END, "a"}}},
        {"<a>xy</a>", {{EXN_ELEMENT, "a"}, {EXN_TEXT, "xy"}, {EXN_ELEMENT_END, "a"}}},
        {"<a><!--x--></a>", {{EXN_ELEMENT, "a"}, {EXN_COMMENT, "x"}, {EXN_ELEMENT_END, "a"}}},
        {"<!-- a <x> b --><r/>", {{EXN_COMMENT, " a <x> b "}, {EXN_ELEMENT, "r"}, {EXN_ELEMENT_END, "r"}}},
        {"<![CDATA[a<b&amp;]]><r/>", {{EXN_CDATA, "a<b&amp;"}, {EXN_ELEMENT, "r"}, {EXN_ELEMENT_END, "r"}}},
        {"<?xml version='1.0'?><r/>", {{EXN_UNKNOWN, ""}, {EXN_ELEMENT, "r"}, {EXN_ELEMENT_END, "r"}}},
        {"<a>&lt;x&gt; a&amp;b &#65; &foo;</a>",
         {{EXN_ELEMENT, "a"}, {EXN_TEXT, "<x> a&b A &foo;"}, {EXN_ELEMENT_END, "a"}}},
        {"<a>&quot;&apos;&</a>", {{EXN_ELEMENT, "a"}, {EXN_TEXT, "\"'&"}, {EXN_ELEMENT_END, "a"}}},
        // text after the last tag is not reported
        {"<a/>tail", {{EXN_ELEMENT, "a"}, {EXN_ELEMENT_END, "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        IXMLReaderUTF8* r = utf8(c.doc);
        std::vector<Node> n = collect(r);
        // Must be fatal, because the loop below indexes c.nodes by the positions of n.
        ASSERT_EQ(n.size(), c.nodes.size());
        for (size_t i = 0; i < n.size(); ++i) {
            EXPECT_EQ(n[i].type, c.nodes[i].first) << i;
            // The name of an EXN_UNKNOWN node is left unchecked, so the empty string in the table
            // is just a filler.
            if (c.nodes[i].first != EXN_UNKNOWN) {
                EXPECT_EQ(n[i].name, c.nodes[i].second) << i;
            }
        }
        r->drop();
    }
}

// Access by index and access by name do not share one number parser, which the value pairs below
// bring out. Out-of-range indexes and unknown names give null or zero.
TEST(XMLReaderTest, Attributes)
{
    IXMLReaderUTF8* r = utf8("<e b='1.5e3' c=\"-0.25\" d=\"16777217\" f=\"1e3\" g='a&lt;b'>");
    ASSERT_TRUE(r->readToNextElement());
    ASSERT_EQ(r->getAttributeCount(), 5);
    EXPECT_STREQ(r->getAttributeName(0), "b");
    EXPECT_STREQ(r->getAttributeName(1), "c");
    EXPECT_EQ(r->getAttributeName(5), nullptr);
    EXPECT_EQ(r->getAttributeName(-1), nullptr);
    EXPECT_EQ(r->getAttributeValue(5), nullptr);
    EXPECT_EQ(r->getAttributeValue("B"), nullptr);
    // The Safe form differs from the line before only in giving an empty string where the other
    // gives null.
    EXPECT_STREQ(r->getAttributeValueSafe("B"), "");
    EXPECT_STREQ(r->getAttributeValue("g"), "a<b");

    // By index, an exponent is honoured when the number has a decimal point, so 1.5e3 is 1500. The
    // same call reads 1e3 as 1, while the lookup by name gives 1000.
    EXPECT_FLOAT_EQ(r->getAttributeValueAsFloat(0), 1500.f);
    EXPECT_FLOAT_EQ(r->getAttributeValueAsFloat(1), -0.25f);
    EXPECT_FLOAT_EQ(r->getAttributeValueAsFloat(3), 1.f);   // fast reader: no exponent without '.'
    EXPECT_FLOAT_EQ(r->getAttributeValueAsFloat("f"), 1000.f); // atof
    EXPECT_EQ(r->getAttributeValueAsFloat(9), 0.f);
    EXPECT_EQ(r->getAttributeValueAsFloat("zz"), 0.f);
    // Integers pass through a float: 16777217 is 2^24 + 1, which a float cannot hold, so it comes
    // back as 16777216. Larger integers in attributes lose precision in the same way.
    EXPECT_EQ(r->getAttributeValueAsInt("d"), 16777216);
    EXPECT_EQ(r->getAttributeValueAsInt(2), 16777216);
    EXPECT_EQ(r->getAttributeValueAsInt("zz"), 0);
    r->drop();

    IXMLReader* w = wide("<e Name='v'/>");
    ASSERT_TRUE(w->read());
    EXPECT_STREQ(w->getAttributeValue(L"Name"), L"v");
    // Names are matched by exact case in the wide reader too.
    EXPECT_EQ(w->getAttributeValue(L"name"), nullptr);
    w->drop();
}

TEST(XMLReaderTest, EmptyAndFailedSources)
{
    EXPECT_EQ(createIXMLReaderUTF8((IFileReadCallBack*)nullptr, true), nullptr);

    // Claims a size but delivers no bytes.
    class Failing : public IFileReadCallBack {
    public:
        explicit Failing(long size) : m_size(size) {}
        int read(void*, int) override { return 0; }
        long getSize() const override { return m_size; }
        long m_size;
    };
    // Covers a negative size, an empty source and a promise of 10 bytes that never arrive. In all
    // three a reader object is still created, so callers learn of the failure from read() and not
    // from a null pointer.
    for (long size : {-1L, 0L, 10L}) {
        IXMLReaderUTF8* r = createIXMLReaderUTF8(new Failing(size), true);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->read());
        EXPECT_EQ(r->getNodeType(), EXN_NONE);
        r->drop();
    }
}

// Every prefix of a document, and a few broken constructs, must parse within bounds
// (run under ASan) and terminate.
TEST(XMLReaderTest, TruncatedInputStaysInBounds)
{
    const std::string full = std::string(kDoc) + "<x a='1' b=\"2\"/><![CDATA[zz]]><!-- c -->";
    std::vector<std::string> docs;
    // The bound is inclusive, so both the empty document and the complete one are tried.
    for (size_t n = 0; n <= full.size(); ++n)
        docs.push_back(full.substr(0, n));
    for (const char* s : {"<!>", "<!", "<!-", "<!-->", "<![", "<![CDATA[", "<?", "</", "<", "<a b", "<a b=", "<a b='",
                          "<a b='x", "<a/", "a<", "&", "&a", "<a>&am", "<a b='&'>", "<a\0b>"})
        docs.push_back(s);

    for (const std::string& d : docs) {
        SCOPED_TRACE(d);
        // 0 keeps the bytes as they are, 1 makes UTF-16 big-endian and 2 makes UTF-32
        // little-endian, both with a mark. Cutting one more byte below then leaves an incomplete
        // last unit in the wide encodings.
        for (int enc = 0; enc < 3; ++enc) {
            std::string bytes = enc == 0 ? d : enc == 1 ? toUtf16(d, true, true) : toUtf32(d, false, true);
            IXMLReaderUTF8* r = utf8(bytes);
            // The nodes are thrown away; what counts is that the call returns without touching
            // memory outside the buffer.
            collect(r, 1000);
            r->drop();
            IXMLReader* w = wide(bytes);
            collect(w, 1000);
            w->drop();
            // odd byte counts after the mark
            IXMLReader* w2 = wide(bytes.substr(0, bytes.size() > 0 ? bytes.size() - 1 : 0));
            collect(w2, 1000);
            w2->drop();
        }
    }

    IXMLReaderUTF8* r = utf8("<!>");
    ASSERT_TRUE(r->read());
    EXPECT_EQ(r->getNodeType(), EXN_COMMENT);
    EXPECT_STREQ(r->getNodeData(), "");
    EXPECT_FALSE(r->read());
    r->drop();

    // an attribute cut short: element with the attributes read so far, then the end
    r = utf8("<a b='1' c='2");
    ASSERT_TRUE(r->read());
    EXPECT_EQ(r->getNodeType(), EXN_ELEMENT);
    // The value of c has no closing quote, so only b is counted.
    EXPECT_EQ(r->getAttributeCount(), 1);
    EXPECT_FALSE(r->read());
    r->drop();

    r = utf8("<![CDATA[abc");
    ASSERT_TRUE(r->read());
    EXPECT_EQ(r->getNodeType(), EXN_CDATA);
    // An unclosed CDATA section is reported with empty data, unlike an unclosed comment, which
    // keeps its text.
    EXPECT_STREQ(r->getNodeData(), "");
    EXPECT_FALSE(r->read());
    r->drop();
}

namespace {

// The shell's command -v exits with 0 when the name can be run. The name goes into the command
// line unquoted, so pass a plain tool name.
bool haveTool(const char* name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Checks that reading a well-formed file never reports a node kind out of order:
// every element end matches the open element.
bool balanced(IXMLReaderUTF8* r)
{
    // Names of the elements still open, innermost last. For a start, b start, a end, the top is b
    // when the end of a arrives, and the result is false.
    std::vector<std::string> stack;
    while (r->read()) {
        if (r->getNodeType() == EXN_ELEMENT) {
            stack.push_back(r->getNodeName());
        } else if (r->getNodeType() == EXN_ELEMENT_END) {
            // The empty test must come first, since back() on an empty vector is undefined.
            if (stack.empty() || stack.back() != r->getNodeName())
                return false;
            stack.pop_back();
        }
    }
    // Elements left open at the end of input also count as unbalanced.
    return stack.empty();
}

} // namespace

// Documents that xmllint accepts (made in UTF-8, and converted with iconv to
// UTF-16 and UTF-32 with a mark) read back with balanced elements and the same
// attribute values in each encoding.
TEST(XMLReaderTest, AgreesWithXmllintAndIconv)
{
    if (!haveTool("xmllint") || !haveTool("iconv"))
        GTEST_SKIP() << "xmllint or iconv missing";
    testkit::TempDir dir;
    const std::string docs[] = {
        kDoc,
        "<a><b x=\"1\" y='&lt;2&gt;'/><c>t&amp;t</c><!-- z --><![CDATA[<raw>]]></a>",
        "<attributes><int name=\"n\" value=\"-12\"/><string name=\"s\" value=\"a &quot;q&quot;\"/></attributes>",
    };
    int idx = 0;
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        // The running index gives each document its own file names, so converted copies do not
        // overwrite one another.
        std::string base = dir.file("d" + std::to_string(idx++));
        ASSERT_TRUE(authoring::WriteFileBytes(base + ".xml", doc));
        ASSERT_EQ(std::system(("xmllint --noout " + base + ".xml 2>/dev/null").c_str()), 0);

        // The char reader's nodes serve as the reference for all four converted forms.
        IXMLReaderUTF8* ref = utf8(doc);
        std::vector<Node> expected = collect(ref);
        ref->drop();
        IXMLReaderUTF8* bal = utf8(doc);
        EXPECT_TRUE(balanced(bal));
        bal->drop();

        for (const char* enc : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"}) {
            SCOPED_TRACE(enc);
            std::string out = base + "." + enc;
            std::string cmd = std::string("iconv -f UTF-8 -t ") + enc + " " + base + ".xml > " + out;
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            bool is32 = std::strstr(enc, "32") != nullptr;
            bool be = std::strstr(enc, "BE") != nullptr;
            // iconv writes no mark when the byte order is named in the encoding, so it is added
            // here. Without it the reader would take the input for single bytes.
            std::string mark = is32 ? (be ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4))
                                    : (be ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2));
            std::string bytes = mark + authoring::ReadFileBytes(out);
            // Also checks toUtf16() and toUtf32() against iconv, which backs their use in the
            // other tests.
            EXPECT_EQ(bytes, is32 ? toUtf32(doc, be, true) : toUtf16(doc, be, true));
            IXMLReader* w = wide(bytes);
            std::vector<Node> got = collect(w);
            w->drop();
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].type, expected[i].type);
                EXPECT_EQ(got[i].name, expected[i].name);
                EXPECT_EQ(got[i].attrs, expected[i].attrs);
            }
        }
    }

    // what xmllint refuses, the reader still ends cleanly
    for (const std::string& bad : {std::string("<a b='1"), std::string("<!>"), std::string("<a><b></a>")}) {
        std::string f = dir.file("bad.xml");
        ASSERT_TRUE(authoring::WriteFileBytes(f, bad));
        // Confirms that the sample really is malformed; the reader itself is merely required to
        // finish within 100 nodes.
        EXPECT_NE(std::system(("xmllint --noout " + f + " 2>/dev/null").c_str()), 0);
        IXMLReaderUTF8* r = utf8(bad);
        collect(r, 100);
        r->drop();
    }
}

TEST(XMLReaderTest, ReadsFromEngineFiles)
{
    // The cast picks the overload for files, since a bare nullptr would fit the callback overload
    // as well.
    EXPECT_EQ(createIXMLReader((IReadFile*)nullptr), nullptr);
    EXPECT_EQ(createIXMLReaderUTF8((IReadFile*)nullptr), nullptr);

    std::string doc = toUtf16("<a x='1'>t&amp;t</a>", false, true);
    // The test does not delete this block; it goes to the memory file together with the true flag.
    char* block = new char[doc.size()];
    std::memcpy(block, doc.data(), doc.size());
    IReadFile* file = createMemoryReadFile(block, (long)doc.size(), "doc.xml", true);
    IXMLReader* r = createIXMLReader(file);
    // the reader loads everything at once and lets the file go
    EXPECT_EQ(file->getReferenceCount(), 1);
    file->drop();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getSourceFormat(), ETF_UTF16_LE);
    ASSERT_TRUE(r->read());
    EXPECT_EQ(r->getAttributeValueAsInt(L"x"), 1);
    ASSERT_TRUE(r->read());
    EXPECT_STREQ(r->getNodeData(), L"t&t");
    r->drop();

    block = new char[4];
    std::memcpy(block, "<b/>", 4);
    file = createMemoryReadFile(block, 4, "b.xml", true);
    IXMLReaderUTF8* r8 = createIXMLReaderUTF8(file);
    // Dropped before the first read(), which works because the content was taken in when the
    // reader was created.
    file->drop();
    ASSERT_TRUE(r8->read());
    EXPECT_STREQ(r8->getNodeName(), "b");
    EXPECT_TRUE(r8->isEmptyElement());
    r8->drop();
}

// Angle brackets inside a comment or instruction must not end it early, or the tags after it would
// be misread. When the close is missing, the node runs to the end of the input and no further node
// follows.
TEST(XMLReaderTest, CommentsAndInstructionsEndAtTheirOwnClose)
{
    struct Case {
        const char* doc;
        std::vector<std::pair<EXML_NODE, std::string>> nodes;
    } cases[] = {
        {"<a><!-- x < y --><b/></a>",
         {{EXN_ELEMENT, "a"}, {EXN_COMMENT, " x < y "}, {EXN_ELEMENT, "b"}, {EXN_ELEMENT_END, "b"}, {EXN_ELEMENT_END, "a"}}},
        {"<a><!-- x > y --><b/></a>",
         {{EXN_ELEMENT, "a"}, {EXN_COMMENT, " x > y "}, {EXN_ELEMENT, "b"}, {EXN_ELEMENT_END, "b"}, {EXN_ELEMENT_END, "a"}}},
        {"<a><!--<b>--><c/></a>",
         {{EXN_ELEMENT, "a"}, {EXN_COMMENT, "<b>"}, {EXN_ELEMENT, "c"}, {EXN_ELEMENT_END, "c"}, {EXN_ELEMENT_END, "a"}}},
        {"<?pi a > b < c?><a/>", {{EXN_UNKNOWN, ""}, {EXN_ELEMENT, "a"}, {EXN_ELEMENT_END, "a"}}},
        {"<a><!-- never closed < ", {{EXN_ELEMENT, "a"}, {EXN_COMMENT, " never closed < "}}},
        {"<?never closed > <a/>", {{EXN_UNKNOWN, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        IXMLReaderUTF8* r = utf8(c.doc);
        std::vector<Node> got = collect(r);
        r->drop();
        std::vector<std::pair<EXML_NODE, std::string>> kinds;
        for (const Node& n : got)
            kinds.emplace_back(n.type, n.type == EXN_UNKNOWN ? "" : n.name);
        EXPECT_EQ(kinds, c.nodes);
    }
}

TEST(XMLReaderTest, NumericCharacterReferencesDecode)
{
    // Decoded forms are decimal and hexadecimal with either case of x; 233 is 0xE9 and becomes the
    // UTF-8 bytes C3 A9. References without digits, without a semicolon, with a wrong digit, or
    // naming zero, a surrogate or a value above 0x10FFFF stay as written. The replaced ampersand
    // of &amp;#65; is not scanned again. The expected literal is split before the b because a hex
    // escape would swallow it.
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"&#65;", "A"},
        {"&#x41;&#X42;", "AB"},
        {"a&#233;b", "a\xC3\xA9" "b"},
        {"&#x20AC;", "\xE2\x82\xAC"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&amp;#65;", "&#65;"},
        {"&#;", "&#;"},
        {"&#x;", "&#x;"},
        {"&#65", "&#65"},
        {"&#6a;", "&#6a;"},
        {"&#0;", "&#0;"},
        {"&#xD800;", "&#xD800;"},
        {"&#x110000;", "&#x110000;"},
        {"&#99999999999;", "&#99999999999;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Puts the same reference in an attribute and in text, as both must decode alike.
        std::string doc = std::string("<a v=\"") + c.in + "\">" + c.in + "</a>";
        IXMLReaderUTF8* r = utf8(doc);
        ASSERT_TRUE(r->read());
        EXPECT_EQ(std::string(r->getAttributeValue(0)), c.out);
        ASSERT_TRUE(r->read());
        // For a text node getNodeName() returns the text itself.
        EXPECT_EQ(std::string(r->getNodeName()), c.out);
        r->drop();
    }
    // The wide reader holds one character per code point.
    IXMLReader* w = wide("<a>&#x1F600;&#65;</a>");
    ASSERT_TRUE(w->read() && w->read());
    const auto* t = w->getNodeName();
    EXPECT_EQ((uint32_t)t[0], 0x1F600u);
    EXPECT_EQ((uint32_t)t[1], 65u);
    w->drop();
}

}  // namespace test_XMLReaderTest
}  // namespace
