#pragma once
#include "eng/io/IWriteFile.h"
#include "eng/io/IXMLWriter.h"

namespace eng {
namespace io {

// Writes every character as one 32-bit little-endian unit (UTF-32LE), tabs for
// indentation and a lone carriage return as the line break. Without a file every
// operation does nothing.
class CXMLWriter : public IXMLWriter {
public:
    explicit CXMLWriter(IWriteFile* file);
    ~CXMLWriter() override;

    void writeXMLHeader() override;
    void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                      const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                      const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                      const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                      const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                      const wchar_t* attr5Value = nullptr) override;
    void writeElement(const wchar_t* name, bool empty, const std::vector<core::stringw>& names,
                      const std::vector<core::stringw>& values) override;
    void writeComment(const wchar_t* comment) override;
    void writeClosingTag(const wchar_t* name) override;
    void writeText(const wchar_t* text) override;
    void writeLineBreak() override;

private:
    void put(const wchar_t* text);
    void put(wchar_t c);
    void indent();
    void writeAttribute(const wchar_t* name, const wchar_t* value);
    void finishElement(bool empty);

    IWriteFile* File;
    s32 Tabs;
    bool TextWrittenLast;
};

} // namespace io
} // namespace eng
