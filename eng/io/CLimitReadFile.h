#pragma once
#include "eng/core/engString.h"
#include "eng/io/IReadFile.h"

namespace eng {
namespace io {

// A read-only window (start and length) onto another read file. The source is
// re-seated before every read, so windows may share one source.
class CLimitReadFile : public IReadFile {
public:
    // Reads through its own clone of the source.
    CLimitReadFile(IReadFile* source, long areaSize, const char* name);
    // fullPath null: the source's full path, '/', and the name. Without
    // cloneSource the window takes a reference on the source itself.
    CLimitReadFile(IReadFile* source, long areaSize, const char* name, const char* fullPath, bool cloneSource);
    ~CLimitReadFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    bool readAsync(void* buffer, u32 sizeToRead, AsyncReadCallback callback, void* userData) override;
    bool readAsync(void* buffer, u32 sizeToRead, long offset, AsyncReadCallback callback, void* userData) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    IReadFile* clone(bool keepPosition) const override;
    long getSize() const override { return AreaEnd - AreaStart; }
    long getPos() const override { return Pos - AreaStart; }
    const char* getFileName() const override { return Filename.c_str(); }
    const char* getFullPath() const override { return FullPath.c_str(); }

private:
    CLimitReadFile() : AreaStart(0), AreaEnd(0), File(nullptr), Pos(0) {}
    void init(IReadFile* source, long areaSize, const char* fullPath, bool cloneSource);

    core::stringc Filename;
    core::stringc FullPath;
    long AreaStart;
    long AreaEnd;
    IReadFile* File;
    long Pos;
};

} // namespace io
} // namespace eng
