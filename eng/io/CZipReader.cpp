/*
 * Indexes the local headers of a zip archive on construction, then opens entries by name or index.
 * The scan fills FileList, which is sorted once so that findFile can use a binary search; an index
 * is a position in that sorted list. openFile unpacks deflated entries into memory and serves
 * stored ones as windows on the archive, optionally through handles kept in Pool. Lock covers
 * openFile's seeks and reads on File as well as the slot bookkeeping. A pooled window gives its
 * handle back when it is destroyed.
 */
#include "eng/io/CZipReader.h"

#include "eng/os/Printer.h"
#include "eng/io/ArchiveNames.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace eng {
namespace io {

namespace {

// A short read counts as failure, because callers go on to use the whole buffer.
bool readExact(IReadFile* f, void* buf, u32 n) { return f->read(buf, n) == (s32)n; }

u16 le16(const u8* p) { return (u16)(p[0] | (p[1] << 8)); }


// Lookup key of a name given to findFile.
core::stringc lookupKey(const char* filename, bool ignoreCase, bool ignorePaths, bool stripDotSlash)
{
    // The key has to be folded the way the scan folded the stored names, or the search misses.
    // With both ignore flags, "./Maps/E1.bsp" becomes "maps/e1.bsp" and then "e1.bsp". A null name
    // gives an empty key.
    core::stringc name = filename ? filename : "";
    if (stripDotSlash && name.size() >= 2 && name[0] == '.' && name[1] == '/')
        name.erase(0, 2);
    if (ignoreCase)
        lowerAscii(name);
    if (ignorePaths) {
        size_t sep = name.find_last_of("/\\");
        // A separator at position 0 is kept, as in deriveEntryNames, so "/a.txt" has its slash on
        // both sides of the comparison.
        if (sep != core::stringc::npos && sep > 0)
            name.erase(0, sep + 1);
    }
    return name;
}

// Logs and refuses an entry whose bytes do not match the CRC-32 its header recorded.
bool crcMatches(u32 actual, u32 recorded, const core::stringc& name)
{
    if (actual == recorded)
        return true;
    os::Printer::log("Zip entry fails its CRC check:", name.c_str(), ELL_ERROR);
    return false;
}

// CRC-32 of the next n bytes of f, read in pieces; false when they cannot be read.
bool crcOfNext(IReadFile* f, u32 n, u32& crc)
{
    // Bounds the memory used for large entries: 600000 bytes are read as 262145, 262145 and 75710.
    // On success the file is left just behind the n bytes, so a caller that wants the data must
    // seek back.
    std::vector<u8> piece(std::min<u32>(n, 256u * 1024u) + 1);
    uLong c = crc32(0, nullptr, 0);
    for (u32 done = 0; done < n;) {
        const u32 k = std::min<u32>(n - done, (u32)piece.size());
        if (!readExact(f, piece.data(), k))
            return false;
        c = crc32(c, piece.data(), k);
        done += k;
    }
    crc = (u32)c;
    return true;
}

const u32 kZipSig = 0x04034b50;
const u32 kPackSig = 0x46454552; // "REEF"

} // namespace


// Splits at the last slash: "maps/e1/a.txt" gives path "maps/e1/" and simple "a.txt", or the whole
// name when paths count. Without a slash, or with only a leading one, path is empty and simple is
// the full name.
void deriveEntryNames(const core::stringc& stored, bool ignorePaths, core::stringc& path, core::stringc& simple)
{
    size_t sep = stored.rfind('/');
    if (sep == core::stringc::npos || sep == 0) {
        path.clear();
        simple = stored;
        return;
    }
    path = stored.substr(0, sep + 1);
    simple = ignorePaths ? stored.substr(sep + 1) : stored;
}

CZipReader::CZipReader(IReadFile* file, bool ignoreCase, bool ignoreDirs, u32 poolSize)
    : File(file), Flags(0), PoolSlotsInUse(0), ArchiveSize(0)
{
    if (File)
        File->grab();
    init(ignoreCase, ignoreDirs, poolSize);
}

CZipReader::~CZipReader()
{
    // Each handle here carries one reference, either from clone or, after a swap in
    // returnPoolHandle, from the constructor's grab.
    for (IReadFile* h : Pool)
        h->drop();
    Pool.clear();
    if (File)
        File->drop();
}

// The ignore flags must be set before the scan, since they decide the names that are stored and
// sorted.
void CZipReader::init(bool ignoreCase, bool ignoreDirs, u32 poolSize)
{
    if (ignoreCase)
        Flags |= EZRF_IGNORE_CASE;
    if (ignoreDirs)
        Flags |= EZRF_IGNORE_PATHS;
    if (poolSize != 0)
        Flags |= EZRF_POOLED;
    if (!File)
        return;

    // Needed before the first scanLocalHeader call, which checks entry bounds against it.
    ArchiveSize = File->getSize();
    // Each call starts where the last one left the file. The first header that fails ends the
    // scan, and the entries found up to then stay listed.
    while (scanLocalHeader()) {
    }
    if (FileList.size() > 1)
        std::sort(FileList.begin(), FileList.end());
    // File itself serves as the first slot, so a poolSize of 4 reserves room for 3 clones. This
    // sets no limit; openFile creates clones when they are needed.
    if (poolSize >= 2)
        Pool.reserve(poolSize - 1);
}

bool CZipReader::scanLocalHeader()
{
    u8 raw[30];
    if (!readExact(File, raw, sizeof raw))
        return false;

    SZipFileEntry entry;
    SZIPFileHeader& h = entry.header;
    h.Sig = archiveLE32(raw);
    if (h.Sig != kZipSig && h.Sig != kPackSig)
        return false; // the central directory, or no archive at all
    h.VersionToExtract = (s16)le16(raw + 4);
    h.GeneralBitFlag = (s16)le16(raw + 6);
    h.CompressionMethod = (s16)le16(raw + 8);
    // These entries store the method with its bits inverted: 0xFFF7 becomes 8 (deflate) and 0xFFFF
    // becomes 0 (stored).
    if (h.Sig == kPackSig)
        h.CompressionMethod = (s16)(h.CompressionMethod ^ 0xFFFF);
    h.LastModFileTime = (s16)le16(raw + 10);
    h.LastModFileDate = (s16)le16(raw + 12);
    h.DataDescriptorCRC32 = archiveLE32(raw + 14);
    h.DataDescriptorCompressedSize = archiveLE32(raw + 18);
    h.DataDescriptorUncompressedSize = archiveLE32(raw + 22);
    h.FilenameLength = (s16)le16(raw + 26);
    h.ExtraFieldLength = (s16)le16(raw + 28);

    const char* archiveName = File->getFileName();
    // The lengths were cast to s16, so 0x8000 and above arrive as negative numbers and are refused
    // here.
    if (h.FilenameLength < 0 || h.FilenameLength > MaxNameLength || h.ExtraFieldLength < 0) {
        os::Printer::log("Zip entry name or extra field too long, scan stopped in", archiveName, ELL_ERROR);
        return false;
    }

    if (h.FilenameLength > 0) {
        std::vector<char> name((size_t)h.FilenameLength);
        if (!readExact(File, name.data(), (u32)h.FilenameLength)) {
            os::Printer::log("Zip entry name cut short in", archiveName, ELL_ERROR);
            return false;
        }
        entry.zipFileName.assign(name.data(), name.size());
        // Lowered before the split, so that path and simpleFileName are both folded.
        if (Flags & EZRF_IGNORE_CASE)
            lowerAscii(entry.zipFileName);
        deriveEntryNames(entry.zipFileName, (Flags & EZRF_IGNORE_PATHS) != 0, entry.path, entry.simpleFileName);
    }

    if (h.ExtraFieldLength > 0) {
        // Checked against the archive size first, so the result does not hang on how seek treats a
        // position past the end.
        if (File->getPos() + h.ExtraFieldLength > ArchiveSize || !File->seek(h.ExtraFieldLength, true)) {
            os::Printer::log("Zip extra field runs past the end of", archiveName, ELL_ERROR);
            return false;
        }
    }

    if (h.GeneralBitFlag & 0x0008) {
        u8 desc[12];
        if (!readExact(File, desc, sizeof desc)) {
            os::Printer::log("Zip data descriptor cut short in", archiveName, ELL_ERROR);
            return false;
        }
        h.DataDescriptorCRC32 = archiveLE32(desc);
        h.DataDescriptorCompressedSize = archiveLE32(desc + 4);
        h.DataDescriptorUncompressedSize = archiveLE32(desc + 8);
    }

    entry.fileDataPosition = File->getPos();
    // the data must lie inside the archive: everything later reads it blindly
    if (entry.fileDataPosition < 0 || (s64)entry.fileDataPosition + h.DataDescriptorCompressedSize > (s64)ArchiveSize) {
        os::Printer::log("Zip entry data runs past the end of", archiveName, ELL_ERROR);
        return false;
    }
    // Skipping the data puts the file on the next local header, where the next call begins. The
    // entry is listed only once this has worked.
    if (!File->seek((long)h.DataDescriptorCompressedSize, true))
        return false;
    FileList.push_back(entry);
    return true;
}

const SZipFileEntry* CZipReader::getFileInfo(s32 index) const
{
    if (index < 0 || (size_t)index >= FileList.size())
        return nullptr;
    // Points into FileList, so it stays valid only as long as the reader and its list do.
    return &FileList[(size_t)index];
}

void CZipReader::setMounted(bool mounted)
{
    if (mounted)
        Flags |= EZRF_MOUNTED;
    else
        Flags &= ~(u32)EZRF_MOUNTED;
}

s32 CZipReader::findFile(const char* filename) const
{
    core::stringc key = lookupKey(filename, (Flags & EZRF_IGNORE_CASE) != 0, (Flags & EZRF_IGNORE_PATHS) != 0, true);
    // Relies on the list being ordered by simpleFileName. Among entries of equal name it lands on
    // the first one in sorted order.
    auto it = std::lower_bound(FileList.begin(), FileList.end(), key,
                               [](const SZipFileEntry& e, const core::stringc& k) { return e.simpleFileName < k; });
    if (it != FileList.end() && it->simpleFileName == key)
        return (s32)(it - FileList.begin());
    return -1;
}

IReadFile* CZipReader::openFile(const char* filename) { return openFile(findFile(filename)); }

core::stringc CZipReader::makeFullPath(const SZipFileEntry& e) const
{
    // Fixed at the time of opening, so setMounted affects only stored entries opened later.
    // Unmounted, "maps/b.txt" in "/data/a.zip" becomes "/data/a.zip/maps/b.txt".
    if (Flags & EZRF_MOUNTED)
        return e.simpleFileName;
    core::stringc full = File ? File->getFullPath() : "";
    full += '/';
    full += e.simpleFileName;
    return full;
}

IReadFile* CZipReader::openFile(s32 index)
{
    if (index < 0 || (size_t)index >= FileList.size() || !File)
        return nullptr;
    const SZipFileEntry& e = FileList[(size_t)index];
    const SZIPFileHeader& h = e.header;

    switch (h.CompressionMethod) {
    case 8: {
        const u32 csize = h.DataDescriptorCompressedSize;
        // The extra 1024 bytes below leave room for tiny streams: 10 compressed bytes may claim up
        // to 11344.
        const u32 usize = h.DataDescriptorUncompressedSize;
        // deflate cannot expand more than about 1032:1; anything beyond is a lie
        if (usize > MaxInflatedSize || (u64)usize > (u64)csize * 1032u + 1024u) {
            os::Printer::log("Zip entry claims an impossible size:", e.simpleFileName.c_str(), ELL_ERROR);
            return nullptr;
        }
        std::vector<u8> input(csize);
        {
            // Seek and read must stay together, as other openFile calls move the same file.
            // Inflating works on the private copy and runs outside the lock.
            std::lock_guard<std::mutex> guard(Lock);
            if (!File->seek(e.fileDataPosition) || (csize && !readExact(File, input.data(), csize))) {
                os::Printer::log("Could not read zip entry", e.simpleFileName.c_str(), ELL_ERROR);
                return nullptr;
            }
        }
        char* output = new char[usize ? usize : 1];
        z_stream stream;
        std::memset(&stream, 0, sizeof stream);
        stream.next_in = input.data();
        stream.avail_in = csize;
        stream.next_out = (Bytef*)output;
        stream.avail_out = usize;
        // Negative window bits select raw deflate, because zip entries carry no zlib header or
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            delete[] output;
            os::Printer::log("Error decompressing", e.simpleFileName.c_str(), ELL_ERROR);
            return nullptr;
        }
        // One call is enough, since the whole input and an output buffer of the full claimed size
        // are in place.
        int err = inflate(&stream, Z_FINISH);
        uLong produced = stream.total_out;
        inflateEnd(&stream);
        // a corrupt or short stream fails instead of handing out undefined bytes
        if (err != Z_STREAM_END || produced != usize) {
            delete[] output;
            os::Printer::log("Error decompressing", e.simpleFileName.c_str(), ELL_ERROR);
            return nullptr;
        }
        if (!crcMatches((u32)crc32(0, (const Bytef*)output, usize), h.DataDescriptorCRC32, e.simpleFileName)) {
            delete[] output;
            return nullptr;
        }
        // The early returns above delete output themselves; from here on it is passed along with
        // the file object.
        return createMemoryReadFile(output, (long)usize, e.zipFileName.c_str(), true);
    }
    case 0: {
        const u32 usize = h.DataDescriptorUncompressedSize;
        // The scan only checked the compressed size, while a stored entry is read by its
        // uncompressed size, and the header may give two different values.
        if ((s64)e.fileDataPosition + usize > (s64)ArchiveSize) {
            os::Printer::log("Zip entry runs past the end of the archive:", e.simpleFileName.c_str(), ELL_ERROR);
            return nullptr;
        }
        core::stringc fullPath = makeFullPath(e);
        std::lock_guard<std::mutex> guard(Lock);
        // Stored bytes are served straight from the archive: check them once before.
        u32 crc = 0;
        if (!File->seek(e.fileDataPosition) || !crcOfNext(File, usize, crc)) {
            os::Printer::log("Could not read zip entry", e.simpleFileName.c_str(), ELL_ERROR);
            return nullptr;
        }
        if (!crcMatches(crc, h.DataDescriptorCRC32, e.simpleFileName))
            return nullptr;
        if (!(Flags & EZRF_POOLED)) {
            // The CRC pass left the file at the end of the entry, so it has to go back to the
            // start.
            if (!File->seek(e.fileDataPosition))
                return nullptr;
            return new CLimitReadFile(File, (long)usize, e.simpleFileName.c_str(), fullPath.c_str(), true);
        }
        // The number of slots in use is also the index of the first free one.
        s32 slot = PoolSlotsInUse;
        IReadFile* handle = nullptr;
        if (slot == 0) {
            handle = File;
        } else {
            // No idle handle is left, so one is added: with 2 slots in use and one handle in Pool,
            // slot is 2 and the clone becomes Pool[1].
            if ((s32)Pool.size() == slot - 1) {
                IReadFile* c = File->clone(false);
                if (!c)
                    return nullptr;
                Pool.push_back(c);
            }
            handle = Pool[(size_t)(slot - 1)];
        }
        if (!handle->seek(e.fileDataPosition))
            return nullptr;
        // Counted only after clone and seek have worked; a failed open takes no slot, and a fresh
        // clone stays in Pool for the next one.
        ++PoolSlotsInUse;
        return new CZipPoolReadFile(this, handle, (long)usize, e.simpleFileName.c_str(), fullPath.c_str());
    }
    default:
        os::Printer::log("file has unsupported compression method.", e.simpleFileName.c_str(), ELL_ERROR);
        return nullptr;
    }
}

void CZipReader::returnPoolHandle(IReadFile* handle)
{
    std::lock_guard<std::mutex> guard(Lock);
    // Slots [0, PoolSlotsInUse) hold the handles in use (slot 0 is File, slot s is Pool[s - 1]). The
    // handle given back trades places with the last slot in use, so the free ones stay above them
    // whatever order windows go in: openFile takes the first free slot, releaseUnusedPoolHandles
    // drops from there on.
    auto slotAt = [this](s32 s) -> IReadFile*& { return s == 0 ? File : Pool[(size_t)(s - 1)]; };
    // With File = A, Pool = {B, C} and 3 slots in use, giving back A leaves File = C, Pool = {B,
    // A} and 2 in use. File can therefore end up as a clone, which works because all of them read
    // the same archive.
    const s32 last = PoolSlotsInUse - 1;
    for (s32 s = 0; s <= last && (size_t)s <= Pool.size(); ++s) {
        if (slotAt(s) == handle) {
            std::swap(slotAt(s), slotAt(last));
            break;
        }
    }
    if (PoolSlotsInUse > 0)
        --PoolSlotsInUse;
}

s32 CZipReader::releaseUnusedPoolHandles()
{
    std::lock_guard<std::mutex> guard(Lock);
    if (PoolSlotsInUse < 2)
        return 0;
    // One slot in use is File, hence the minus one. With 4 in use and 5 handles in Pool, the first
    // 3 are kept, Pool[3] and Pool[4] are dropped, and 2 is returned.
    size_t keep = (size_t)(PoolSlotsInUse - 1);
    if (keep >= Pool.size())
        return 0;
    s32 released = (s32)(Pool.size() - keep);
    for (size_t i = keep; i < Pool.size(); ++i)
        Pool[i]->drop();
    Pool.resize(keep);
    return released;
}

bool CZipReader::isValid(IReadFile* file)
{
    if (!file)
        return false;
    // Remembered so that the caller's position can be put back whether or not the signature
    // matches.
    long pos = file->getPos();
    bool ok = false;
    if (file->seek(0)) {
        u8 sig[4];
        ok = readExact(file, sig, 4) && archiveLE32(sig) == kZipSig;
    }
    file->seek(pos);
    return ok;
}

// --- pooled window ---

CZipPoolReadFile::CZipPoolReadFile(CZipReader* reader, IReadFile* handle, long size, const char* name,
                                   const char* fullPath)
    : CLimitReadFile(handle, size, name, fullPath, false), Reader(reader), Handle(handle)
{
    // Keeps the reader alive as long as the window, since the reader's destructor drops the pool
    // handles even while they are in use.
    Reader->grab();
}

CZipPoolReadFile::~CZipPoolReadFile()
{
    // Must come before drop, which may destroy the reader along with its Lock and Pool.
    Reader->returnPoolHandle(Handle);
    Reader->drop();
}

} // namespace io
} // namespace eng
