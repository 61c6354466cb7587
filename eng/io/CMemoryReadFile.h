#pragma once
#include "eng/core/engString.h"
#include "eng/io/IReadFile.h"

#include <boost/shared_ptr.hpp>

namespace eng {
namespace io {

// A read file over a block of memory; with deleteMemoryWhenDropped the block
// (allocated with new[]) is shared by the file and its clones and freed with the last.
class CMemoryReadFile : public IReadFile {
public:
    CMemoryReadFile(const void* memory, long len, const char* fileName, bool deleteMemoryWhenDropped);

    s32 read(void* buffer, u32 sizeToRead) override;
    bool readAsync(void* buffer, u32 sizeToRead, AsyncReadCallback callback, void* userData) override;
    bool readAsync(void* buffer, u32 sizeToRead, long offset, AsyncReadCallback callback, void* userData) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    IReadFile* clone(bool keepPosition) const override;
    long getSize() const override { return Len; }
    long getPos() const override { return Pos; }
    const char* getFileName() const override { return Filename.c_str(); }
    const char* getFullPath() const override { return Filename.c_str(); }
    const char* getBuffer(long* pos) override;
    bool isAllInMemory() const override { return true; }

private:
    const char* Buffer;
    boost::shared_ptr<char> Owner;
    long Len;
    long Pos;
    core::stringc Filename;
};

} // namespace io
} // namespace eng
