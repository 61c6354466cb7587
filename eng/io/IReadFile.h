#pragma once
#include "eng/core/IReferenceCounted.h"

#include <atomic>

namespace eng {
namespace io {

// A reference-counted readable file. Sizes and positions are byte counts from
// the start of the file.
class IReadFile : public IReferenceCounted {
public:
    // Completion of an asynchronous read: (bytes read or -1, error code or 0,
    // the file concerned, the caller's data).
    typedef void (*AsyncReadCallback)(s32 bytesRead, s32 error, IReadFile* file, void* userData);

    IReadFile() : ReadPending(false) {}

    // Bytes read (fewer at the end of the file).
    virtual s32 read(void* buffer, u32 sizeToRead) = 0;
    // At the current position; the position does not move.
    virtual bool readAsync(void* buffer, u32 sizeToRead, AsyncReadCallback callback, void* userData) = 0;
    // At an absolute offset. True when the read was started or queued.
    virtual bool readAsync(void* buffer, u32 sizeToRead, long offset, AsyncReadCallback callback,
                           void* userData) = 0;
    virtual bool seek(long finalPos, bool relativeMovement = false) = 0;
    // A new independent file over the same data, with one reference for the caller.
    virtual IReadFile* clone(bool keepPosition) const = 0;
    virtual long getSize() const = 0;
    virtual long getPos() const = 0;
    virtual const char* getFileName() const = 0;
    virtual const char* getFullPath() const = 0;
    // The whole content when it is in memory (position written to *pos when not null), else null.
    virtual const char* getBuffer(long* /*pos*/) { return nullptr; }
    virtual const char* getExternalBuffer(const char* /*name*/, long* /*pos*/) { return nullptr; }
    virtual bool isAllInMemory() const { return false; }

    // Set while an asynchronous read of this file is queued or running;
    // cleared just before its completion callback runs.
    bool isReadPending() const { return ReadPending.load(); }

protected:
    std::atomic<bool> ReadPending;
};

// A disk file opened "rb", or null when it cannot be opened.
IReadFile* createReadFile(const char* fileName);
// A file over a memory block; with takeOwnership the block (from new[]) is
// freed when the last file sharing it goes.
IReadFile* createMemoryReadFile(const void* memory, long size, const char* fileName, bool takeOwnership);
// A window of `size` bytes of `source` from its current position.
IReadFile* createLimitReadFile(const char* fileName, IReadFile* source, long size);

} // namespace io
} // namespace eng
