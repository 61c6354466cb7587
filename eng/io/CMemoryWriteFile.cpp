/*
 * Collects written bytes in a vector, overwriting at the position and growing the content when a
 * write or seek passes its end. Both go through growTo, which keeps spare capacity so that a run
 * of small writes seldom reallocates.
 */
#include "eng/io/CMemoryWriteFile.h"

#include <cstring>

namespace eng {
namespace io {

namespace {
// A memory file never grows past what a 32-bit size field can describe.
const unsigned long kMaxSize = 0x7fffffffUL;
} // namespace

CMemoryWriteFile::CMemoryWriteFile(unsigned long capacity) : Pos(0)
{
    if (capacity)
        Data.reserve(capacity);
}

void CMemoryWriteFile::growTo(unsigned long newSize, unsigned long capacity)
{
    if (Data.capacity() < newSize)
        Data.reserve(capacity);
    Data.resize(newSize, 0);
}

s32 CMemoryWriteFile::write(const void* buffer, u32 sizeToWrite)
{
    if (!buffer || sizeToWrite == 0)
        return 0;
    const unsigned long end = (unsigned long)Pos + sizeToWrite;
    // A write that would pass the limit stores nothing, rather than a part.
    if (end > kMaxSize)
        return 0;
    // Writing 4 bytes at position 10 of a 10-byte file makes the size 14 and, if memory is short,
    // reserves 28.
    if (end > Data.size())
        growTo(end, end * 2);
    std::memcpy(Data.data() + Pos, buffer, sizeToWrite);
    Pos = (long)end;
    return (s32)sizeToWrite;
}

bool CMemoryWriteFile::seek(long finalPos, bool relativeMovement)
{
    long target;
    if (relativeMovement) {
        target = Pos + finalPos;
        if (target < 0)
            target = 0;
    } else {
        if (finalPos < 0)
            return false;
        target = finalPos;
    }
    // The limit itself is refused because growing makes the size target + 1.
    if ((unsigned long)target >= kMaxSize)
        return false;
    if ((unsigned long)target > Data.size())
        growTo((unsigned long)target + 1, (unsigned long)target * 2 + 2);
    Pos = target;
    return true;
}

} // namespace io
} // namespace eng
