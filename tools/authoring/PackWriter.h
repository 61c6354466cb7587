#pragma once
// Writer of the game's pack archives (zip-structured), for tests and benchmarks.
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

enum class PackMethod {
    Stored,  // method 0
    Deflate, // method 8, raw deflate
    Lzma,    // method 0, an LZMA file (13-byte header) followed by the 6-byte marker
};

enum class PackDirectory {
    Plain,      // central directory and end record last (a standard zip when nothing else is set)
    Compressed, // zlib-compressed directory block and 8-byte trailer; record offsets point at the data
    None,       // local headers only (read by the scan of local headers)
};

struct PackEntry {
    std::string name;
    std::string data;                       // the content as the reader should return it
    PackMethod method = PackMethod::Stored;
    bool reef = false;                      // "REEF" local header, method stored bit-inverted
    bool descriptor = false;                // flag bit 3: 12-byte descriptor after the extra field
    std::string extra;                      // extra field, in the local header and the record
    std::string comment;                    // record comment
    int dirMethod = -1;                     // method written in the directory record (-1: the real one)
    std::string raw;                        // when not empty: these bytes are stored instead of encoding data
};

struct PackOptions {
    PackDirectory directory = PackDirectory::Plain;
    bool localHeadersInCompressed = false;  // Compressed: still write local headers in front of the data
    std::string archiveComment;             // Plain: written after the end record
};

class PackWriter {
public:
    PackWriter& add(const PackEntry& entry);
    PackWriter& add(const std::string& name, const std::string& data, PackMethod method = PackMethod::Stored);
    std::vector<PackEntry>& entries() { return m_entries; }

    // The pack's bytes.
    std::string build(const PackOptions& options = {}) const;
    // Writes the pack to path (parent directories created); false on failure.
    bool write(const std::string& path, const PackOptions& options = {}) const;

    // Positions of the last build: local header (or data) offset per entry, and where the directory starts.
    const std::vector<uint32_t>& offsets() const { return m_offsets; }
    uint32_t directoryOffset() const { return m_directoryOffset; }

private:
    std::vector<PackEntry> m_entries;
    mutable std::vector<uint32_t> m_offsets;
    mutable uint32_t m_directoryOffset = 0;
};

// Raw deflate (no zlib header).
std::string DeflateRaw(const std::string& data, int level = 6);
// zlib stream (header, window bits 15).
std::string DeflateZlib(const std::string& data, int level = 6);
// LZMA "alone" file: properties, dictionary size, the real 64-bit size, then the stream.
std::string LzmaFile(const std::string& data, uint32_t preset = 1);
// LzmaFile followed by the pack marker bytes 00 4B 00 51 FF 56.
std::string LzmaMarked(const std::string& data, uint32_t preset = 1);
// Deterministic bytes of a given size; compressible when text is set.
std::string TestBytes(size_t size, uint32_t seed, bool text = false);
// Small packs with stored, deflated and LZMA entries, a compressed directory and a "REEF" entry with a
// data descriptor; with directoryless, also one pack without a directory.
void AddSamplePacks(std::vector<std::string>& out, bool directoryless);

} // namespace authoring
