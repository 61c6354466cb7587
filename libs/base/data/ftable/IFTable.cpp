/*
 * Opens a binary table file, checks its header against the file size, and finds records in its
 * image. OpenFile uses the bytes in place when FileData offers them, else a copy made with
 * FileRead, then fills m_format and m_ids. FindId turns an id into a row number and Record turns
 * that into an address. Such addresses hold only until Close, which releases the image but keeps
 * ids and format.
 */
#include "base/data/ftable/IFTable.h"

#include "base/thread/Logger.h"

#include <algorithm>

namespace ftable {
void ReportUnknownLetter(char letter)
{
    LOG_W("Unknown field type in string: `%c`", letter);
}
}  // namespace ftable

unsigned IFTable::HeaderField(unsigned at) const
{
    // Built byte by byte, low byte first, so host byte order and alignment do not matter: hex 10
    // 27 00 00 gives 10000.
    return unsigned(m_header[at]) | unsigned(m_header[at + 1]) << 8 | unsigned(m_header[at + 2]) << 16 |
           unsigned(m_header[at + 3]) << 24;
}

bool IFTable::Fail(const char* why)
{
    LOG_E("table file [%s] refused: %s", m_name.c_str(), why);
    Forget();
    FileClose();
    return false;
}

void IFTable::Forget()
{
    std::memset(m_header, 0, sizeof m_header);
    m_fileSize = 0;
    m_ids.clear();
    m_format.clear();
    ReleaseImage();
}

void IFTable::ReleaseImage()
{
    // m_image points either into the file's buffer or into m_copy; only m_copy is owned here.
    m_image = nullptr;
    m_copy.reset();
    m_imageSize = 0;
}

bool IFTable::OpenFile(const char* name)
{
    m_name = name ? name : "";
    // Nothing of a previous file survives a failed open: the table is then empty.
    Forget();
    unsigned long size = FileOpen(name);
    m_fileSize = size;
    if (size == 0) return false;
    if (size > kMaxFileSize) return Fail("file too large");
    if (size < kHeaderSize) return Fail("file shorter than its header");
    m_imageSize = size;
    m_image = FileData(size);
    if (!m_image) {
        m_copy = std::make_unique_for_overwrite<uint8_t[]>(size);
        if (FileRead(m_copy.get(), 0, size) != size) return Fail("short read");
        m_image = m_copy.get();
    }
    std::memcpy(m_header, m_image, kHeaderSize);

    // Header values are widened to 64 bits so that the sums below cannot wrap past 32 bits and
    // slip under the size.
    uint64_t n = GetRecordCount();
    uint64_t formatLength = GetFormatLength();
    uint64_t indexOffset = HeaderField(20);
    uint64_t formatOffset = HeaderField(24);
    uint64_t recordOffset = HeaderField(28);
    uint64_t recordSize = GetRecordSize();
    if (n > kMaxRecords) return Fail("record count too large");
    if (formatLength > kMaxFormatLength) return Fail("format length too large");
    if (recordSize > kMaxRecordSize) return Fail("record size too large");
    if (formatOffset + formatLength + 1 > size) return Fail("format string outside the file");
    // Without records the two offsets go unchecked, so an empty table may hold anything there.
    if (n > 0) {
        if (indexOffset + n * 4 > size) return Fail("id index outside the file");
        if (recordOffset + n * recordSize > size) return Fail("records outside the file");
    }
    ReadFormat();
    m_ids.assign(size_t(n), 0);
    for (size_t k = 0; k < n; ++k) {
        const uint8_t* p = m_image + indexOffset + k * 4;
        m_ids[k] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return true;
}

bool IFTable::ReadFormat()
{
    size_t at = HeaderField(24);
    size_t len = GetFormatLength();
    m_format.clear();
    if (at + len + 1 > m_imageSize) return true;
    const char* p = reinterpret_cast<const char*>(m_image + at);
    m_format.assign(p, strnlen(p, len));
    return true;
}

void IFTable::Close()
{
    ReleaseImage();
    FileClose();
}

long IFTable::FindId(unsigned id) const
{
    // Binary search needs ascending ids, and OpenFile keeps the file's order without sorting. For
    // ids 3, 7, 9, looking up 7 gives 1 and 8 gives -1.
    auto it = std::lower_bound(m_ids.begin(), m_ids.end(), uint32_t(id));
    if (it == m_ids.end() || *it != id) return -1;
    return long(it - m_ids.begin());
}

const uint8_t* IFTable::Record(unsigned sn) const
{
    if (!IsFileOpen() || m_imageSize == 0) return nullptr;
    if (sn >= m_ids.size()) return nullptr;
    // With records starting at 64 and 20 bytes long, row 3 lies at 124.
    uint64_t at = uint64_t(HeaderField(28)) + uint64_t(sn) * GetRecordSize();
    if (at + GetRecordSize() > m_imageSize) return nullptr;
    return m_image + at;
}

const uint8_t* IFTable::Records() const
{
    if (!IsFileOpen() || m_imageSize == 0 || GetRecordCount() == 0) return nullptr;
    return m_image + HeaderField(28);
}
