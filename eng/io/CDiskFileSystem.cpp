/*
 * Resolves relative names against a stored directory string, then opens or stats the result. That
 * string is either empty or ends in '/', which changeWorkingDirectoryTo ensures and fullPath
 * relies on when it joins without a separator.
 */
#include "eng/io/CDiskFileSystem.h"

#include "eng/io/IReadFile.h"

#include <sys/stat.h>

namespace eng {
namespace io {

core::stringc CDiskFileSystem::fullPath(const char* fileName) const
{
    if (!fileName)
        return core::stringc();
    if (fileName[0] == '/' || WorkingDirectory.empty())
        return fileName;
    return WorkingDirectory + fileName;
}

IReadFile* CDiskFileSystem::createAndOpenFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    return createReadFile(fullPath(fileName).c_str());
}

bool CDiskFileSystem::existFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return false;
    struct stat st;
    return stat(fullPath(fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CDiskFileSystem::changeWorkingDirectoryTo(const char* directory)
{
    if (!directory || !*directory)
        return false;
    // Only text is kept: the directory is not checked, and the process's own is untouched.
    // "data\maps" is stored as "data/maps/".
    WorkingDirectory = directory;
    for (char& c : WorkingDirectory)
        if (c == '\\')
            c = '/';
    if (WorkingDirectory.back() != '/')
        WorkingDirectory += '/';
    return true;
}

} // namespace io
} // namespace eng
