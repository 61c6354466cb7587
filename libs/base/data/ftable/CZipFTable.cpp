/*
 * Supplies the table reader with the bytes of one file, taken from the table archive when one is
 * set and from disk otherwise. FileData and FileRead yield nothing until FileOpen has succeeded,
 * and the file is held until FileClose or the destructor drops it. Creating and writing end in
 * REEF_FATAL.
 */
#include "base/data/ftable/CZipFTable.h"

#include "base/io/IReadResFile.h"
#include "base/io/PackResReader.h"
#include "base/thread/Logger.h"
#include "base/utils/Fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

std::string CZipFTable::s_table_path;

namespace ftable {
namespace {
std::atomic<CPackResReader*> s_archive{nullptr};
}
void SetTableArchive(CPackResReader* archive) { s_archive = archive; }
CPackResReader* GetTableArchive() { return s_archive; }
}  // namespace ftable

CZipFTable::~CZipFTable()
{
    // The owner closes first; a file still held here is released all the same.
    if (m_file) m_file->drop();
}

unsigned long CZipFTable::FileOpen(const char* name)
{
    REEF_CHECK(!IsFileOpen(), "table file opened twice");
    FileClose();
    if (!name) return 0;
    if (CPackResReader* archive = ftable::GetTableArchive()) {
        m_file = archive->openFile(name);
    } else {
        std::string path = s_table_path + name;
        m_file = createReadFile(path.c_str());
    }
    if (!m_file) return 0;
    long size = m_file->getSize();
    // An empty file counts as a failed open: it is dropped at once, so IsFileOpen stays false when
    // 0 is returned.
    if (size <= 0) {
        FileClose();
        return 0;
    }
    return (unsigned long)size;
}

void CZipFTable::FileCreate(const char*) { REEF_FATAL("%s", "0 && \"don't support create file in zip package.\""); }

void CZipFTable::FileWrite(const void*, unsigned long, unsigned long)
{
    REEF_FATAL("%s", "0 && \"don't support write file in zip package.\"");
}

// Serves only a request for the whole file. On null, IFTable::OpenFile copies the file through
// FileRead instead.
const uint8_t* CZipFTable::FileData(unsigned long size)
{
    // A disk file is read: into warm memory that costs less than mapping and unmapping it.
    if (!m_file || size == 0 || size != (unsigned long)m_file->getSize() || !m_file->isAllInMemory()) return nullptr;
    return static_cast<const uint8_t*>(m_file->getBuffer(nullptr));
}

bool CZipFTable::FileClose()
{
    if (m_file) {
        m_file->drop();
        // Makes a repeated close do nothing, and keeps the destructor from dropping the file
        // twice.
        m_file = nullptr;
    }
    return true;
}

unsigned long CZipFTable::FileRead(void* buffer, unsigned long offset, unsigned long length) const
{
    if (!m_file) return 0;
    unsigned long total = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (total < length) {
        // Chunks stop at 1 GiB so that the count fits the int readAt returns.
        unsigned chunk = (unsigned)std::min<unsigned long>(length - total, 1u << 30);
        int r = m_file->readAt(out + total, chunk, long(offset + total));
        if (r <= 0) break;
        total += (unsigned long)r;
    }
    return total;
}
