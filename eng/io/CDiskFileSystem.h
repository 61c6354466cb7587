#pragma once
#include "eng/core/engString.h"
#include "eng/io/IFileSystem.h"

namespace eng {
namespace io {

// Plain disk files below a working directory: the device's file system until the one
// with archives takes its place.
class CDiskFileSystem : public IFileSystem {
public:
    IReadFile* createAndOpenFile(const char* fileName) override;
    bool existFile(const char* fileName) override;
    bool changeWorkingDirectoryTo(const char* directory) override;
    const char* getWorkingDirectory() override { return WorkingDirectory.c_str(); }

private:
    // The name as it is opened: relative names below the working directory.
    core::stringc fullPath(const char* fileName) const;

    core::stringc WorkingDirectory;
};

} // namespace io
} // namespace eng
