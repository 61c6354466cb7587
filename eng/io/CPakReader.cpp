/*
 * Loads the archive's directory into a list while the constructor runs and sorts that list by
 * simple file name. Lookups by name binary-search the list, and openFile() seeks the shared
 * archive file to the entry's data before wrapping it in a length-limited reader. The list does
 * not change after construction, so indices and entry pointers hold for the reader's lifetime.
 */
#include "eng/io/CPakReader.h"

#include "eng/os/Printer.h"
#include "eng/io/ArchiveNames.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace io {


namespace {



// More entries than any real PAK holds; a larger directory is refused.
const u32 kMaxEntries = 1u << 20;

} // namespace

CPakReader::CPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths)
    : File(file), IgnoreCase(ignoreCase), IgnorePaths(ignorePaths)
{
    // The scan result is not checked: a refused header leaves the list empty, and a directory cut
    // short keeps the entries read before the break.
    if (File) {
        File->grab();
        scanLocalHeader();
        if (FileList.size() > 1)
            std::sort(FileList.begin(), FileList.end());
    }
}

CPakReader::~CPakReader()
{
    if (File)
        File->drop();
}

bool CPakReader::scanLocalHeader()
{
    u8 raw[12];
    if (File->read(raw, sizeof raw) != (s32)sizeof raw)
        return false;
    std::memcpy(header.tag, raw, 4);
    header.offset = archiveLE32(raw + 4);
    header.length = archiveLE32(raw + 8);
    if (header.tag[0] != 'P' || header.tag[1] != 'A')
        return false;

    const s64 archiveSize = File->getSize();
    // A partial record at the end is ignored: a length of 130 gives 130 / 64 = 2 entries.
    const u32 count = header.length / EntrySize;
    // the directory must lie inside the file before its count is trusted
    if ((s64)header.offset + (s64)count * EntrySize > archiveSize || count > kMaxEntries) {
        os::Printer::log("PAK directory runs past the end of", File->getFileName(), ELL_ERROR);
        return false;
    }
    if (!File->seek((long)header.offset))
        return false;

    FileList.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        u8 e[EntrySize];
        if (File->read(e, EntrySize) != (s32)EntrySize) {
            os::Printer::log("PAK directory cut short in", File->getFileName(), ELL_ERROR);
            return false;
        }
        SPakFileEntry entry;
        size_t len = 0;
        // A name may fill all 56 bytes without a terminating zero, so the scan also stops at
        // NameSize.
        while (len < NameSize && e[len] != 0)
            ++len;
        entry.pakFileName.assign((const char*)e, len);
        if (IgnoreCase)
            lowerAscii(entry.pakFileName);
        deriveEntryNames(entry.pakFileName, IgnorePaths, entry.path, entry.simpleFileName);
        entry.pos = archiveLE32(e + 56);
        entry.length = archiveLE32(e + 60);
        // Widened to 64 bits, because the sum of two large u32 values could wrap round and pass
        // the check.
        if ((s64)entry.pos + (s64)entry.length > archiveSize) {
            os::Printer::log("PAK entry runs past the end of the archive:", entry.pakFileName.c_str(), ELL_ERROR);
            continue; // the other entries stay usable
        }
        FileList.push_back(entry);
    }
    return true;
}

const SPakFileEntry* CPakReader::getFileInfo(s32 index) const
{
    if (index < 0 || (size_t)index >= FileList.size())
        return nullptr;
    return &FileList[(size_t)index];
}

s32 CPakReader::findFile(const char* filename) const
{
    core::stringc key = filename ? filename : "";
    if (IgnoreCase)
        lowerAscii(key);
    if (IgnorePaths) {
        size_t sep = key.find_last_of("/\\");
        // For "data/a.txt" the separator is at 4 and the key becomes "a.txt"; a last separator at
        // position 0 is left in place.
        if (sep != core::stringc::npos && sep > 0)
            key.erase(0, sep + 1);
    }
    // Relies on the constructor's sort using the same field. Among entries with equal names the
    // first in the list is returned.
    auto it = std::lower_bound(FileList.begin(), FileList.end(), key,
                               [](const SPakFileEntry& e, const core::stringc& k) { return e.simpleFileName < k; });
    if (it != FileList.end() && it->simpleFileName == key)
        return (s32)(it - FileList.begin());
    return -1;
}

IReadFile* CPakReader::openFile(const char* filename)
{
    s32 index = findFile(filename);
    if (index < 0 || !File)
        return nullptr;
    const SPakFileEntry& e = FileList[(size_t)index];
    if (!File->seek((long)e.pos))
        return nullptr;
    return createLimitReadFile(e.simpleFileName.c_str(), File, (long)e.length);
}

} // namespace io
} // namespace eng
