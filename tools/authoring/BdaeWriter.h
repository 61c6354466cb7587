#pragma once
// Writes relocatable scene database files (".bdae"): a 60-byte header, the
// offset table, the string table, the records (the first block is the root
// record), then optional external segments and an on-demand block. Pointers
// are stored as the target's file offset plus the file's base and listed in
// the offset table; entry 0 lists a field that is not to be patched and the
// header field at 32 (the root) is listed too. Anything can be overridden
// afterwards to make broken files.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace authoring {

class BdaeWriter {
public:
    // A place in the file being written.
    struct Loc {
        enum Area { Header = -2, Strings = -1, Body = 0 }; // 1 + j: external segment j
        int Where = Body;
        uint32_t Off = 0;
        Loc word(uint32_t i) const { return Loc{Where, Off + 4 * i}; }
    };

    explicit BdaeWriter(uint32_t base = 0) : Base(base) {}

    static Loc header(uint32_t offset) { return Loc{Loc::Header, offset}; }
    // Zeroed room for `bytes` (rounded up to 4) in the body or in a segment (area 1 + j).
    Loc block(uint32_t bytes, int where = Loc::Body);
    // A new external segment; returns its area number. Its data starts after a header word.
    int segment();
    // A string in the string table: its characters (the length word lies before them).
    Loc string(const std::string& text);

    void put(Loc at, uint32_t value);
    void putFloat(Loc at, float value);
    void putBytes(Loc at, const void* bytes, size_t size);
    // A listed pointer field at `field` to `target` (in this file).
    void pointer(Loc field, Loc target);
    // A listed pointer field holding a raw value (a reference into another file, or a broken one).
    void pointerValue(Loc field, uint32_t value);
    // A pointer to `text` (nothing written for an empty text: a null pointer).
    void stringField(Loc field, const std::string& text);

    // The root record: the header field at 32 points at it (the body's first block).
    void setRoot(Loc root) { pointer(header(32), root); }

    // File offset and stored address (offset + base) of a place, with the layout as it stands.
    uint32_t offsetOf(Loc at) const;
    uint32_t addressOf(Loc at) const { return offsetOf(at) + Base; }
    // File offset of the on-demand block, with the layout as it stands.
    uint32_t onDemandStart() const { return blockStart() + externalSize(); }

    uint32_t Base;
    // Named first-loaded database (files with base 0 only).
    std::string Dependency;
    bool SeparateSegments = false;
    std::string OnDemand;
    // Applied to the finished file: word overrides by file offset, entry overrides by index,
    // extra raw entries appended to the table.
    std::map<uint32_t, uint32_t> WordOverrides;
    std::map<size_t, uint32_t> EntryOverrides;
    std::vector<uint32_t> ExtraEntries;

    std::string bytes() const;
    // Offset-table entry count of the finished file.
    size_t entryCount() const { return 1 + Pointers.size() + ExtraEntries.size(); }

private:
    struct Pointer {
        Loc Field;
        bool Raw;
        Loc Target;
        uint32_t Value;
    };
    std::vector<uint8_t>& area(int where);
    const std::vector<uint8_t>& area(int where) const;
    uint32_t stringsStart() const { return 60 + 4 * uint32_t(entryCount()); }
    uint32_t dependencyPos() const { return stringsStart() + uint32_t(StringBytes.size()); }
    uint32_t dependencySize() const;
    uint32_t bodyStart() const;
    uint32_t blockStart() const { return bodyStart() + uint32_t(Body.size()); }
    uint32_t segmentOffset(size_t j) const;
    uint32_t externalSize() const;
    uint32_t valueOf(const Pointer& p) const;

    std::vector<uint8_t> HeaderBytes = std::vector<uint8_t>(60);
    std::vector<uint8_t> StringBytes;
    std::vector<uint8_t> Body;
    std::vector<std::vector<uint8_t>> Segments;
    std::vector<Pointer> Pointers;
};

// Little-endian word at an offset of a written file.
void patch32(std::string& bytes, uint32_t offset, uint32_t value);
uint32_t read32(const std::string& bytes, uint32_t offset);

} // namespace authoring
