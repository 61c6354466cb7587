/*
 * Presents a byte range of another read file as a file of its own. Offsets that callers pass or
 * receive count from the start of the window, while AreaStart, AreaEnd and Pos are offsets in the
 * source; init fixes the range and the other methods convert between the two. Reads are cut at
 * AreaEnd. With a null source there is no File, and reads and seeks answer 0 or false.
 */
#include "eng/io/CLimitReadFile.h"

namespace eng {
namespace io {

CLimitReadFile::CLimitReadFile(IReadFile* source, long areaSize, const char* name)
    : Filename(name ? name : ""), AreaStart(0), AreaEnd(0), File(nullptr), Pos(0)
{
    init(source, areaSize, nullptr, true);
}

CLimitReadFile::CLimitReadFile(IReadFile* source, long areaSize, const char* name, const char* fullPath,
                               bool cloneSource)
    : Filename(name ? name : ""), AreaStart(0), AreaEnd(0), File(nullptr), Pos(0)
{
    init(source, areaSize, fullPath, cloneSource);
}

CLimitReadFile::~CLimitReadFile()
{
    // Both the clone and the grabbed source leave one reference held here, so a single drop serves
    // either case.
    if (File)
        File->drop();
}

void CLimitReadFile::init(IReadFile* source, long areaSize, const char* fullPath, bool cloneSource)
{
    if (!source)
        return;
    // The window begins where the source stands now, so the caller positions the source first. A
    // source at 100 with areaSize 50 gives AreaStart 100 and AreaEnd 150.
    AreaStart = Pos = source->getPos();
    if (areaSize < 0)
        areaSize = 0;
    AreaEnd = AreaStart + areaSize;
    if (fullPath) {
        FullPath = fullPath;
    } else {
        FullPath = source->getFullPath();
        FullPath += '/';
        FullPath += Filename;
    }
    if (cloneSource) {
        File = source->clone(true);
    } else {
        File = source;
        File->grab();
    }
}

s32 CLimitReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!File)
        return 0;
    if (File->getPos() != Pos && !File->seek(Pos, false))
        return 0;
    if (Pos >= AreaEnd)
        return 0;
    long amount = (long)sizeToRead;
    // With Pos 140 and AreaEnd 150, a request for 64 bytes becomes one for 10.
    if (amount > AreaEnd - Pos)
        amount = AreaEnd - Pos;
    const s32 r = File->read(buffer, (u32)amount);
    // Advances by what the source delivered, so a short read leaves Pos at the first byte not yet
    // read.
    if (r > 0)
        Pos += r;
    return r;
}

bool CLimitReadFile::readAsync(void* buffer, u32 sizeToRead, AsyncReadCallback callback, void* userData)
{
    return readAsync(buffer, sizeToRead, getPos(), callback, userData);
}

bool CLimitReadFile::readAsync(void* buffer, u32 sizeToRead, long offset, AsyncReadCallback callback, void* userData)
{
    if (!File || offset < 0)
        return false;
    // Offset 20 in a window that starts at 100 reads from 120 in the source.
    const long at = AreaStart + offset;
    if (at >= AreaEnd)
        return false;
    Pos = at;
    long amount = (long)sizeToRead;
    if (amount > AreaEnd - Pos)
        amount = AreaEnd - Pos;
    const bool started = File->readAsync(buffer, (u32)amount, Pos, callback, userData);
    Pos += amount;
    return started;
}

bool CLimitReadFile::seek(long finalPos, bool relativeMovement)
{
    if (!File)
        return false;
    long target;
    if (relativeMovement) {
        target = Pos + finalPos;
        // A relative move past the end stops at AreaEnd, while an absolute one fails and leaves
        // Pos as it was.
        if (target > AreaEnd)
            target = AreaEnd;
    } else {
        target = AreaStart + finalPos;
        if (target > AreaEnd)
            return false;
    }
    if (target < AreaStart)
        return false;
    Pos = target;
    return File->seek(Pos, false);
}

IReadFile* CLimitReadFile::clone(bool keepPosition) const
{
    CLimitReadFile* c = new CLimitReadFile();
    c->Filename = Filename;
    c->FullPath = FullPath;
    c->AreaStart = AreaStart;
    c->AreaEnd = AreaEnd;
    c->File = File ? File->clone(true) : nullptr;
    if (keepPosition || !c->File) {
        c->Pos = Pos;
    } else {
        // Where the source stands, kept inside the window.
        long p = c->File->getPos();
        // For the window 100 to 150, a source standing at 400 gives Pos 150.
        if (p < AreaStart) p = AreaStart;
        if (p > AreaEnd) p = AreaEnd;
        c->Pos = p;
    }
    return c;
}

IReadFile* createLimitReadFile(const char* fileName, IReadFile* source, long size)
{
    return new CLimitReadFile(source, size, fileName);
}

} // namespace io
} // namespace eng
