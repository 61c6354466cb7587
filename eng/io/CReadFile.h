#pragma once
#include "eng/io/CFileOpener.h"
#include "eng/io/IReadFile.h"

namespace eng {
namespace io {

// A disk file opened for reading. A file reached through the name map has a
// small position-dependent adjustment of its first four bytes, undone by read().
// Asynchronous reads run one at a time, process-wide, in request order, on an
// I/O worker thread that also calls the completion callbacks.
class CReadFile : public IReadFile {
public:
    CReadFile(const char* fileName, bool headerScrambled = false);
    ~CReadFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    bool readAsync(void* buffer, u32 sizeToRead, AsyncReadCallback callback, void* userData) override;
    bool readAsync(void* buffer, u32 sizeToRead, long offset, AsyncReadCallback callback, void* userData) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    IReadFile* clone(bool keepPosition) const override;
    long getSize() const override { return FileSize; }
    long getPos() const override;
    const char* getFileName() const override { return Filename.c_str(); }
    const char* getFullPath() const override;

    bool isOpen() const { return File != nullptr; }
    bool isHeaderScrambled() const { return HeaderScrambled; }

    // Waits (bounded) until no asynchronous read is queued or running; for shutdown and tests.
    static bool waitAsyncIdle(unsigned timeoutMs);

private:
    friend class CReadFileAsyncQueue;

    CFilePtr File;
    long FileSize;
    core::stringc Filename;
    bool HeaderScrambled;
};

} // namespace io
} // namespace eng
