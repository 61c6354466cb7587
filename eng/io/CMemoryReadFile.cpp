/*
 * Serves reads from a block of memory held by pointer. Reads and seeks share one position, which
 * stays between 0 and Len. The asynchronous calls do the whole read and run the callback before
 * they return, so they share that position too.
 */
#include "eng/io/CMemoryReadFile.h"

#include <boost/checked_delete.hpp>

#include <cstring>

namespace eng {
namespace io {

CMemoryReadFile::CMemoryReadFile(const void* memory, long len, const char* fileName, bool deleteMemoryWhenDropped)
    : Buffer(static_cast<const char*>(memory)), Len(memory && len > 0 ? len : 0), Pos(0),
      Filename(fileName ? fileName : "")
{
    // Without ownership Owner stays empty, and the caller must keep the bytes valid while this
    // file reads them.
    if (deleteMemoryWhenDropped && memory)
        Owner.reset(const_cast<char*>(Buffer), boost::checked_array_deleter<char>());
}

s32 CMemoryReadFile::read(void* buffer, u32 sizeToRead)
{
    long amount = (long)sizeToRead;
    // With 3 bytes left, a request for 10 returns 3.
    if (amount > Len - Pos)
        amount = Len - Pos;
    if (amount <= 0 || !buffer)
        return 0;
    std::memcpy(buffer, Buffer + Pos, (size_t)amount);
    Pos += amount;
    return (s32)amount;
}

bool CMemoryReadFile::readAsync(void* buffer, u32 sizeToRead, AsyncReadCallback callback, void* userData)
{
    return readAsync(buffer, sizeToRead, Pos, callback, userData);
}

bool CMemoryReadFile::readAsync(void* buffer, u32 sizeToRead, long offset, AsyncReadCallback callback,
                                void* userData)
{
    // A failed seek reads nothing rather than reading from the old position.
    const s32 n = seek(offset, false) ? read(buffer, sizeToRead) : 0;
    // The second argument is 1 whenever no bytes were read, be it a failed seek, the end of the
    // data or a request for 0 bytes.
    if (callback)
        callback(n, n == 0 ? 1 : 0, this, userData);
    return true;
}

bool CMemoryReadFile::seek(long finalPos, bool relativeMovement)
{
    const long target = relativeMovement ? Pos + finalPos : finalPos;
    if (target < 0 || target > Len)
        return false;
    Pos = target;
    return true;
}

IReadFile* CMemoryReadFile::clone(bool keepPosition) const
{
    CMemoryReadFile* c = nullptr;
    // A shared Owner keeps the block alive for the clone, and an empty file has no bytes to copy.
    if (Owner || Len == 0) {
        c = new CMemoryReadFile(Buffer, Len, Filename.c_str(), false);
        c->Owner = Owner;
    } else {
        // A clone may outlive the caller's bytes (a background load reads it later): it keeps a copy.
        char* copy = new char[size_t(Len)];
        std::memcpy(copy, Buffer, size_t(Len));
        // Passing true gives the copy to the clone's Owner, so further clones of that clone share
        // it.
        c = new CMemoryReadFile(copy, Len, Filename.c_str(), true);
    }
    if (keepPosition)
        c->Pos = Pos;
    return c;
}

const char* CMemoryReadFile::getBuffer(long* pos)
{
    if (pos)
        *pos = Pos;
    // This is the start of the block, not the current position, which is reported through pos.
    return Buffer;
}

IReadFile* createMemoryReadFile(const void* memory, long size, const char* fileName, bool takeOwnership)
{
    return new CMemoryReadFile(memory, size, fileName, takeOwnership);
}

} // namespace io
} // namespace eng
