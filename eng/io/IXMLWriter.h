#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/engString.h"

#include <vector>

namespace eng {
namespace io {

// Forward-only writer of wide-character XML. Names and texts are wide; a null
// name or text makes an operation write nothing.
class IXMLWriter : public IReferenceCounted {
public:
    ~IXMLWriter() override {}

    // Byte-order mark, the XML declaration and a line break.
    virtual void writeXMLHeader() = 0;
    // An element with up to five attributes (pairs with a null name or value are left out).
    // An empty element is closed at once; otherwise the next elements are nested in it.
    virtual void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                              const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                              const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                              const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                              const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                              const wchar_t* attr5Value = nullptr) = 0;
    // Attributes paired up to the shorter of the two lists.
    virtual void writeElement(const wchar_t* name, bool empty, const std::vector<core::stringw>& names,
                              const std::vector<core::stringw>& values) = 0;
    virtual void writeComment(const wchar_t* comment) = 0;
    virtual void writeClosingTag(const wchar_t* name) = 0;
    // Escapes &, <, > and the double quote.
    virtual void writeText(const wchar_t* text) = 0;
    // A single carriage return.
    virtual void writeLineBreak() = 0;
};

} // namespace io
} // namespace eng
