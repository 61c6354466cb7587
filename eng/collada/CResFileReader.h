#pragma once
// The reader a database is loaded through, over an engine file.
#include "eng/io/IReadFile.h"
#include "eng/res/FileReader.h"

namespace eng {
namespace collada {

class CResFileReader : public res::FileReader {
public:
    explicit CResFileReader(io::IReadFile* file) : File(file) {}
    long tell() override { return File->getPos(); }
    long read(void* buffer, long size) override { return size > 0 ? File->read(buffer, u32(size)) : 0; }
    bool seek(long position, bool relative) override { return File->seek(position, relative); }
    long getSize() override { return File->getSize(); }

private:
    io::IReadFile* File;
};

} // namespace collada
} // namespace eng
