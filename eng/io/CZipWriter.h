#pragma once
// Writes a ZIP archive of stored (uncompressed) entries. The archive is complete
// once the writer is destroyed: the central directory and end record are written
// then. The write file must start empty and outlive the writer.

#include "eng/core/IReferenceCounted.h"
#include "eng/core/engString.h"
#include "eng/io/IWriteFile.h"

#include <vector>

namespace eng {
namespace io {

class CZipWriter : public IReferenceCounted {
public:
    explicit CZipWriter(IWriteFile* file);
    ~CZipWriter() override;

    // Appends one stored entry. Returns false, writing nothing, when the name or
    // the data cannot be represented (name over 65,535 bytes, more than 65,535
    // entries, or an archive past 4 GiB) or the write fails.
    bool addNewFile(const core::stringc& name, const void* data, unsigned long size);

    static constexpr u32 MaxEntries = 0xFFFF;

private:
    void finish();

    IWriteFile* File;
    bool Finished;
    u32 LocalHeaderOffset;
    u32 CentralDirectorySize;
    std::vector<u8> CentralDirectory; // 46-byte records, in order
    std::vector<core::stringc> Names;
    bool Failed;
};

} // namespace io
} // namespace eng
