/*
 * Turns calls for elements, attributes, text and comments into an XML document, passing each
 * character through put to the file. Tabs holds the nesting depth: an opened element raises it and
 * its closing tag lowers it, so callers must pair the two. TextWrittenLast lets a closing tag
 * follow its text without tabs in between. Apart from the one after the header, line breaks are
 * left to the caller.
 */
#include "eng/io/CXMLWriter.h"

namespace eng {
namespace io {

CXMLWriter::CXMLWriter(IWriteFile* file) : File(file), Tabs(0), TextWrittenLast(false)
{
    if (File)
        File->grab();
}

CXMLWriter::~CXMLWriter()
{
    if (File)
        File->drop();
}

void CXMLWriter::put(wchar_t c)
{
    // Little-endian whatever the host: the document format is fixed.
    const u32 v = static_cast<u32>(c);
    const u8 bytes[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16),
                         static_cast<u8>(v >> 24)};
    File->write(bytes, 4);
}

void CXMLWriter::put(const wchar_t* text)
{
    for (; *text; ++text)
        put(*text);
}

void CXMLWriter::indent()
{
    for (s32 i = 0; i < Tabs; ++i)
        put(L'\t');
}

void CXMLWriter::writeXMLHeader()
{
    if (!File)
        return;
    // Comes out as the bytes FF FE 00 00. A byte order mark only counts at the very start, so this
    // call has to precede all other output.
    put(static_cast<wchar_t>(0xFEFF));
    put(L"<?xml version=\"1.0\"?>");
    writeLineBreak();
    TextWrittenLast = false;
}

void CXMLWriter::writeAttribute(const wchar_t* name, const wchar_t* value)
{
    // Half a pair is dropped whole, which is also how the unused default pairs of writeElement
    // disappear.
    if (!name || !value)
        return;
    put(L' ');
    put(name);
    put(L"=\"");
    writeText(value);
    put(L'"');
}

void CXMLWriter::finishElement(bool empty)
{
    if (empty) {
        put(L" />");
    } else {
        put(L'>');
        // An element written as empty leaves the depth alone, so it must not get a writeClosingTag
        // call.
        ++Tabs;
    }
    // Attribute values went through writeText, which set the flag; left set, it would cost the
    // closing tag its indentation.
    TextWrittenLast = false;
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const wchar_t* attr1Name, const wchar_t* attr1Value,
                              const wchar_t* attr2Name, const wchar_t* attr2Value, const wchar_t* attr3Name,
                              const wchar_t* attr3Value, const wchar_t* attr4Name, const wchar_t* attr4Value,
                              const wchar_t* attr5Name, const wchar_t* attr5Value)
{
    if (!File || !name)
        return;
    indent();
    put(L'<');
    put(name);
    writeAttribute(attr1Name, attr1Value);
    writeAttribute(attr2Name, attr2Value);
    writeAttribute(attr3Name, attr3Value);
    writeAttribute(attr4Name, attr4Value);
    writeAttribute(attr5Name, attr5Value);
    finishElement(empty);
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const std::vector<core::stringw>& names,
                              const std::vector<core::stringw>& values)
{
    if (!File || !name)
        return;
    indent();
    put(L'<');
    put(name);
    // The shorter list decides: three names and two values give two attributes.
    const size_t count = names.size() < values.size() ? names.size() : values.size();
    for (size_t i = 0; i < count; ++i)
        writeAttribute(names[i].c_str(), values[i].c_str());
    finishElement(empty);
}

void CXMLWriter::writeComment(const wchar_t* comment)
{
    if (!File || !comment)
        return;
    put(L"<!--");
    // Escaping turns "-->" inside the text into "--&gt;", so it cannot end the comment early.
    writeText(comment);
    put(L"-->");
}

void CXMLWriter::writeClosingTag(const wchar_t* name)
{
    if (!File || !name)
        return;
    // Lowered before indenting, so that the tag lines up with its opening one: opened at depth 2,
    // Tabs became 3 and now returns to 2.
    --Tabs;
    if (Tabs > 0 && !TextWrittenLast)
        indent();
    put(L"</");
    put(name);
    put(L'>');
    File->flush();
    TextWrittenLast = false;
}

void CXMLWriter::writeText(const wchar_t* text)
{
    if (!File || !text)
        return;
    for (; *text; ++text) {
        switch (*text) {
        case L'&':
            put(L"&amp;");
            break;
        case L'<':
            put(L"&lt;");
            break;
        case L'>':
            put(L"&gt;");
            break;
        case L'"':
            put(L"&quot;");
            break;
        default:
            put(*text);
            break;
        }
    }
    TextWrittenLast = true;
}

void CXMLWriter::writeLineBreak()
{
    if (!File)
        return;
    put(L'\r');
}

} // namespace io
} // namespace eng
