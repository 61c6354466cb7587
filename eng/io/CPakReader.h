#pragma once
// Reads PAK archives: a 12-byte header ("PA" tag, directory offset and length)
// and a directory of 64-byte entries pointing at stored data.

#include "eng/core/IReferenceCounted.h"
#include "eng/core/engString.h"
#include "eng/io/IReadFile.h"

#include <vector>

namespace eng {
namespace io {

struct SPAKFileHeader {
    c8 tag[4] = {0, 0, 0, 0};
    u32 offset = 0;
    u32 length = 0;
};

struct SPakFileEntry {
    core::stringc pakFileName;
    core::stringc simpleFileName;
    core::stringc path;
    u32 pos = 0;
    u32 length = 0;

    bool operator<(const SPakFileEntry& other) const { return simpleFileName < other.simpleFileName; }
};

class CPakReader : public IReferenceCounted {
public:
    CPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths);
    ~CPakReader() override;

    virtual IReadFile* openFile(const char* filename);
    s32 findFile(const char* filename) const;

    u32 getFileCount() const { return (u32)FileList.size(); }
    const SPakFileEntry* getFileInfo(s32 index) const;
    IReadFile* getArchiveFile() const { return File; }

    static constexpr u32 EntrySize = 64;
    static constexpr u32 NameSize = 56;

private:
    bool scanLocalHeader();

    IReadFile* File;
    SPAKFileHeader header;
    std::vector<SPakFileEntry> FileList;
    bool IgnoreCase;
    bool IgnorePaths;
};

} // namespace io
} // namespace eng
