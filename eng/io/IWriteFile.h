#pragma once
#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace io {

// A reference-counted writable file.
class IWriteFile : public IReferenceCounted {
public:
    // Bytes written (fewer on failure).
    virtual s32 write(const void* buffer, u32 sizeToWrite) = 0;
    virtual void flush() = 0;
    virtual bool seek(long finalPos, bool relativeMovement = false) = 0;
    virtual long getPos() const = 0;
    virtual const char* getFileName() const = 0;
    virtual const char* getFullPath() const = 0;
};

// A disk file opened "ab" when appending, else "wb" (truncating); null when it cannot be opened.
IWriteFile* createWriteFile(const char* fileName, bool append);

} // namespace io
} // namespace eng
