#pragma once
#include "eng/io/CFileOpener.h"
#include "eng/io/IWriteFile.h"

namespace eng {
namespace io {

// A disk file opened for writing ("wb", truncating) or appending ("ab").
class CWriteFile : public IWriteFile {
public:
    CWriteFile(const char* fileName, bool append);

    s32 write(const void* buffer, u32 sizeToWrite) override;
    void flush() override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getPos() const override;
    const char* getFileName() const override { return Filename.c_str(); }
    const char* getFullPath() const override { return File ? File->getPath().c_str() : Filename.c_str(); }

    bool isOpen() const { return File != nullptr; }

private:
    core::stringc Filename;
    CFilePtr File;
};

} // namespace io
} // namespace eng
