#pragma once
// A loaded scene database image and the bookkeeping of its relocation.
//
// The file stores every pointer as a file offset (plus the file's base) and
// lists the position of each such field in an offset table. Nothing is
// patched in memory here: relocation checks every listed field and resolves
// its value to a reference, a position in the view of this file or of the
// linked file registered for the other address space (bit 31). The view of a
// file read through a reader is its image without the offset table, followed
// by its external segments; an in-place view is the whole file.
#include "eng/core/IReferenceCounted.h"
#include "eng/core/engTypes.h"
#include "eng/res/FileReader.h"

#include <utility>
#include <vector>

namespace eng {
namespace res {

struct FileHeader {
    static const u32 Size = 60;
    static const u16 RelocatedFlag = 0x8000;

    u8 Magic[4] = {0, 0, 0, 0};
    u16 Flags = 0;
    u32 FileSize = 0;
    u32 OffsetTablePos = 0;
    u32 OffsetCount = 0;
    u32 Base = 0;
    u32 OffsetTableImagePos = 0;
    u32 StringTableBegin = 0;
    u32 StringTableEnd = 0;
    u32 DependencyNamePos = 0;
    u32 ExternalBlockSize = 0;
    u32 ExternalSegmentCount = 0;
    u32 SeparateSegments = 0;
    u32 OnDemandBlockSize = 0;

    // Field by field from 60 little-endian bytes.
    static FileHeader parse(const u8* bytes);
    bool hasMagic() const;
};

u32 readLE32(const u8* p);

class File {
public:
    // Bit 31 of a reference: the position lies in the linked file.
    static const u32 LinkedBit = 0x80000000u;
    // Files above this size are refused.
    static const u32 MaxFileSize = 1u << 30;
    // A file shorter than its header says is zero-filled up to this many bytes, not more.
    static const u32 MaxMissingBytes = 16u << 20;
    // Position of the root record's pointer in the header.
    static const u32 RootField = 32;

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Loads and relocates a database from a reader: 0 when valid, 1 otherwise.
    int Init(FileReader* reader, DependencyLoader* dependencies = nullptr);
    // Relocates a complete file that stays in the caller's memory: 0 when valid, 1 otherwise.
    int Init(const void* buffer, u32 size);

    bool isValid() const { return Valid; }
    const FileHeader& header() const { return Header; }
    const u8* data() const { return Data; }
    u32 size() const { return Size; }
    // The file the linked references of this one point into, or null.
    const File* linked() const { return Linked; }

    // The reference a listed pointer field at `pos` resolves to; false when the field is not listed.
    bool fieldRef(u32 pos, u32& ref) const;
    // The file and position a reference stands for.
    const File* refFile(u32 ref) const { return (ref & LinkedBit) ? Linked : this; }
    static u32 refPos(u32 ref) { return ref & ~LinkedBit; }

    // Registers this file for its address space, as loading does; the cache calls it on every hit.
    void registerSpace();

    // What owns this file; a file that links to this one keeps the owner alive.
    IReferenceCounted* Owner = nullptr;

    // Process-wide relocation registers, one file per address space.
    static u32 SizeOfHeader;
    static File* ExternalFilePtr[2];
    static u32 ExternalFileOffsetTableSize[2];

private:
    bool checkHeader(u64 actualSize);
    bool readDependency(FileReader* reader, DependencyLoader* dependencies);
    bool readSegments(FileReader* reader, u32 imageSize);
    bool segmentsFromBuffer();
    bool checkSegmentTable(const std::vector<u32>& entries);
    int relocate(const std::vector<u32>& table);
    bool relocateEntry(u32 entry);
    bool inSegmentTable(u32 r) const;
    bool fieldPosition(u32 r, u32& pos, bool& inSegment) const;
    bool valuePosition(u32 r, u32& pos) const;
    bool translateValue(u32 v, u32& ref);
    bool segmentValue(u32 r, u32& pos) const;
    u32 tableEnd() const { return Header.OffsetTablePos + 4 * Header.OffsetCount; }
    u32 blockStart() const { return Header.FileSize - Header.ExternalBlockSize - Header.OnDemandBlockSize; }
    void unregister();

    FileHeader Header;
    bool Valid = false;
    bool Relocated = false;
    std::vector<u8> Bytes;
    const u8* Data = nullptr;
    u32 Size = 0;
    // Bytes removed before the body in the view (the offset table of a file read apart).
    u32 TableShift = 0;
    std::vector<u32> SegmentOffset;
    std::vector<u32> SegmentSize;
    std::vector<u32> SegmentPos;
    // (field position, reference), sorted by position.
    std::vector<std::pair<u32, u32>> Fields;
    const File* Linked = nullptr;
};

} // namespace res
} // namespace eng
