#pragma once
// Pull XML reader interface: the whole document is loaded, converted to the
// reader's character type and walked node by node with read().

#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace io {

class IReadFile;

// Text formats of a loaded document.
enum ETEXT_FORMAT {
    ETF_ASCII = 0,
    ETF_UTF8 = 1,
    ETF_UTF16_BE = 2,
    ETF_UTF16_LE = 3,
    ETF_UTF32_BE = 4,
    ETF_UTF32_LE = 5
};

// Node kinds reported by read().
enum EXML_NODE {
    EXN_NONE = 0,
    EXN_ELEMENT = 1,
    EXN_ELEMENT_END = 2,
    EXN_TEXT = 3,
    EXN_COMMENT = 4,
    EXN_CDATA = 5,
    EXN_UNKNOWN = 6
};

// Source of the document bytes.
class IFileReadCallBack {
public:
    virtual ~IFileReadCallBack() {}
    virtual int read(void* buffer, int sizeToRead) = 0;
    virtual long getSize() const = 0;
};

template <class char_type, class super_class>
class IEngXMLReader : public super_class {
public:
    virtual ~IEngXMLReader() {}

    virtual bool read() = 0;
    virtual bool readToNextElement() = 0;
    virtual EXML_NODE getNodeType() const = 0;
    virtual int getAttributeCount() const = 0;
    virtual const char_type* getAttributeName(int idx) const = 0;
    virtual const char_type* getAttributeValue(int idx) const = 0;
    virtual const char_type* getAttributeValue(const char_type* name) const = 0;
    virtual const char_type* getAttributeValueSafe(const char_type* name) const = 0;
    virtual int getAttributeValueAsInt(const char_type* name) const = 0;
    virtual int getAttributeValueAsInt(int idx) const = 0;
    virtual float getAttributeValueAsFloat(const char_type* name) const = 0;
    virtual float getAttributeValueAsFloat(int idx) const = 0;
    virtual const char_type* getNodeName() const = 0;
    virtual const char_type* getNodeData() const = 0;
    virtual bool isEmptyElement() const = 0;
    virtual ETEXT_FORMAT getSourceFormat() const = 0;
    virtual ETEXT_FORMAT getParserFormat() const = 0;
};

// The two readers: 32-bit characters and bytes (UTF-8 passes through).
typedef IEngXMLReader<wchar_t, IReferenceCounted> IXMLReader;
typedef IEngXMLReader<char, IReferenceCounted> IXMLReaderUTF8;

// Readers over an engine read file; null for a null file. The file is read whole
// at once; the caller owns one reference to the reader.
IXMLReader* createIXMLReader(IReadFile* file);
IXMLReaderUTF8* createIXMLReaderUTF8(IReadFile* file);

// Readers over any byte source; deleteCallBack: the reader deletes the source
// once the text is loaded.
IXMLReader* createIXMLReader(IFileReadCallBack* callback, bool deleteCallBack);
IXMLReaderUTF8* createIXMLReaderUTF8(IFileReadCallBack* callback, bool deleteCallBack);

} // namespace io
} // namespace eng
