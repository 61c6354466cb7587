/*
 * Turns the directory of a pack file into a hash-sorted entry table, looks names up in it and
 * serves an entry's content. scan reads the table from a plain or a zlib-packed directory, or
 * walks the local headers when the directory cannot be used, and sorts it last because find does a
 * binary search. mergePatch lays a patch's table over a combined one by storing patch references
 * in the offsets. openEntry then checks an entry's sizes and yields either a range of the pack or
 * a decoded buffer. File access goes through the caller's ReadAt, and the code holds no reader
 * state of its own.
 */
#include "base/io/PackFormat.h"
#include "base/io/LzmaDecoder.h"
#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <lzma.h>
#include <strings.h>
#include <zlib.h>

const unsigned char LZMA_HEADER[6] = {0x00, 0x4B, 0x00, 0x51, 0xFF, 0x56};

namespace {

constexpr uint32_t kSigEnd = 0x06054b50;
constexpr uint32_t kSigDir = 0x02014b50;
constexpr uint32_t kSigLocal = 0x04034b50;
constexpr uint32_t kSigReef = 0x46454552; // "REEF"
// 512 MiB still fits the int in which decodeLzmaFileWithHeader reports its output size.
constexpr uint32_t kMaxLzmaOutput = 512u << 20;

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p)
{
    // The casts come before the shifts because a byte promotes to int, and shifting 0x80 or more
    // left by 24 would overflow it.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadExact(const packfmt::ReadAt& readAt, long offset, void* buffer, size_t size)
{
    // A short read counts as failure, so callers never parse a partly filled buffer.
    return readAt(offset, buffer, size) == static_cast<long>(size);
}

// Room for the name and its NUL, rounded up to a multiple of 4: length 3 takes 4 bytes, length 4
// takes 8.
size_t NameSlot(size_t length) { return (length + 4) & ~static_cast<size_t>(3); }

// Folds ASCII letters only, independent of the locale, so stored names and lookups hash alike on
// any device. dst needs length + 1 bytes.
void LowerInto(char* dst, const char* src, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const char c = src[i];
        dst[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    dst[length] = '\0';
}

// Inflates exactly outSize bytes; anything else (stream error, short or long stream) fails.
bool Inflate(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize, int windowBits, int* code)
{
    // The whole input and output are handed over at once, so a single inflate call with Z_FINISH
    // must reach the end of the stream. windowBits of 15 expects a zlib wrapper, -15 a raw deflate
    // stream.
    z_stream zs{};
    *code = inflateInit2(&zs, windowBits);
    if (*code != Z_OK)
        return false;
    zs.next_in = const_cast<unsigned char*>(in);
    zs.avail_in = static_cast<uInt>(inSize);
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(outSize);
    *code = inflate(&zs, Z_FINISH);
    // Z_STREAM_END rules out a stream too long for the buffer; the total_out test rules out one
    // that ends early.
    const bool ok = *code == Z_STREAM_END && zs.total_out == outSize;
    inflateEnd(&zs);
    return ok;
}

// An entry whose name still lies in a buffer of the caller. That buffer must live until
// BuildNameBlock has copied the name.
struct Pending {
    SPackResFileEntry entry;
    const char* rawName; // name bytes as stored
    uint16_t nameLength;
};

// Copies the names into one block of slots and points the entries at them.
void BuildNameBlock(std::vector<Pending>& pending, bool lower, packfmt::Directory& dir)
{
    // The total is taken first so that the block is allocated once and never moves; the name
    // pointers put into the entries depend on that.
    size_t total = 0;
    for (const Pending& p : pending)
        total += NameSlot(p.nameLength);
    dir.names.reset(new char[total ? total : 1]());
    dir.entries.clear();
    dir.entries.reserve(pending.size());
    size_t at = 0;
    for (Pending& p : pending) {
        char* slot = dir.names.get() + at;
        if (lower)
            LowerInto(slot, p.rawName, p.nameLength);
        else {
            std::memcpy(slot, p.rawName, p.nameLength);
            slot[p.nameLength] = '\0';
        }
        p.entry.name = slot;
        dir.entries.push_back(p.entry);
        at += NameSlot(p.nameLength);
    }
}

// The caller must have checked length against kMaxNameLength, since the name is lowered into a
// fixed stack buffer.
uint32_t HashLowered(const char* raw, size_t length)
{
    char buf[packfmt::kMaxNameLength + 1];
    LowerInto(buf, raw, length);
    return packfmt::hashName(buf);
}

// Walks the local headers from the start of the pack.
void ScanLocalHeaders(long fileSize, const packfmt::ReadAt& readAt, packfmt::Directory& dir)
{
    // Drops whatever the directory attempt left behind. compressed goes back to false because the
    // offsets gathered here point at local headers, not at data.
    dir.entries.clear();
    dir.names.reset();
    dir.count = 0;
    dir.compressed = false;

    std::vector<Pending> pending;
    // Owns the names until the block is built. Growing the vector moves the pointers but not the
    // characters, so rawName in pending stays valid.
    std::vector<std::unique_ptr<char[]>> rawNames;
    long pos = 0;
    // 30 bytes is the fixed part of a local header. The walk ends at the first thing that is not a
    // usable header, such as the central directory, and keeps the entries found up to there.
    while (pos + 30 <= fileSize && pending.size() < packfmt::kMaxEntries) {
        packfmt::LocalHeader lh{};
        if (!packfmt::readLocalHeader(readAt, fileSize, pos, lh))
            break;
        if (lh.nameLength > packfmt::kMaxNameLength)
            break;
        std::unique_ptr<char[]> name(new char[lh.nameLength + 1]);
        if (!ReadExact(readAt, pos + 30, name.get(), lh.nameLength))
            break;
        name[lh.nameLength] = '\0';
        // The next header follows the packed data directly. With a header at 0, a 5-byte name, no
        // extra field and 100 packed bytes, headerSize is 35 and next is 135.
        const long next = pos + lh.headerSize + static_cast<long>(lh.compressedSize);
        if (next > fileSize || pos > static_cast<long>(packfmt::kMaxPos))
            break;
        Pending p{};
        p.entry.hash = HashLowered(name.get(), lh.nameLength);
        p.entry.offset = static_cast<int32_t>(pos);
        p.entry.headerSize = lh.headerSize;
        p.entry.method = lh.method;
        p.entry.uncompressedSize = lh.uncompressedSize;
        p.entry.compressedSize = lh.compressedSize;
        p.rawName = name.get();
        p.nameLength = lh.nameLength;
        pending.push_back(p);
        rawNames.push_back(std::move(name));
        pos = next;
    }
    dir.count = static_cast<int>(pending.size());
    // Names keep their stored case here, unlike those from a directory. Lookups still work because
    // the hash is of the lowered name and find compares without case.
    if (!pending.empty())
        BuildNameBlock(pending, false, dir);
}

// Parses count central directory records. False when a record is missing or malformed.
bool ParseRecords(const unsigned char* recs, size_t recsSize, uint32_t count, long fileSize,
                  const packfmt::ReadAt& readAt, packfmt::Flavor flavor, bool compressed, std::vector<Pending>& out)
{
    out.clear();
    out.reserve(count);
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes recsSize, so the unsigned subtraction cannot wrap.
        if (recsSize - at < 46)
            return false;
        const unsigned char* r = recs + at;
        if (U32(r) != kSigDir)
            return false;
        const uint16_t nameLen = U16(r + 28), extraLen = U16(r + 30), commentLen = U16(r + 32);
        // The lengths are signed 16-bit fields; names are lower-cased in a 1,024-byte buffer.
        if (nameLen > packfmt::kMaxNameLength || extraLen > 0x7FFF || commentLen > 0x7FFF)
            return false;
        const size_t recLen = 46u + nameLen + extraLen + commentLen;
        if (recsSize - at < recLen)
            return false;
        const uint32_t offset = U32(r + 42);
        Pending p{};
        // Bit 31 of an entry's offset marks a patch reference, so a stored offset must stay at or
        // below kMaxPos; the check further down enforces it.
        p.entry.offset = static_cast<int32_t>(offset);
        p.entry.method = static_cast<int16_t>(U16(r + 10));
        p.entry.uncompressedSize = U32(r + 24);
        p.entry.compressedSize = U32(r + 20);
        p.entry.headerSize = 0;
        // An offset past the end fails that entry when it is opened, not the whole directory.
        if (offset > packfmt::kMaxPos)
            return false;
        // In a plain directory the offset leads to a local header, whose length must be read to
        // find the data. In a compressed directory it leads to the data itself, so headerSize
        // stays 0 and offset + headerSize is right in both cases.
        if (!compressed) {
            packfmt::LocalHeader lh{};
            if (!packfmt::readLocalHeader(readAt, fileSize, offset, lh))
                return false;
            p.entry.headerSize = lh.headerSize;
            // Base takes method and sizes from the local header in each case; Engine keeps the
            // directory's values unless flag bit 3 is set.
            if (flavor == packfmt::Flavor::Base || (lh.flags & 8)) {
                p.entry.method = lh.method;
                p.entry.uncompressedSize = lh.uncompressedSize;
                p.entry.compressedSize = lh.compressedSize;
            }
        }
        p.entry.hash = HashLowered(reinterpret_cast<const char*>(r + 46), nameLen);
        p.rawName = reinterpret_cast<const char*>(r + 46);
        p.nameLength = nameLen;
        out.push_back(p);
        at += recLen;
    }
    return true;
}

} // namespace

namespace packfmt {

uint32_t hashName(const char* text)
{
    return hashStringSimple(text);
}

// Fields of out may already be changed when this returns false, so use them only on success.
bool readLocalHeader(const ReadAt& readAt, long fileSize, long offset, LocalHeader& out)
{
    unsigned char h[30];
    if (offset < 0 || offset + 30 > fileSize || !ReadExact(readAt, offset, h, 30))
        return false;
    const uint32_t sig = U32(h);
    if (sig != kSigLocal && sig != kSigReef)
        return false;
    out.flags = U16(h + 6);
    uint16_t method = U16(h + 8);
    // Headers with this signature store the method with its bits inverted: 0xFFFF becomes 0
    // (stored) and 0xFFF7 becomes 8 (deflate).
    if (sig == kSigReef)
        method ^= 0xFFFF;
    out.method = static_cast<int16_t>(method);
    out.compressedSize = U32(h + 18);
    out.uncompressedSize = U32(h + 22);
    out.nameLength = U16(h + 26);
    const uint16_t extraLen = U16(h + 28);
    uint32_t headerSize = 30u + out.nameLength + extraLen;
    // The 12-byte descriptor is read between the extra field and the data, and its sizes replace
    // those of the header. It counts as part of the header: a 5-byte name without extra field
    // gives 30 + 5 + 12 = 47.
    if (out.flags & 8) {
        unsigned char d[12];
        if (!ReadExact(readAt, offset + headerSize, d, 12))
            return false;
        out.compressedSize = U32(d + 4);
        out.uncompressedSize = U32(d + 8);
        headerSize += 12;
    }
    // The size has to fit the 16-bit headerSize field of the entry table.
    if (headerSize > 0xFFFF || offset + static_cast<long>(headerSize) > fileSize)
        return false;
    out.headerSize = static_cast<uint16_t>(headerSize);
    return true;
}

void sortEntries(std::vector<SPackResFileEntry>& entries)
{
    // Stability matters for duplicate names: find returns the first match, which is then the one
    // that came first before sorting.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SPackResFileEntry& a, const SPackResFileEntry& b) { return a.hash < b.hash; });
}

int find(const std::vector<SPackResFileEntry>& entries, const char* name)
{
    return find(entries, entries.size(), name);
}

int find(const std::vector<SPackResFileEntry>& entries, size_t count, const char* name)
{
    if (!name)
        return -1;
    // "./UI/Main.png" is looked up as "ui/main.png". Further "./" prefixes stay part of the name.
    if (name[0] == '.' && name[1] == '/')
        name += 2;
    const size_t len = std::strlen(name);
    if (len > kMaxNameLength)
        return -1;
    char lowered[kMaxNameLength + 1];
    LowerInto(lowered, name, len);
    const uint32_t h = hashName(lowered);
    count = std::min(count, entries.size());
    auto first = entries.begin();
    auto last = entries.begin() + static_cast<long>(count);
    auto it = std::lower_bound(first, last, h, [](const SPackResFileEntry& e, uint32_t v) { return e.hash < v; });
    // Different names can share a hash, so each entry of the equal run is compared by name.
    for (; it != last && it->hash == h; ++it) {
        if (strcasecmp(it->name, lowered) == 0)
            return static_cast<int>(it - first);
    }
    return -1;
}

void scan(long fileSize, const ReadAt& readAt, Flavor flavor, Directory& dir)
{
    dir.entries.clear();
    dir.names.reset();
    dir.count = 0;
    dir.compressed = false;
    if (fileSize < 22)
        return;

    unsigned char end[22];
    if (!ReadExact(readAt, fileSize - 22, end, sizeof end))
        return;

    std::unique_ptr<unsigned char[]> block; // directory records
    size_t blockSize = 0;
    uint32_t count = 0;
    bool usable = false;

    // The end record is recognised only in the last 22 bytes of the file; anything else there is
    // taken for a compressed directory.
    if (U32(end) == kSigEnd) {
        count = U16(end + 10);
        const uint32_t dirSize = U32(end + 12), dirOffset = U32(end + 16);
        // The sum is made in 64 bits so that large values cannot wrap around, and the directory
        // must end before the end record.
        if (static_cast<uint64_t>(dirOffset) + dirSize <= static_cast<uint64_t>(fileSize - 22)) {
            block.reset(new unsigned char[dirSize ? dirSize : 1]);
            blockSize = dirSize;
            usable = ReadExact(readAt, dirOffset, block.get(), dirSize);
        }
    } else {
        dir.compressed = true;
        unsigned char trailer[8];
        if (!ReadExact(readAt, fileSize - 8, trailer, 8))
            return;
        // The file ends with the packed block, its inflated size u and its packed size z. For a
        // 10000-byte file with z = 1000 the block starts at 8992.
        const uint32_t u = U32(trailer), z = U32(trailer + 4);
        // The trailer must fit the file, and the block must hold an end record and stay reasonable.
        const bool fits = z > 0 && static_cast<uint64_t>(z) + 8 <= static_cast<uint64_t>(fileSize) && u >= 22 &&
                          u <= kMaxDirectorySize && u <= static_cast<uint64_t>(z) * 1032u + 64u;
        if (fits) {
            // Deflate expands at most about 1032 to 1, so the check above refuses impossible
            // values of u before this memory is claimed.
            std::unique_ptr<unsigned char[]> in(new unsigned char[z]);
            block.reset(new unsigned char[u]);
            int code = 0;
            if (ReadExact(readAt, fileSize - 8 - z, in.get(), z) && Inflate(in.get(), z, block.get(), u, 15, &code)) {
                // The inflated block is the records followed by their own 22-byte end record.
                const unsigned char* inner = block.get() + u - 22;
                if (U32(inner) == kSigEnd) {
                    count = U16(inner + 10);
                    blockSize = u - 22;
                    usable = true;
                }
            } else {
                LOG_E("Pack directory does not inflate (zlib %d)", code);
            }
        } else {
            LOG_E("Pack directory trailer does not fit the file (%u, %u of %ld bytes)", u, z, fileSize);
        }
        // Engine leaves the table empty here, with compressed still set, while Base goes on to the
        // local headers.
        if (!usable && flavor == Flavor::Engine)
            return;
    }

    std::vector<Pending> pending;
    // The pending names point into block, which therefore has to outlive BuildNameBlock.
    if (usable && ParseRecords(block.get(), blockSize, count, fileSize, readAt, flavor, dir.compressed, pending)) {
        dir.count = static_cast<int>(count);
        BuildNameBlock(pending, true, dir);
    } else {
        if (usable)
            LOG_E("Pack directory is corrupt; reading the local headers");
        ScanLocalHeaders(fileSize, readAt, dir);
    }
    sortEntries(dir.entries);
}

void mergePatch(std::vector<SPackResFileEntry>& combined, const std::vector<SPackResFileEntry>& patch, uint32_t k)
{
    // Only this leading part is in hash order while new entries are being appended, so the
    // searches stop there.
    const size_t sorted = combined.size();
    bool appended = false;
    for (size_t i = 0; i < patch.size(); ++i) {
        const int found = find(combined, sorted, patch[i].name);
        if (found >= 0) {
            // The entry keeps its name, hash and sizes; only the offset changes. Entry 5 of patch
            // 2 becomes 0x80020005.
            combined[static_cast<size_t>(found)].offset = patchReference(k, static_cast<uint32_t>(i));
        } else {
            // The copy shares the name pointer, so the patch's name block must live as long as
            // combined uses it.
            SPackResFileEntry e = patch[i];
            e.offset = patchReference(k, static_cast<uint32_t>(i));
            combined.push_back(e);
            appended = true;
        }
    }
    if (appended)
        sortEntries(combined);
}

EntryData openEntry(const ReadAt& readAt, long fileSize, const SPackResFileEntry& e, const char* name)
{
    EntryData result;
    // A negative offset is a patch reference; the caller has to resolve it to the patch's own
    // entry first.
    if (e.offset < 0)
        return result;
    const long data = static_cast<long>(e.offset) + e.headerSize;
    if (e.method == 8) {
        const uint32_t zsize = e.compressedSize, usize = e.uncompressedSize;
        // The ratio limit is applied before allocating: 100 packed bytes may claim at most 103264
        // bytes of output.
        if (data + static_cast<long>(zsize) > fileSize || usize > kMaxEntrySize ||
            usize > static_cast<uint64_t>(zsize) * 1032u + 64u) {
            LOG_E("Pack entry %s has bad sizes (%u, %u)", name, zsize, usize);
            return result;
        }
        std::unique_ptr<unsigned char[]> in(new unsigned char[zsize ? zsize : 1]());
        std::unique_ptr<char[]> out(new char[usize ? usize : 1]);
        if (!ReadExact(readAt, data, in.get(), zsize)) {
            LOG_E("Pack entry %s cannot be read", name);
            return result;
        }
        int code = 0;
        if (!Inflate(in.get(), zsize, reinterpret_cast<unsigned char*>(out.get()), usize, -15, &code)) {
            LOG_E("Pack entry %s does not inflate to %u bytes (zlib %d)", name, usize, code);
            return result;
        }
        result.kind = EntryData::Memory;
        // Ownership passes to the caller, who frees the buffer with delete[].
        result.data = out.release();
        result.size = usize;
        return result;
    }
    if (e.method != 0) {
        LOG_E("Pack entry %s has unknown method %d", name, e.method);
        return result;
    }
    const long n = e.uncompressedSize;
    if (n > static_cast<long>(kMaxPos) || data + n > fileSize) {
        LOG_E("Pack entry %s lies outside its pack", name);
        return result;
    }
    // The marker takes 6 bytes, so a shorter entry, or one of just 6, is served as plain data.
    if (n >= 7) {
        unsigned char marker[6];
        if (!ReadExact(readAt, data + n - 6, marker, 6)) {
            LOG_E("Pack entry %s cannot be read", name);
            return result;
        }
        if (std::memcmp(marker, LZMA_HEADER, 6) == 0) {
            const long m = n - 6;
            if (m < 13) {
                LOG_E("LZMA Decode error: %s", name);
                return result;
            }
            // This is the thread's shared scratch buffer. It stays valid through the decode below,
            // which may free it at its end, so packed must not be used after that.
            char* packed = LzmaDecoder::forThisThread().input(static_cast<size_t>(m));
            if (!ReadExact(readAt, data, packed, static_cast<size_t>(m))) {
                LOG_E("Pack entry %s cannot be read", name);
                return result;
            }
            if (U32(reinterpret_cast<unsigned char*>(packed) + 5) == 0)
                return result; // an empty LZMA file is refused without a message
            int outSize = 0;
            char* decoded = decodeLzmaFileWithHeader(packed, static_cast<int>(m), outSize);
            if (!decoded) {
                LOG_E("LZMA Decode error: %s", name);
                return result;
            }
            result.kind = EntryData::Memory;
            result.data = decoded;
            result.size = outSize;
            return result;
        }
    }
    // A stored entry is not copied: the caller gets its range within the pack and reads it from
    // there.
    result.kind = EntryData::Window;
    result.start = data;
    result.size = n;
    return result;
}

} // namespace packfmt

char* decodeLzmaFileWithHeader(char* data, int size, int& outSize)
{
    outSize = 0;
    if (!data || size < 13)
        return nullptr;
    const auto* h = reinterpret_cast<const unsigned char*>(data);
    // The output size is taken from the low four of the header's eight size bytes. A header with
    // all of them 0xFF, meaning unknown size, fails the limit below.
    const uint32_t out = U32(h + 5);
    if (out == 0)
        return nullptr;
    // The properties byte is (pb * 5 + lp) * 9 + lc, which is at most (4 * 5 + 4) * 9 + 8 = 224.
    if (h[0] > 224) {
        LOG_E("LZMA decode error: prop0 error %d!", h[0]);
        return nullptr;
    }
    if (out > kMaxLzmaOutput) {
        LOG_E("LZMA decode error result %d", static_cast<int>(LZMA_MEMLIMIT_ERROR));
        return nullptr;
    }
    std::unique_ptr<char[]> result(new char[out]);
    // Only the properties byte of the header is passed on; decode chooses its own dictionary size
    // and writes a new header.
    const lzma_ret ret = LzmaDecoder::forThisThread().decode(h[0], h + 13, static_cast<size_t>(size) - 13,
                                                             reinterpret_cast<uint8_t*>(result.get()), out);
    if (ret != LZMA_STREAM_END) {
        LOG_E("LZMA decode error result %d", static_cast<int>(ret));
        return nullptr;
    }
    outSize = static_cast<int>(out);
    return result.release();
}
