#pragma once
#include "base/io/PackFormat.h"
#include "eng/core/IReferenceCounted.h"
#include "eng/io/IReadFile.h"

#include <memory>
#include <pthread.h>
#include <vector>

namespace eng {
namespace io {

// Same seven fields as the base library's entry.
using SPackFileEntry = ::SPackResFileEntry;

// The engine's reader of the game's pack format, handing out engine file objects.
// Differs from the base reader: with a plain directory the record's method and sizes stand
// unless the local header has a descriptor; a compressed directory that cannot be used leaves
// the reader empty. Every seek-and-read of the pack takes the reader's own mutex.
class CPackReader : public IReferenceCounted {
public:
    CPackReader(const char* path, bool ignoreCase = true, bool ignorePaths = true);
    CPackReader(IReadFile* file, bool ignoreCase = true, bool ignorePaths = true);
    ~CPackReader() override;

    int findFile(const char* name) const;
    IReadFile* openFile(int index);
    virtual IReadFile* openFile(const char* name);
    int getFileCount() const { return static_cast<int>(m_entries.size()); }
    // The entry at index, or null when the index is out of range.
    const SPackFileEntry* getFileInfo(int index) const;
    bool isDirectoryCompressed() const { return m_compressed; }

protected:
    void scan();
    packfmt::ReadAt packReader();

    IReadFile* m_file = nullptr;
    pthread_mutex_t m_mutex;
    int m_count = 0;
    bool m_compressed = false;
    std::vector<SPackFileEntry> m_entries;
    std::unique_ptr<char[]> m_names;
};

// A CPackReader over a graphics pack with its patch packs merged in.
class EngPackPatch : public CPackReader {
public:
    EngPackPatch(const char* path, bool ignoreCase = true, bool ignorePaths = true);
    ~EngPackPatch() override;

    IReadFile* openFile(const char* name) override;
    using CPackReader::openFile;
    // Merges the pack at path; false when it cannot be opened or referenced.
    virtual bool addPackPatchFile(const char* path, bool ignoreCase = true, bool ignorePaths = true);
    int getPatchCount() const { return static_cast<int>(m_patches.size()); }

private:
    std::vector<CPackReader*> m_patches;
};

} // namespace io
} // namespace eng
