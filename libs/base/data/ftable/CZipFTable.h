#pragma once
#include "base/data/ftable/IFTable.h"

#include <string>

class IReadResFile;
class CPackResReader;

namespace ftable {
// The archive table files are read from ("misc.bin" with its patches, a CPackPatchReader). The
// game sets it once its packs are ready; while it is null, table files are read from disk. The
// archive must outlive every table load.
void SetTableArchive(CPackResReader* archive);
CPackResReader* GetTableArchive();
}  // namespace ftable

// Table reader over one file of the table archive (or of the disk).
class CZipFTable : public IFTable {
public:
    CZipFTable() = default;
    ~CZipFTable() override;

    unsigned long FileOpen(const char* name) override;
    void FileCreate(const char* name) override;
    bool FileClose() override;
    bool IsFileOpen() const override { return m_file != nullptr; }
    unsigned long FileRead(void* buffer, unsigned long offset, unsigned long length) const override;
    // A file held in memory, as it is.
    const uint8_t* FileData(unsigned long size) override;
    void FileWrite(const void* data, unsigned long offset, unsigned long length) override;

    // Prefix of disk table paths; stays empty.
    static std::string s_table_path;

private:
    IReadResFile* m_file = nullptr;
};
