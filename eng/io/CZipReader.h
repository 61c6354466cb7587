#pragma once
// Reads ZIP archives (and the game packs' "REEF" local headers) by walking the
// local headers from the front; entries are found by a binary search over a
// table sorted by lookup name.

#include "eng/core/IReferenceCounted.h"
#include "eng/core/engString.h"
#include "eng/io/CLimitReadFile.h"
#include "eng/io/IReadFile.h"

#include <mutex>
#include <vector>

namespace eng {
namespace io {

// The 30-byte local header as read (method un-inverted for "REEF" headers,
// descriptor values in place when flag bit 3 is set).
struct SZIPFileHeader {
    u32 Sig = 0;
    s16 VersionToExtract = 0;
    s16 GeneralBitFlag = 0;
    s16 CompressionMethod = 0;
    s16 LastModFileTime = 0;
    s16 LastModFileDate = 0;
    u32 DataDescriptorCRC32 = 0;
    u32 DataDescriptorCompressedSize = 0;
    u32 DataDescriptorUncompressedSize = 0;
    s16 FilenameLength = 0;
    s16 ExtraFieldLength = 0;
};

struct SZipFileEntry {
    core::stringc zipFileName;    // stored name (lower-cased with ignore-case)
    core::stringc simpleFileName; // lookup name
    core::stringc path;           // up to and including the last '/'
    long fileDataPosition = 0;
    SZIPFileHeader header;

    bool operator<(const SZipFileEntry& other) const { return simpleFileName < other.simpleFileName; }
};

enum E_ZIP_READER_FLAGS {
    EZRF_MOUNTED = 1,
    EZRF_IGNORE_CASE = 2,
    EZRF_IGNORE_PATHS = 4,
    EZRF_POOLED = 8
};

class CZipReader : public IReferenceCounted {
public:
    // file may be null (an empty reader). poolSize >= 2 keeps up to poolSize - 1
    // extra handles on the archive so that stored entries can be read at once.
    CZipReader(IReadFile* file, bool ignoreCase, bool ignoreDirs, u32 poolSize = 0);
    ~CZipReader() override;

    virtual IReadFile* openFile(const char* filename);

    s32 findFile(const char* filename) const;
    IReadFile* openFile(s32 index);
    s32 releaseUnusedPoolHandles();

    // True when the file starts with the ZIP local-header signature; the file's
    // position is kept.
    static bool isValid(IReadFile* file);

    u32 getFileCount() const { return (u32)FileList.size(); }
    const SZipFileEntry* getFileInfo(s32 index) const;
    IReadFile* getArchiveFile() const { return File; }
    void setMounted(bool mounted);
    u32 getFlags() const { return Flags; }

    // Hard limits of what the reader accepts from a header.
    static constexpr s32 MaxNameLength = 1023;
    static constexpr u32 MaxInflatedSize = 512u * 1024 * 1024;

private:
    friend class CZipPoolReadFile;

    void init(bool ignoreCase, bool ignoreDirs, u32 poolSize);
    bool scanLocalHeader();
    void returnPoolHandle(IReadFile* handle);
    core::stringc makeFullPath(const SZipFileEntry& e) const;

protected:
    IReadFile* File;
    u32 Flags;
    std::vector<SZipFileEntry> FileList;
    std::vector<IReadFile*> Pool;
    s32 PoolSlotsInUse;
    std::mutex Lock;
    long ArchiveSize;
};

// A window onto a pool handle; gives the handle back to its reader when it goes.
class CZipPoolReadFile : public CLimitReadFile {
public:
    CZipPoolReadFile(CZipReader* reader, IReadFile* handle, long size, const char* name, const char* fullPath);
    ~CZipPoolReadFile() override;

private:
    CZipReader* Reader;
    IReadFile* Handle;
};

} // namespace io
} // namespace eng
