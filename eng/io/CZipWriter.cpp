/*
 * Streams each entry straight to the write file as a 30-byte local header, the name and the raw
 * data, while building its 46-byte central record in memory. Checksum and sizes are known before
 * the header goes out, so nothing has to be patched afterwards. finish() then writes the collected
 * records, each followed by its name, and a 22-byte end record filled from the two running totals.
 */
#include "eng/io/CZipWriter.h"

#include "eng/os/Printer.h"

#include <boost/crc.hpp>

namespace eng {
namespace io {

namespace {

// Low byte first, as ZIP requires on any host: 0x4b50 becomes 50 4B. Higher bits are dropped, so
// callers check the range first.
void put16(std::vector<u8>& b, u32 v)
{
    b.push_back((u8)(v & 0xFF));
    b.push_back((u8)((v >> 8) & 0xFF));
}

void put32(std::vector<u8>& b, u32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The writer leaves modification time and date at 1980-01-01 00:00 (the DOS epoch).
const u32 kDosTime = 0;
// Years since 1980 start at bit 9, the month at bit 5, the day at bit 0. Month and day count from
// 1, so the earliest date is 0x21, not 0.
const u32 kDosDate = (0 << 9) | (1 << 5) | 1;

} // namespace

CZipWriter::CZipWriter(IWriteFile* file)
    : File(file), Finished(false), LocalHeaderOffset(0), CentralDirectorySize(0), Failed(false)
{
}

CZipWriter::~CZipWriter()
{
    finish();
}

bool CZipWriter::addNewFile(const core::stringc& name, const void* data, unsigned long size)
{
    if (Finished || Failed || !File)
        return false;
    // the end record counts entries in 16 bits and offsets in 32: refuse what it cannot hold
    if (Names.size() >= MaxEntries) {
        os::Printer::log("Zip archive is full, entry refused:", name.c_str(), ELL_ERROR);
        return false;
    }
    const u64 nameLen = name.size();
    const u64 localSize = 30u + nameLen + (u64)size;
    // The sums use 64 bits so that a 32-bit size cannot wrap them before the check below. A first
    // entry "a" of 5 bytes gives 30 + 1 + 5 = 36 here and 46 + 1 = 47 for the directory.
    const u64 newOffset = (u64)LocalHeaderOffset + localSize;
    const u64 newDirSize = (u64)CentralDirectorySize + 46u + nameLen;
    if (nameLen > 0xFFFF || size > 0xFFFFFFFFul || newOffset + newDirSize + 22u > 0xFFFFFFFFull ||
        (size && !data)) {
        os::Printer::log("Zip entry too large, refused:", name.c_str(), ELL_ERROR);
        return false;
    }

    boost::crc_32_type crc;
    if (size)
        crc.process_bytes(data, size);
    const u32 crc32 = crc.checksum();

    std::vector<u8> cd;
    put32(cd, 0x02014b50);
    put16(cd, 10);
    put16(cd, 10);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, kDosTime);
    put16(cd, kDosDate);
    put32(cd, crc32);
    put32(cd, (u32)size);
    put32(cd, (u32)size);
    put16(cd, (u32)nameLen);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put32(cd, 0);
    // Still the total before this entry, which is where its local header starts; it advances only
    // after the write has succeeded.
    put32(cd, LocalHeaderOffset);

    std::vector<u8> lh;
    put32(lh, 0x04034b50);
    put16(lh, 10);
    put16(lh, 0);
    put16(lh, 0);
    put16(lh, kDosTime);
    put16(lh, kDosDate);
    put32(lh, crc32);
    put32(lh, (u32)size);
    put32(lh, (u32)size);
    put16(lh, (u32)nameLen);
    put16(lh, 0);

    bool ok = File->write(lh.data(), (u32)lh.size()) == (s32)lh.size();
    ok = ok && (nameLen == 0 || File->write(name.data(), (u32)nameLen) == (s32)nameLen);
    const u8* p = (const u8*)data;
    unsigned long left = size;
    while (ok && left > 0) {
        // Chunks of at most 1 GiB keep the byte count within the signed result that write() is
        // compared against.
        u32 chunk = left > 0x40000000ul ? 0x40000000u : (u32)left;
        ok = File->write(p, chunk) == (s32)chunk;
        p += chunk;
        left -= chunk;
    }
    if (!ok) {
        os::Printer::log("Could not write zip entry", name.c_str(), ELL_ERROR);
        // Part of the entry may already be in the file, so LocalHeaderOffset no longer matches the
        // write position; the flag blocks later additions.
        Failed = true;
        return false;
    }

    CentralDirectory.insert(CentralDirectory.end(), cd.begin(), cd.end());
    Names.push_back(name);
    CentralDirectorySize = (u32)newDirSize;
    LocalHeaderOffset = (u32)newOffset;
    return true;
}

void CZipWriter::finish()
{
    if (Finished)
        return;
    Finished = true;
    if (!File)
        return;
    for (size_t i = 0; i < Names.size(); ++i) {
        // The records have a fixed stride because names are kept apart, so record i always belongs
        // to Names[i].
        File->write(&CentralDirectory[i * 46], 46);
        if (!Names[i].empty())
            File->write(Names[i].data(), (u32)Names[i].size());
    }
    std::vector<u8> end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, (u32)Names.size());
    put16(end, (u32)Names.size());
    put32(end, CentralDirectorySize);
    put32(end, LocalHeaderOffset);
    put16(end, 0);
    File->write(end.data(), (u32)end.size());
    File->flush();
    CentralDirectory.clear();
    Names.clear();
}

} // namespace io
} // namespace eng
