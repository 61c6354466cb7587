/*
 * Reads a directory once, during construction, into a sorted vector that the accessors then serve
 * by index. The vector does not change size afterwards; only the full names are filled in later.
 * The ".." entry is added before the directory is opened, so an unreadable path still gives a list
 * of one.
 */
#include "eng/io/CFileList.h"

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace io {

namespace {

core::stringc currentDirectory()
{
    // getcwd reports ERANGE when the buffer is too small, so it doubles from 256 up to
    // MaxPathBuffer; other errors give up with an empty path.
    std::vector<char> buf(256);
    while (buf.size() <= CFileList::MaxPathBuffer) {
        if (getcwd(buf.data(), buf.size()))
            return core::stringc(buf.data());
        if (errno != ERANGE)
            break;
        buf.resize(buf.size() * 2);
    }
    return core::stringc();
}

bool listedBefore(const CFileList::FileEntry& a, const CFileList::FileEntry& b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    return strcasecmp(a.Name.c_str(), b.Name.c_str()) < 0;
}

} // namespace

CFileList::CFileList() : Path(currentDirectory()) { list(); }

CFileList::CFileList(const core::stringc& path) : Path(path) { list(); }

void CFileList::list()
{
    FileEntry up;
    up.Name = "..";
    up.isDirectory = true;
    Files.push_back(up);

    DIR* dir = Path.empty() ? nullptr : opendir(Path.c_str());
    if (!dir)
        return;
    Listed = true;
    while (const dirent* d = readdir(dir)) {
        // ".." is in the list already, so taking it from the directory would duplicate it.
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        FileEntry e;
        e.Name = d->d_name;
        struct stat st;
        // Flag 0 follows symbolic links, so a link to a directory counts as a directory. A
        // dangling link fails here and falls back to the type in the directory entry.
        if (fstatat(dirfd(dir), d->d_name, &st, 0) == 0) {
            e.Size = static_cast<u32>(st.st_size);
            e.isDirectory = S_ISDIR(st.st_mode);
        } else {
            e.isDirectory = d->d_type == DT_DIR;
        }
        Files.push_back(e);
    }
    closedir(dir);
    if (Files.size() > 1)
        std::sort(Files.begin(), Files.end(), listedBefore);
}

CFileList::~CFileList() {}

u32 CFileList::getFileCount() const { return static_cast<u32>(Files.size()); }

const char* CFileList::getFileName(u32 index) const
{
    return index < Files.size() ? Files[index].Name.c_str() : nullptr;
}

const char* CFileList::getFullFileName(u32 index)
{
    if (index >= Files.size())
        return nullptr;
    FileEntry& e = Files[index];
    // The first request writes to the entry, so this getter modifies the list; later calls return
    // the same string.
    if (e.FullName.empty()) {
        e.FullName = Path;
        if (Path.size() > 3)
            e.FullName += '/';
        e.FullName += e.Name;
    }
    return e.FullName.c_str();
}

bool CFileList::isDirectory(u32 index) const { return index < Files.size() && Files[index].isDirectory; }

} // namespace io
} // namespace eng
