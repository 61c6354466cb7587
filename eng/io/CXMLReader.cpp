/*
 * Creates XML readers for wide or UTF-8 text. The overloads taking an engine file wrap it in an
 * adapter and pass that to the callback overloads, which build the reader template; null input
 * gives a null reader.
 */
#include "eng/io/CXMLReaderImpl.h"
#include "eng/io/IReadFile.h"

namespace eng {
namespace io {

// Byte source over an engine read file; holds a reference to the file.
class CEngXMLFileReadCallBack : public IFileReadCallBack {
public:
    explicit CEngXMLFileReadCallBack(IReadFile* file) : File(file) { File->grab(); }
    ~CEngXMLFileReadCallBack() override { File->drop(); }

    int read(void* buffer, int sizeToRead) override
    {
        if (sizeToRead <= 0)
            return 0;
        return File->read(buffer, (u32)sizeToRead);
    }
    long getSize() const override { return File->getSize(); }

private:
    IReadFile* File;
};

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

IXMLReader* createIXMLReader(IReadFile* file)
{
    if (!file)
        return nullptr;
    // The reader's constructor loads the whole text and then deletes the adapter. The adapter's
    // reference to the file is therefore released before this call returns, and the reader does
    // not need the file afterwards.
    return createIXMLReader(new CEngXMLFileReadCallBack(file), true);
}

IXMLReaderUTF8* createIXMLReaderUTF8(IReadFile* file)
{
    if (!file)
        return nullptr;
    return createIXMLReaderUTF8(new CEngXMLFileReadCallBack(file), true);
}

} // namespace io
} // namespace eng
