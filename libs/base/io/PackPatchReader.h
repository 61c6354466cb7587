#pragma once
#include "base/io/PackResReader.h"

#include <deque>
#include <string>
#include <vector>

// Path prefix of single patch files (empty by default: the working directory).
extern char DocumentDirectory[512];
void SetDocumentDirectory(const char* path);

// A pack reader over a base pack with its patch packs merged in: every lookup and open
// goes to the newest version of an entry. An entry's offset says where that version lives:
// 0 or more in the base pack, -1 in a single patch file, otherwise bit 31 set with the
// patch's list position in bits 16..30 and its index in that patch's table in bits 0..15.
class CPackPatchReader : public CPackResReader {
public:
    CPackPatchReader(IReadResFile* base, bool ignoreCase = true, bool ignorePaths = true);
    ~CPackPatchReader() override;

    IReadResFile* openFile(const char* name) override;
    using CPackResReader::openFile;
    // Merges the pack at path; false when it cannot be opened or cannot be referenced.
    virtual bool addPackPatchFile(const char* path, bool ignoreCase = true, bool ignorePaths = true);
    // Registers the file at path as the new version of entry name; always true.
    virtual bool addSinglePatchFile(const char* name, const char* path, bool ignoreCase = true,
                                    bool ignorePaths = true);

    int getPatchCount() const { return static_cast<int>(m_patches.size()); }

    static int32_t PatchReference(int patch, int index)
    {
        return packfmt::patchReference(static_cast<uint32_t>(patch), static_cast<uint32_t>(index));
    }

private:
    IReadResFile* openSinglePatch(const SPackResFileEntry& entry);

    std::vector<CPackResReader*> m_patches;
    std::deque<std::string> m_singleNames; // names of single patch entries, owned here
};
