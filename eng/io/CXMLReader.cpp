#include "eng/io/CXMLReaderImpl.h"

namespace eng {
namespace io {

IXMLReader* createIXMLReader(IFileReadCallBack* callback, bool deleteCallBack)
{
    if (!callback)
        return nullptr;
    return new CXMLReaderImpl<wchar_t, IReferenceCounted>(callback, deleteCallBack);
}

IXMLReaderUTF8* createIXMLReaderUTF8(IFileReadCallBack* callback, bool deleteCallBack)
{
    if (!callback)
        return nullptr;
    return new CXMLReaderImpl<char, IReferenceCounted>(callback, deleteCallBack);
}

} // namespace io
} // namespace eng
