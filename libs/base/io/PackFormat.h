#pragma once
// Pack archive format shared by the base library's pack readers and the engine's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One entry of a pack reader's table.
struct SPackResFileEntry {
    uint32_t hash;            // hash of the lower-cased name
    int32_t offset;           // local header, data (compressed directory) or a patch reference
    const char* name;         // NUL-terminated, in the reader's name block
    uint16_t headerSize;      // bytes from offset to the data; 0 = not known
    int16_t method;           // 0 stored, 8 deflate (already un-inverted)
    uint32_t uncompressedSize;
    uint32_t compressedSize;
};

// Trailer that marks a stored entry as an LZMA file.
extern const unsigned char LZMA_HEADER[6];

// Decodes an LZMA file with its 13-byte header held in memory. Returns a new[] array of
// outSize bytes, or null (logged) when the header or the stream is bad.
char* decodeLzmaFileWithHeader(char* data, int size, int& outSize);

namespace packfmt {

// Reads up to size bytes at an absolute offset of the pack; returns the count read.
using ReadAt = std::function<long(long offset, void* buffer, size_t size)>;

// The base reader and the engine reader differ in a few documented details.
enum class Flavor { Base, Engine };

constexpr int kMaxNameLength = 1023;
constexpr uint32_t kMaxEntries = 65536;           // entry indices travel in 16 bits in patch references
constexpr uint32_t kMaxDirectorySize = 64u << 20; // inflated directory block
constexpr uint32_t kMaxEntrySize = 1u << 30;      // decoded entry
constexpr uint32_t kMaxPos = 0x7FFFFFFFu;         // sizes and offsets travel as signed 32-bit values

struct Directory {
    std::vector<SPackResFileEntry> entries; // sorted by hash
    std::unique_ptr<char[]> names;
    int count = 0;
    bool compressed = false;
};

uint32_t hashName(const char* text);

// Builds the entry table of a pack of fileSize bytes.
void scan(long fileSize, const ReadAt& readAt, Flavor flavor, Directory& dir);

// Sorts by hash, ascending; equal hashes keep their order.
void sortEntries(std::vector<SPackResFileEntry>& entries);

// Index of the entry called name (one leading "./" dropped, case ignored), or -1.
int find(const std::vector<SPackResFileEntry>& entries, const char* name);
// Same, over the first count entries only.
int find(const std::vector<SPackResFileEntry>& entries, size_t count, const char* name);

struct LocalHeader {
    uint16_t headerSize;
    uint16_t flags;
    int16_t method;
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t nameLength;
};
// Reads the local header at offset (with its descriptor when flag bit 3 says so).
bool readLocalHeader(const ReadAt& readAt, long fileSize, long offset, LocalHeader& out);

// How an entry's content is served.
struct EntryData {
    enum Kind { Fail, Window, Memory } kind = Fail;
    long start = 0;          // Window: absolute start in the pack
    long size = 0;           // Window or Memory: size
    char* data = nullptr;    // Memory: new[] buffer
};
// Locates or decodes the content of a complete entry (header size known or not needed). Recorded
// CRC-32s are not compared; a deflate or LZMA stream that does not give the recorded size fails (logged).
EntryData openEntry(const ReadAt& readAt, long fileSize, const SPackResFileEntry& entry, const char* name);

// Reference to entry index of patch number patch: bit 31, patch in bits 16..30, index in 0..15.
constexpr int32_t patchReference(uint32_t patch, uint32_t index)
{
    return static_cast<int32_t>(0x80000000u | (patch << 16) | index);
}
constexpr uint32_t kMaxPatches = 0x8000;

// Merges the sorted table of patch number k into combined: entries found among combined's
// entries as they stood before get the patch reference, new ones are appended; one sort
// at the end. The caller has checked k and the patch's size against the limits above.
void mergePatch(std::vector<SPackResFileEntry>& combined, const std::vector<SPackResFileEntry>& patch, uint32_t k);

} // namespace packfmt
