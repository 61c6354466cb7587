/*
 * Overlays newer versions of entries on the base pack's table: a lookup finds one entry, and its
 * offset routes the open to the base pack, a patch pack or a loose file. Adding patches changes
 * m_entries without a lock, so it must not run alongside lookups or opens. Patch readers keep
 * their place in m_patches until destruction because the table refers to them by position.
 */
#include "base/io/PackPatchReader.h"
#include "base/io/ReadResFile.h"
#include "base/thread/Logger.h"

#include <cstdio>
#include <cstring>

char DocumentDirectory[512] = "";

void SetDocumentDirectory(const char* path)
{
    // Cuts the path to 511 characters. Entry names are appended with no separator, so a folder has
    // to end in a slash.
    std::snprintf(DocumentDirectory, sizeof DocumentDirectory, "%s", path ? path : "");
}


CPackPatchReader::CPackPatchReader(IReadResFile* base, bool ignoreCase, bool ignorePaths)
    : CPackResReader(base, ignoreCase, ignorePaths)
{
}

CPackPatchReader::~CPackPatchReader()
{
    for (CPackResReader* p : m_patches)
        p->drop();
}

bool CPackPatchReader::addPackPatchFile(const char* path, bool ignoreCase, bool ignorePaths)
{
    IReadResFile* file = createReadFile(path);
    if (!file)
        return false;
    auto* patch = new CPackResReader(file, ignoreCase, ignorePaths);
    // The patch reader took its own reference in its constructor, so from here it alone keeps the
    // file open.
    file->drop();
    // Position and index must fit the packed reference, so both limits are checked before the
    // merged table is touched.
    if (m_patches.size() >= packfmt::kMaxPatches || static_cast<uint32_t>(patch->getFileCount()) > packfmt::kMaxEntries) {
        LOG_E("Patch %s cannot be merged (%d entries, %zu patches)", path, patch->getFileCount(), m_patches.size());
        patch->drop();
        return false;
    }
    const int k = static_cast<int>(m_patches.size());
    m_patches.push_back(patch);

    std::vector<SPackResFileEntry> table;
    table.reserve(static_cast<size_t>(patch->getFileCount()));
    for (int i = 0; i < patch->getFileCount(); ++i)
        table.push_back(*patch->getFileInfo(i));
    packfmt::mergePatch(m_entries, table, static_cast<uint32_t>(k));
    return true;
}

bool CPackPatchReader::addSinglePatchFile(const char* name, const char* path, bool, bool)
{
    if (!name)
        return true;
    IReadResFile* file = createReadFile(path);
    if (!file)
        return true;
    const long size = file->getSize();
    file->drop();
    if (size > static_cast<long>(packfmt::kMaxPos)) {
        LOG_E("Patch file %s is too large", path);
        return true;
    }
    // Keyed as lookups key it: one leading "./" dropped.
    if (name[0] == '.' && name[1] == '/')
        name += 2;
    std::string lowered = name;
    // Lower case serves the hash only; the stored name keeps its case because openSinglePatch
    // builds a path from it.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    // Appending to a deque leaves the existing strings in place, so the c_str() pointers held by
    // earlier entries stay valid; a growing vector would move short strings and break them.
    m_singleNames.push_back(name);
    SPackResFileEntry e{};
    e.hash = packfmt::hashName(lowered.c_str());
    e.offset = -1;
    e.name = m_singleNames.back().c_str();
    e.headerSize = 0;
    e.method = static_cast<int16_t>(0xFFFF);
    e.uncompressedSize = static_cast<uint32_t>(size);
    e.compressedSize = static_cast<uint32_t>(size);
    const int found = findFile(name);
    if (found >= 0) {
        m_entries[static_cast<size_t>(found)] = e;
    } else {
        m_entries.push_back(e);
        packfmt::sortEntries(m_entries);
    }
    return true;
}

IReadResFile* CPackPatchReader::openSinglePatch(const SPackResFileEntry& entry)
{
    char path[512];
    const int n = std::snprintf(path, sizeof path, "%s%s", DocumentDirectory, entry.name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        LOG_E("Patch file path too long: %s", entry.name);
        return nullptr;
    }
    IReadResFile* file = createReadFile(path);
    if (!file)
        return nullptr;
    // The file as registered: its recorded size, stored, possibly LZMA-marked.
    SPackResFileEntry stored = entry;
    stored.offset = 0;
    stored.headerSize = 0;
    stored.method = 0;
    stored.uncompressedSize = entry.compressedSize;
    IReadResFile* result = openEntry(file, stored);
    file->drop();
    return result;
}

IReadResFile* CPackPatchReader::openFile(const char* name)
{
    const int index = findFile(name);
    if (index < 0)
        return nullptr;
    const SPackResFileEntry& e = m_entries[static_cast<size_t>(index)];
    if (e.offset >= 0)
        return CPackResReader::openFile(index);
    // Must come before the decoding: -1 has bit 31 set too and would read as patch 0x7FFF, index
    // 0xFFFF.
    if (e.offset == -1)
        return openSinglePatch(e);
    // For example, 0x80020005 gives patch 2, entry 5.
    const size_t k = (static_cast<uint32_t>(e.offset) >> 16) & 0x7FFF;
    const int i = static_cast<int>(static_cast<uint32_t>(e.offset) & 0xFFFF);
    if (k >= m_patches.size())
        return nullptr;
    return m_patches[k]->openFile(i);
}
