#pragma once
// A folder on the disk mounted as an archive: names are opened below the folder.

#include "eng/io/CReadFile.h"
#include "eng/io/CZipReader.h"

namespace eng {
namespace io {

class IFileSystem;

// A disk file opened through a folder archive; it reports the name it was asked for.
class CUnzipReadFile : public CReadFile {
public:
    CUnzipReadFile(const core::stringc& realName, const char* hashName);

    const char* getFileName() const override { return CallFileName.c_str(); }

private:
    core::stringc CallFileName;
};

class CUnZipReader : public CZipReader {
public:
    // The case and path flags are recorded and not used: matching is the disk's.
    CUnZipReader(IFileSystem* parent, const char* basename, bool ignoreCase, bool ignorePaths);

    // Null when no file of that name opens below the folder (directories do not count),
    // or when the name would leave the folder.
    IReadFile* openFile(const char* filename) override;
    // 1 when the file opens, -1 otherwise.
    s32 findFile(const char* filename);

    // Always ends with '/' or '\'.
    const core::stringc& getBasename() const { return Basename; }

private:
    IFileSystem* Parent;
    core::stringc Basename;
};

} // namespace io
} // namespace eng
