/*
 * Tests the XML writer by writing into a memory file and comparing the result as wide characters.
 * The output is 32-bit little-endian units, which Units() reassembles from the raw bytes. A
 * fixture owns the file and the writer for each test, and the last test feeds the written bytes to
 * the wide reader to show that both sides agree on format and escaping.
 */
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CXMLWriter.h"
#include "eng/io/IReadFile.h"
#include "eng/io/IXMLReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_XMLWriterTest {

using namespace eng::io;

namespace {

// The written bytes as characters, checking that they are whole 32-bit little-endian units.
std::wstring Units(CMemoryWriteFile* f)
{
    const unsigned long n = f->getBufferSize();
    EXPECT_EQ(n % 4, 0u);
    std::wstring out;
    const eng::u8* b = f->getBuffer();
    // Written as i + 3 < n because n - 3 would wrap around for an empty buffer, n being unsigned.
    for (unsigned long i = 0; i + 3 < n; i += 4)
        out.push_back((wchar_t)((uint32_t)b[i] | ((uint32_t)b[i + 1] << 8) | ((uint32_t)b[i + 2] << 16) |
                                ((uint32_t)b[i + 3] << 24)));
    return out;
}

// Members are initialised in declaration order, so file must stay above writer, which takes it in
// its constructor. The destructor drops them in reverse.
struct Fixture {
    CMemoryWriteFile* file = new CMemoryWriteFile();
    CXMLWriter* writer = new CXMLWriter(file);
    ~Fixture()
    {
        writer->drop();
        file->drop();
    }
    std::wstring text() { return Units(file); }
};

} // namespace

// The mark is the single unit 0xFEFF, stored as FF FE 00 00, and a line ends with a carriage
// return alone.
TEST(XMLWriterTest, HeaderIsBomDeclarationAndCarriageReturn)
{
    Fixture f;
    f.writer->writeXMLHeader();
    const eng::u8* b = f.file->getBuffer();
    ASSERT_GE(f.file->getBufferSize(), 4u);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFE);
    EXPECT_EQ(b[2], 0x00);
    EXPECT_EQ(b[3], 0x00);
    EXPECT_EQ(f.text(), std::wstring(1, (wchar_t)0xFEFF) + L"<?xml version=\"1.0\"?>\r");
}

TEST(XMLWriterTest, IndentationFollowsOpenElements)
{
    Fixture f;
    // An empty element does not raise the depth, so root after it starts without a tab.
    f.writer->writeElement(L"a", true);
    f.writer->writeLineBreak();
    f.writer->writeElement(L"root");
    f.writer->writeLineBreak();
    f.writer->writeElement(L"mid", false, L"k", L"v");
    f.writer->writeLineBreak();
    // A null name skips its pair, value included, and later pairs are still written.
    f.writer->writeElement(L"leaf", true, L"x", L"1", nullptr, L"skipped", L"y", L"2");
    f.writer->writeLineBreak();
    f.writer->writeClosingTag(L"mid");
    f.writer->writeLineBreak();
    f.writer->writeClosingTag(L"root");
    EXPECT_EQ(f.text(), L"<a />\r"
                        L"<root>\r"
                        L"\t<mid k=\"v\">\r"
                        L"\t\t<leaf x=\"1\" y=\"2\" />\r"
                        L"\t</mid>\r"
                        L"</root>");
}

// The start tag of t gets its tab even without a line break before it, while the closing tags get
// none here because no line break precedes them.
TEST(XMLWriterTest, ClosingTagAfterTextStaysOnTheLine)
{
    Fixture f;
    f.writer->writeElement(L"r");
    f.writer->writeElement(L"t");
    f.writer->writeText(L"hi");
    f.writer->writeClosingTag(L"t");
    f.writer->writeClosingTag(L"r");
    EXPECT_EQ(f.text(), L"<r>\t<t>hi</t></r>");
}

// The apostrophe passes through unchanged. Attribute values and comments use the same escaping as
// text.
TEST(XMLWriterTest, TextEscapesFourCharacters)
{
    Fixture f;
    f.writer->writeText(L"a&b<c>d\"e'f");
    f.writer->writeElement(L"e", true, L"v", L"<&>");
    f.writer->writeComment(L"x<y");
    EXPECT_EQ(f.text(), L"a&amp;b&lt;c&gt;d&quot;e'f<e v=\"&lt;&amp;&gt;\" /><!--x&lt;y-->");
}

TEST(XMLWriterTest, VectorFormPairsUpToTheShorterList)
{
    Fixture f;
    f.writer->writeElement(L"e", true, {L"a", L"b", L"c"}, {L"1", L"2"});
    EXPECT_EQ(f.text(), L"<e a=\"1\" b=\"2\" />");
}

TEST(XMLWriterTest, NullsWriteNothing)
{
    Fixture f;
    f.writer->writeElement(nullptr);
    f.writer->writeClosingTag(nullptr);
    f.writer->writeText(nullptr);
    f.writer->writeComment(nullptr);
    EXPECT_EQ(f.file->getBufferSize(), 0u);

    // A writer without a file must accept the calls below without crashing.
    CXMLWriter* none = new CXMLWriter(nullptr);
    none->writeXMLHeader();
    none->writeElement(L"x");
    none->writeText(L"y");
    none->writeClosingTag(L"x");
    none->writeLineBreak();
    none->drop();
}

TEST(XMLWriterTest, NonAsciiCharactersAreWholeUnits)
{
    Fixture f;
    f.writer->writeText(L"\u00e9\u4e2d\U0001F600");
    EXPECT_EQ(f.text(), L"\u00e9\u4e2d\U0001F600");
}

TEST(XMLWriterTest, WideReaderReadsTheDocumentBack)
{
    Fixture f;
    f.writer->writeXMLHeader();
    f.writer->writeElement(L"root", false, L"n", L"a\"b&c");
    f.writer->writeLineBreak();
    f.writer->writeElement(L"child", true, L"v", L"\u4e2d");
    f.writer->writeLineBreak();
    f.writer->writeClosingTag(L"root");
    f.writer->writeLineBreak();

    // The buffer still belongs to the fixture's file, hence the false flag where the other callers
    // hand over a block of their own.
    IReadFile* in = createMemoryReadFile(f.file->getBuffer(), (long)f.file->getBufferSize(), "doc.xml", false);
    IXMLReader* reader = createIXMLReader(in);
    in->drop();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getSourceFormat(), ETF_UTF32_LE);
    std::vector<std::wstring> seen;
    while (reader->read()) {
        if (reader->getNodeType() == EXN_ELEMENT) {
            seen.push_back(reader->getNodeName());
            if (reader->getAttributeCount() > 0)
                seen.push_back(reader->getAttributeValue(0));
        } else if (reader->getNodeType() == EXN_ELEMENT_END) {
            // The slash marks an end node, so one list checks nesting order too.
            seen.push_back(std::wstring(L"/") + reader->getNodeName());
        }
    }
    reader->drop();
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"root", L"a\"b&c", L"child", L"\u4e2d", L"/child", L"/root"}));
}

}  // namespace test_XMLWriterTest
}  // namespace
