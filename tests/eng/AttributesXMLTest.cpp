/*
 * Checks the XML form of attribute lists in both directions. WriteList sends a list through the
 * attribute writer into memory and gives back decoded text for exact comparison and, on request,
 * the raw bytes. ReadInto feeds such bytes, or handwritten markup encoded by Utf32, through the
 * attribute reader into another list. Lists that are read back are written with the header
 * switched on. The later tests cover damaged arrays, early ends, odd names and deep nesting, where
 * reading has to go on or end with the list at its root.
 */
#include "eng/io/CAttributes.h"
#include "eng/io/CAttributesXML.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CXMLWriter.h"
#include "eng/io/IReadFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace {
namespace test_AttributesXMLTest {

using namespace eng;
using namespace eng::io;

namespace {

// Joins four bytes, lowest first, into one character, so 41 4E 00 00 becomes 0x4E41. Bytes after
// the last full group of four are ignored.
std::wstring Units(const CMemoryWriteFile* f)
{
    std::wstring out;
    const u8* b = f->getBuffer();
    for (unsigned long i = 0; i + 3 < f->getBufferSize(); i += 4)
        out.push_back((wchar_t)((uint32_t)b[i] | ((uint32_t)b[i + 1] << 8) | ((uint32_t)b[i + 2] << 16) |
                                ((uint32_t)b[i + 3] << 24)));
    return out;
}

// Writes the list through the attribute writer into memory.
std::wstring WriteList(IAttributes* list, bool header = false, const wchar_t* element = nullptr,
                       std::string* bytes = nullptr)
{
    CMemoryWriteFile* file = new CMemoryWriteFile();
    CXMLWriter* writer = new CXMLWriter(file);
    {
        // The inner block ends the attribute writer's life before the XML writer it works on is
        // dropped.
        CXMLAttributesWriter w(writer, header, element);
        EXPECT_TRUE(w.write(list));
    }
    writer->drop();
    // The raw bytes keep the encoding and any byte-order mark, as the reader needs them. Both
    // copies are taken before the file is dropped, since its buffer goes with it.
    if (bytes)
        bytes->assign((const char*)file->getBuffer(), file->getBufferSize());
    std::wstring text = Units(file);
    file->drop();
    return text;
}

// The caller owns the returned reader and must drop it, as ReadInto does. The file is dropped here
// already and stays alive through the reader.
IXMLReader* ReaderOver(const std::string& bytes)
{
    IReadFile* in = createMemoryReadFile(bytes.data(), (long)bytes.size(), "attr.xml", false);
    IXMLReader* r = createIXMLReader(in);
    in->drop();
    return r;
}

// A UTF-32LE document (with its byte-order mark) for text written by hand.
std::string Utf32(const std::wstring& text)
{
    // The length is given because the literal holds zero bytes; without it the string would end
    // after FF FE and the mark would lose half its size.
    std::string out("\xFF\xFE\x00\x00", 4);
    // Shifting by 0, 8, 16 and 24 bits emits the lowest byte first, so 0x4E41 becomes 41 4E 00 00.
    for (wchar_t c : text)
        for (int k = 0; k < 4; ++k)
            out.push_back((char)(((uint32_t)c >> (8 * k)) & 0xFF));
    return out;
}

// Returns what the attribute reader reports and leaves the outcome in out. With check set, the
// current element must match the given name, or "attributes" when element is null.
bool ReadInto(const std::string& bytes, IAttributes* out, bool check = false, const wchar_t* element = nullptr)
{
    IXMLReader* r = ReaderOver(bytes);
    EXPECT_NE(r, nullptr);
    // The check looks at the element the reader stands on, so the reader has to be moved to the
    // first element beforehand.
    if (check)
        r->readToNextElement();
    CXMLAttributesReader reader(r, check, element);
    // The attribute reader keeps the XML reader alive, so this reference can go before read is
    // called.
    r->drop();
    return reader.read(out);
}

} // namespace

TEST(AttributesXMLTest, SampleDocumentIsExactAndReadsBack)
{
    CAttributes store;
    IAttributes& list = store;
    list.addFloat("x", 1.5f);
    list.push("g");
    list.addBool("b", true);
    list.pop();

    // Pins the layout exactly: each line ends in a carriage return, and each nesting level adds
    // one tab. Without the header the text begins directly with the list element.
    EXPECT_EQ(WriteList(&list), L"<attributes>\r"
                                                        L"\t<float name=\"x\" value=\"1.5\" />\r"
                                                        L"\t<group name=\"g\">\r"
                                                        L"\t\t<bool name=\"b\" value=\"true\" />\r"
                                                        L"\t</group>\r"
                                                        L"</attributes>\r");

    std::string bytes;
    WriteList(&list, true, nullptr, &bytes);
    CAttributes backStore;
    IAttributes& back = backStore;
    back.addInt("stale", 1); // the reader starts from an empty list
    ASSERT_TRUE(ReadInto(bytes, &back));
    EXPECT_EQ(back.getAttributeCount(), 1u);
    EXPECT_EQ(back.getFloat("x"), 1.5f);
    // Lookup covers the current group only, so "b" is not found at the root and appears once
    // setGroup has entered "g".
    EXPECT_FALSE(back.existsAttribute("b"));
    ASSERT_EQ(back.getGroupsCount(), 1u);
    back.setGroup(0);
    EXPECT_EQ(back.getGroupName(), "g");
    EXPECT_TRUE(back.getBool("b"));
    EXPECT_EQ(back.getAttributeType("b"), EAT_BOOL);
}

TEST(AttributesXMLTest, EveryReadableKindRoundTrips)
{
    CAttributes store;
    IAttributes& list = store;
    list.addInt("int", -42);
    list.addFloat("float", 0.25f);
    // Holds the characters that XML markup needs escaped, plus one outside ASCII.
    list.addString("string", L"a<b>&\"c' \u00e9");
    list.addBool("bool", false);
    static const char* const literals[] = {"one", "two", nullptr};
    list.addEnum("enum", "two", literals);
    list.addColor("color", video::SColor(1, 2, 3, 4));
    list.addColorf("colorf", video::SColorf(0.5f, 0.25f, 1.0f, 0.75f));
    list.addVector2d("vector2d", core::vector2d<f32>(1.5f, -2.0f));
    list.addVector3d("vector3d", core::vector3d<f32>(1, 2, 3));
    list.addVector4d("vector4d", core::vector4d<f32>(1, 2, 3, 4));
    list.addVector2di("vector2di", core::vector2d<s32>(-1, 2));
    list.addVector3di("vector3di", core::vector3d<s32>(1, -2, 3));
    list.addVector4di("vector4di", core::vector4d<s32>(1, 2, -3, 4));
    list.addPosition2d("position", core::position2d<s32>(7, -8));
    list.addRect("rect", core::rect<s32>(1, 2, 30, 40));
    core::CMatrix4<f32> m;
    // Multiples of one half up to 7.5 are exact in binary floating point and short in decimal, so
    // the matrix can be compared for equality after the trip through text.
    for (u32 k = 0; k < 16; ++k)
        m[k] = (f32)k * 0.5f;
    list.addMatrix("matrix", m);
    list.addQuaternion("quaternion", core::quaternion(0.1f, 0.2f, 0.3f, 0.9f));
    list.addBox3d("box3d", core::aabbox3d<f32>(-1, -2, -3, 4, 5, 6));
    list.addPlane3d("plane", core::plane3d<f32>(core::vector3d<f32>(0, 1, 0), 2.5f));
    list.addTriangle3d("triangle", core::triangle3d<f32>(core::vector3d<f32>(1, 2, 3), core::vector3d<f32>(4, 5, 6),
                                                         core::vector3d<f32>(7, 8, 9)));
    list.addLine2d("line2d", core::line2d<f32>(1, 2, 3, 4));
    list.addLine3d("line3d", core::line3d<f32>(1, 2, 3, 4, 5, 6));
    list.addArray("stringwarray", core::stringw_array{L"first", L"", L"th\"ird"});
    // Includes a zero byte and bytes above 0x7F, which would show up text handling that stops at
    // zero or mixes up signs.
    unsigned char blob[] = {0x00, 0x7f, 0x80, 0xff};
    list.addBinary("binary", blob, 4);

    std::string bytes;
    WriteList(&list, true, nullptr, &bytes);
    CAttributes back;
    ASSERT_TRUE(ReadInto(bytes, &back));

    ASSERT_EQ(back.getAttributeCount(), list.getAttributeCount());
    // Comparing by index also checks that the order survives. The wide text stands in for a typed
    // comparison of the kinds that have none below.
    for (s32 i = 0; i < (s32)list.getAttributeCount(); ++i) {
        SCOPED_TRACE(list.getAttributeName(i));
        EXPECT_STREQ(back.getAttributeName(i), list.getAttributeName(i));
        EXPECT_EQ(back.getAttributeType(i), list.getAttributeType(i));
        EXPECT_EQ(back.getStringW(i), list.getStringW(i));
    }
    EXPECT_EQ(back.getInt("int"), -42);
    EXPECT_STREQ(back.getEnum("enum"), "two");
    EXPECT_EQ(back.getArray("stringwarray"), (core::stringw_array{L"first", L"", L"th\"ird"}));
    unsigned char blobBack[4] = {};
    back.getBinaryData("binary", blobBack, 4);
    // Building the strings with a length of 4 compares the whole block, although its first byte is
    // zero.
    EXPECT_EQ(std::string((char*)blobBack, 4), std::string((char*)blob, 4));
    EXPECT_EQ(back.getMatrix("matrix"), m);
}

TEST(AttributesXMLTest, UserPointersAreWrittenButNotRestored)
{
    CAttributes store;
    IAttributes& list = store;
    int target = 0;
    list.addUserPointer("p", &target);
    list.addInt("after", 3);
    std::string bytes;
    const std::wstring text = WriteList(&list, true, nullptr, &bytes);
    EXPECT_NE(text.find(L"<userPointer name=\"p\""), std::wstring::npos);
    CAttributes back;
    ASSERT_TRUE(ReadInto(bytes, &back));
    // The pointer element is passed over without adding an entry, and reading carries on with the
    // next one.
    EXPECT_FALSE(back.existsAttribute("p"));
    EXPECT_EQ(back.getInt("after"), 3);
}

TEST(AttributesXMLTest, StringArrayCarriesCountAndIndexedValues)
{
    CAttributes store;
    IAttributes& list = store;
    // The array becomes a single element whose values are numbered from zero up to count - 1.
    list.addArray("names", core::stringw_array{L"x", L"y"});
    EXPECT_EQ(WriteList(&list), L"<attributes>\r"
                                L"\t<stringwarray name=\"names\" count=\"2\" value0=\"x\" value1=\"y\" />\r"
                                L"</attributes>\r");
}

TEST(AttributesXMLTest, IncompleteOrOversizedArraysAreSkipped)
{
    struct Case {
        const wchar_t* element;
        bool kept;
        size_t size;
    } cases[] = {
        {L"<stringwarray name=\"a\" count=\"2\" value0=\"x\" value1=\"y\" />", true, 2},
        {L"<stringwarray name=\"a\" count=\"0\" />", true, 0},
        {L"<stringwarray name=\"a\" count=\"2\" value0=\"x\" value2=\"y\" />", false, 0},
        {L"<stringwarray name=\"a\" count=\"2\" value0=\"x\" />", false, 0},
        {L"<stringwarray name=\"a\" count=\"2147483647\" value0=\"x\" />", false, 0},
        {L"<stringwarray name=\"a\" count=\"-5\" />", true, 0},
    };
    // An array is kept only if each index below count has its value. With count 2, value0 and
    // value2 do not suffice, because value1 is missing; a huge count with one value fails the same
    // way. A count of 0 or -5 asks for no values and gives an empty array.
    for (const Case& c : cases) {
        // Narrows character by character for the trace message, which works because the markup is
        // plain ASCII.
        SCOPED_TRACE(std::string(c.element, c.element + wcslen(c.element)));
        CAttributes back;
        ASSERT_TRUE(ReadInto(Utf32(std::wstring(L"<attributes>") + c.element + L"<int name=\"n\" value=\"1\" />"
                                                                                  L"</attributes>"),
                             &back));
        EXPECT_EQ(back.existsAttribute("a"), c.kept);
        if (c.kept) {
            EXPECT_EQ(back.getArray("a").size(), c.size);
        }
        // The integer after the array has to arrive in each case, so a rejected array must not end
        // the reading.
        EXPECT_EQ(back.getInt("n"), 1);
    }
}

TEST(AttributesXMLTest, ElementNameAndCheckFlag)
{
    CAttributes store;
    IAttributes& list = store;
    list.addInt("n", 5);
    std::string bytes;
    const std::wstring text = WriteList(&list, true, L"props", &bytes);
    // The header starts with the byte-order mark, which decodes to 0xFEFF as the first character.
    EXPECT_EQ(text.substr(0, 1), std::wstring(1, (wchar_t)0xFEFF));
    EXPECT_NE(text.find(L"<props>\r"), std::wstring::npos);
    EXPECT_NE(text.find(L"</props>\r"), std::wstring::npos);

    CAttributes backStore;
    IAttributes& back = backStore;
    EXPECT_TRUE(ReadInto(bytes, &back, true, L"props"));
    EXPECT_EQ(back.getInt("n"), 5);

    back.addInt("kept?", 1);
    // The list holds two entries at this point, so a count of zero shows that it is emptied even
    // when the element check fails.
    EXPECT_FALSE(ReadInto(bytes, &back, true, nullptr)); // standing on <props>, not <attributes>
    EXPECT_EQ(back.getAttributeCount(), 0u);             // cleared all the same
}

TEST(AttributesXMLTest, ReadingStopsAtTheListEndAndToleratesAnEarlyEnd)
{
    CAttributes back;
    // The second integer stands after the closing tag of the list and must not be picked up.
    ASSERT_TRUE(ReadInto(Utf32(L"<attributes><int name=\"a\" value=\"1\" /></attributes>"
                               L"<int name=\"b\" value=\"2\" />"),
                         &back));
    EXPECT_TRUE(back.existsAttribute("a"));
    EXPECT_FALSE(back.existsAttribute("b"));

    CAttributes early;
    // The text ends inside the group, and the unknown element adds nothing. What was read before
    // the end is kept, so the group has one attribute.
    ASSERT_TRUE(ReadInto(Utf32(L"<attributes><group name=\"g\"><int name=\"a\" value=\"1\" /><mystery x=\"1\" />"),
                         &early));
    EXPECT_EQ(early.getGroupName(), ""); // back at the root
    ASSERT_EQ(early.getGroupsCount(), 1u);
    early.setGroup(0);
    EXPECT_EQ(early.getAttributeCount(), 1u);

    CAttributes unclosed;
    // Here the list's closing tag arrives while the group is still open. The group is kept, and
    // the list still ends up at its root.
    ASSERT_TRUE(ReadInto(Utf32(L"<attributes><group name=\"g\"></attributes>"), &unclosed));
    EXPECT_EQ(unclosed.getGroupName(), "");
    EXPECT_EQ(unclosed.getGroupsCount(), 1u);
}

TEST(AttributesXMLTest, NonAsciiNarrowNamesRoundTrip)
{
    CAttributes store;
    IAttributes& list = store;
    // E9 80 is an incomplete UTF-8 sequence, so the name survives only if it is carried byte by
    // byte and not decoded as UTF-8.
    list.addInt("n\xE9\x80", 4);
    list.push("g\xFF");
    list.addInt("x", 5);
    list.pop();
    std::string bytes;
    WriteList(&list, true, nullptr, &bytes);
    CAttributes back;
    ASSERT_TRUE(ReadInto(bytes, &back));
    EXPECT_EQ(back.getInt("n\xE9\x80"), 4);
    ASSERT_EQ(back.getGroupsCount(), 1u);
    back.setGroup(0);
    EXPECT_EQ(back.getGroupName(), "g\xFF");
    EXPECT_EQ(back.getInt("x"), 5);
}

TEST(AttributesXMLTest, NonAsciiNamesAreNarrowedToLowBytes)
{
    CAttributes back;
    ASSERT_TRUE(ReadInto(Utf32(L"<attributes><int name=\"\u4e41x\" value=\"9\" /></attributes>"), &back));
    // Only the low byte of each character is kept: 0x4E41 becomes 0x41, which is 'A', so the name
    // reads "Ax". Different wide names can therefore end up as the same narrow one.
    EXPECT_EQ(back.getInt("\x41x"), 9);
}

TEST(AttributesXMLTest, DeepGroupNestingIsCapped)
{
    // Fifty levels more than the reader accepts, so the cap is really reached.
    const u32 levels = CXMLAttributesReader::MaxGroupDepth + 50;
    std::wstring doc = L"<attributes>";
    for (u32 i = 0; i < levels; ++i)
        doc += L"<group name=\"g\">";
    doc += L"<int name=\"deep\" value=\"1\" />";
    for (u32 i = 0; i < levels; ++i)
        doc += L"</group>";
    doc += L"<int name=\"top\" value=\"2\" /></attributes>";

    CAttributes back;
    ASSERT_TRUE(ReadInto(Utf32(doc), &back));
    // The closing tags of the dropped groups must be matched off as well; otherwise "top" would
    // land in a wrong group. This is checked before the loop below moves the current group.
    EXPECT_EQ(back.getInt("top"), 2); // the list is back at its root after the groups
    u32 depth = 0;
    // Walks down while there is exactly one subgroup and stops in the innermost one kept, so depth
    // counts the groups that were created.
    while (back.getGroupsCount() == 1) {
        back.setGroup(0);
        ++depth;
    }
    EXPECT_EQ(depth, CXMLAttributesReader::MaxGroupDepth);
    // The attribute lay beyond the cap, and it must not be attached to the deepest group that was
    // kept.
    EXPECT_FALSE(back.existsAttribute("deep"));
}

TEST(AttributesXMLTest, DocumentIsWellFormedForXmllint)
{
    // The test depends on two command-line tools and is skipped, not failed, where the shell
    // cannot find one of them.
    if (std::system("command -v xmllint >/dev/null 2>&1 && command -v iconv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint or iconv missing";
    CAttributes store;
    IAttributes& list = store;
    // Markup characters appear in a plain value here and in array values below, so escaping is
    // judged by an independent parser.
    list.addString("text", L"quote\" amp& lt< gt> apos' \u4e2d");
    list.addArray("arr", core::stringw_array{L"<a>", L"&b"});
    list.push("outer");
    list.push("inner");
    list.addColor("c", video::SColor(255, 0, 128, 7));
    list.pop();
    list.pop();
    std::string bytes;
    WriteList(&list, true, nullptr, &bytes);
    testkit::TempDir dir;
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("doc.xml"), bytes));
    // A pipeline returns the status of its last command, so the result is that of xmllint. The
    // bytes are converted to UTF-8 before they reach it.
    const std::string cmd = "iconv -f UTF-32LE -t UTF-8 '" + dir.file("doc.xml") + "' | xmllint --noout - 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace test_AttributesXMLTest
}  // namespace
