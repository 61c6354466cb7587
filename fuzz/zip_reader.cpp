// Scans arbitrary bytes as a zip archive and as a PAK archive and opens every entry.
#include "eng/io/CPakReader.h"
#include "eng/io/CZipReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

eng::io::IReadFile* memFile(const uint8_t* data, size_t size)
{
    char* block = new char[size ? size : 1];
    if (size)
        std::memcpy(block, data, size);
    return eng::io::createMemoryReadFile(block, (long)size, "fuzz", true);
}

void drain(eng::io::IReadFile* f)
{
    if (!f)
        return;
    char buf[4096];
    while (f->read(buf, sizeof buf) > 0) {
    }
    f->drop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng::io;
    IReadFile* f = memFile(data, size);
    CZipReader::isValid(f);
    CZipReader* zip = new CZipReader(f, true, true, 3);
    for (eng::u32 i = 0; i < zip->getFileCount(); ++i)
        drain(zip->openFile((eng::s32)i));
    zip->drop();

    f->seek(0);
    CPakReader* pak = new CPakReader(f, true, false);
    for (eng::u32 i = 0; i < pak->getFileCount(); ++i)
        drain(pak->openFile(pak->getFileInfo((eng::s32)i)->pakFileName.c_str()));
    pak->drop();
    f->drop();
    return 0;
}
