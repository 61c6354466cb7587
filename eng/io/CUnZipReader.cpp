#include "eng/io/CUnZipReader.h"

#include "eng/os/Printer.h"

#include <sys/stat.h>

namespace eng {
namespace io {

namespace {

// True when a component of the name is "..": such a name would reach outside the folder.
bool climbsOut(const char* name)
{
    const char* p = name;
    while (*p) {
        const char* start = p;
        while (*p && *p != '/' && *p != '\\')
            ++p;
        if (p - start == 2 && start[0] == '.' && start[1] == '.')
            return true;
        if (*p)
            ++p;
    }
    return false;
}

} // namespace

CUnzipReadFile::CUnzipReadFile(const core::stringc& realName, const char* hashName)
    : CReadFile(realName.c_str()), CallFileName(hashName ? hashName : "")
{
}

CUnZipReader::CUnZipReader(IFileSystem* parent, const char* basename, bool ignoreCase, bool ignorePaths)
    : CZipReader(nullptr, ignoreCase, ignorePaths, 0), Parent(parent), Basename(basename ? basename : "")
{
    if (Basename.empty() || (Basename.back() != '/' && Basename.back() != '\\'))
        Basename += '/';
}

IReadFile* CUnZipReader::openFile(const char* filename)
{
    if (!filename || !*filename)
        return nullptr;
    if (climbsOut(filename)) {
        os::Printer::log("Name leaves the mounted folder", filename, ELL_WARNING);
        return nullptr;
    }
    CUnzipReadFile* file = new CUnzipReadFile(Basename + filename, filename);
    // A directory opens as a stream too, but holds no file data.
    struct stat st;
    if (!file->isOpen() || stat(file->getFullPath(), &st) != 0 || S_ISDIR(st.st_mode)) {
        file->drop();
        return nullptr;
    }
    return file;
}

s32 CUnZipReader::findFile(const char* filename)
{
    IReadFile* file = openFile(filename);
    if (!file)
        return -1;
    file->drop();
    return 1;
}

} // namespace io
} // namespace eng
