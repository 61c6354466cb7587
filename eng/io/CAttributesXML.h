#pragma once
// Attribute lists as XML: one element per attribute, named by its type string,
// with "name" and "value" attributes; groups as nested "group" elements.

#include "eng/io/IAttributes.h"
#include "eng/io/IXMLReader.h"
#include "eng/io/IXMLWriter.h"

namespace eng {
namespace io {

class CXMLAttributesWriter {
public:
    // The element name is not copied and must outlive the writer; null means "attributes".
    CXMLAttributesWriter(IXMLWriter* writer, bool writeHeader, const wchar_t* elementName = nullptr);
    virtual ~CXMLAttributesWriter();

    // Writes the current group of the list with its child groups; true.
    virtual bool write(IAttributes* attributes);

private:
    void writeGroup(IAttributes* attributes);

    IXMLWriter* Writer;
    bool WriteHeader;
    const wchar_t* ElementName;
};

class CXMLAttributesReader {
public:
    // With checkCurrentElement the reader must stand on the list's element when read() is
    // called. The element name is not copied; null means "attributes".
    CXMLAttributesReader(IXMLReader* reader, bool checkCurrentElement, const wchar_t* elementName = nullptr);
    virtual ~CXMLAttributesReader();

    // Clears the list and fills it from the document up to the list's closing element.
    // False only when the current element is checked and is not the list's.
    virtual bool read(IAttributes* attributes);

    // Deepest group nesting accepted from a document.
    static constexpr u32 MaxGroupDepth = 256;
    // Most elements of one string array accepted from a document.
    static constexpr s32 MaxArrayCount = 65536;

private:
    void readAttributeFromXML(IAttributes* attributes, u32& depth);

    IXMLReader* Reader;
    bool CheckCurrentElement;
    const wchar_t* ElementName;
};

} // namespace io
} // namespace eng
