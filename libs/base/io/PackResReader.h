#pragma once
#include "base/io/IReadResFile.h"
#include "base/io/PackFormat.h"

#include <memory>
#include <vector>

// Reader of one pack archive over any read file. The table is built once by the
// constructor; entries open as windows onto the pack (stored) or memory files
// (deflated, LZMA-packed). Every read of the pack is positional, so lookups, opens
// and the windows handed out may run on several threads at once.
class CPackResReader : public IResReferenceCounted {
public:
    CPackResReader(IReadResFile* file, bool ignoreCase = true, bool ignorePaths = true);
    ~CPackResReader() override;

    int findFile(const char* name) const;
    IReadResFile* openFile(int index);
    virtual IReadResFile* openFile(const char* name);
    int getFileCount() const { return static_cast<int>(m_entries.size()); }
    // The entry at index, or null when the index is out of range.
    const SPackResFileEntry* getFileInfo(int index) const;
    bool isDirectoryCompressed() const { return m_compressed; }

protected:
    // Positional reads of file, as the format code wants them.
    static packfmt::ReadAt readerOf(IReadResFile* file);
    IReadResFile* openEntry(IReadResFile* file, const SPackResFileEntry& entry);

    IReadResFile* m_file = nullptr;
    int m_count = 0;
    bool m_compressed = false;
    std::vector<SPackResFileEntry> m_entries;
    std::unique_ptr<char[]> m_names;
};
