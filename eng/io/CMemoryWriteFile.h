#pragma once
#include "eng/core/SAllocator.h"
#include "eng/io/IWriteFile.h"

#include <vector>

namespace eng {
namespace io {

// A growable write file in memory; its size is the number of bytes held.
class CMemoryWriteFile : public IWriteFile {
public:
    // A non-zero capacity is reserved at once; the size stays 0.
    explicit CMemoryWriteFile(unsigned long capacity = 0);

    s32 write(const void* buffer, u32 sizeToWrite) override;
    void flush() override {}
    // Moves the position (a relative move below 0 stops at 0); a position
    // beyond the end grows the content, zero-filled, to one byte past it.
    // An absolute negative position fails.
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getPos() const override { return Pos; }
    const char* getFileName() const override { return "<memory>"; }
    const char* getFullPath() const override { return "<memory>"; }

    const u8* getBuffer() const { return Data.data(); }
    u8* getBuffer() { return Data.data(); }
    unsigned long getBufferSize() const { return (unsigned long)Data.size(); }

private:
    void growTo(unsigned long newSize, unsigned long capacity);

    long Pos;
    std::vector<u8, core::SAllocator<u8>> Data;
};

} // namespace io
} // namespace eng
