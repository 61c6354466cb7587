#include "eng/res/File.h"

#include "eng/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace res {

u32 File::SizeOfHeader = FileHeader::Size;
File* File::ExternalFilePtr[2] = {nullptr, nullptr};
u32 File::ExternalFileOffsetTableSize[2] = {0, 0};

u32 readLE32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

namespace {

bool fail(const char* why)
{
    os::Printer::logf(ELL_ERROR, "scene database: %s", why);
    return false;
}

bool readExactly(FileReader* reader, void* buffer, u64 size)
{
    return size == 0 || (size <= u64(0x7fffffff) && reader->read(buffer, long(size)) == long(size));
}

// Reads what the file holds of size bytes; the rest of the (zeroed) buffer stays as it is.
void readSome(FileReader* reader, void* buffer, u64 size)
{
    if (size != 0 && size <= u64(0x7fffffff))
        reader->read(buffer, long(size));
}

std::vector<u32> wordsOf(const u8* bytes, u32 count)
{
    std::vector<u32> words(count);
    for (u32 i = 0; i < count; ++i)
        words[i] = readLE32(bytes + 4 * i);
    return words;
}

} // namespace

FileHeader FileHeader::parse(const u8* b)
{
    FileHeader h;
    std::memcpy(h.Magic, b, 4);
    h.Flags = u16(b[6] | b[7] << 8);
    u32* fields[] = {&h.FileSize,          &h.OffsetTablePos,    &h.OffsetCount,          &h.Base,
                     &h.OffsetTableImagePos, &h.StringTableBegin, &h.StringTableEnd,       &h.DependencyNamePos};
    for (u32 i = 0; i < 8; ++i)
        *fields[i] = readLE32(b + 8 + 4 * i);
    h.ExternalBlockSize = readLE32(b + 44);
    h.ExternalSegmentCount = readLE32(b + 48);
    h.SeparateSegments = readLE32(b + 52);
    h.OnDemandBlockSize = readLE32(b + 56);
    return h;
}

bool FileHeader::hasMagic() const { return std::memcmp(Magic, "BDAE", 4) == 0; }

File::~File() { unregister(); }

void File::unregister()
{
    for (int s = 0; s < 2; ++s)
        if (ExternalFilePtr[s] == this)
            ExternalFilePtr[s] = nullptr;
}

void File::registerSpace()
{
    const u32 space = Header.Base >> 31;
    ExternalFilePtr[space] = this;
    ExternalFileOffsetTableSize[space] = tableEnd();
    SizeOfHeader = Header.OffsetTablePos;
}

// Every size the loader relies on is checked against the file before anything is allocated.
bool File::checkHeader(u64 actualSize)
{
    if (!Header.hasMagic())
        return fail("not a scene database (bad magic)");
    // The header's size bounds the file's offsets; a file of another length is read as far as
    // the header says (what it lacks stays zero).
    if (actualSize > MaxFileSize || Header.FileSize > MaxFileSize)
        return fail("file too large");
    if (u64(Header.FileSize) > actualSize + MaxMissingBytes)
        return fail("file far shorter than its header says");
    if (Header.OffsetTablePos != FileHeader::Size)
        return fail("offset table is not after the header");
    const u64 fixed = u64(FileHeader::Size) + 4ull * Header.OffsetCount + Header.ExternalBlockSize +
                      Header.OnDemandBlockSize;
    if (fixed > Header.FileSize)
        return fail("offset table and blocks exceed the file");
    if (8ull * Header.ExternalSegmentCount > Header.ExternalBlockSize ||
        (Header.ExternalBlockSize != 0) != (Header.ExternalSegmentCount != 0))
        return fail("bad external segment count");
    return true;
}

int File::Init(FileReader* reader, DependencyLoader* dependencies)
{
    // A file relocates once; loading it again changes nothing.
    if (Relocated)
        return Valid ? 0 : 1;
    u8 head[FileHeader::Size];
    const long size = reader->getSize();
    if (size < long(FileHeader::Size) || !reader->seek(0, false) || !readExactly(reader, head, sizeof head))
        return fail("file shorter than its header"), 1;
    Header = FileHeader::parse(head);
    if (!checkHeader(u64(size)) || !readDependency(reader, dependencies))
        return 1;
    const u32 imageSize = blockStart() - 4 * Header.OffsetCount;
    std::vector<u8> table(4 * size_t(Header.OffsetCount));
    Bytes.assign(head, head + FileHeader::Size);
    Bytes.resize(imageSize);
    if (!reader->seek(FileHeader::Size, false))
        return fail("file ends early"), 1;
    readSome(reader, table.data(), table.size());
    readSome(reader, Bytes.data() + FileHeader::Size, imageSize - FileHeader::Size);
    if (!readSegments(reader, imageSize))
        return 1;
    Data = Bytes.data();
    Size = u32(Bytes.size());
    TableShift = 4 * Header.OffsetCount;
    return relocate(wordsOf(table.data(), Header.OffsetCount));
}

int File::Init(const void* buffer, u32 size)
{
    if (Relocated)
        return Valid ? 0 : 1;
    if (!buffer || size < FileHeader::Size)
        return fail("file shorter than its header"), 1;
    Data = static_cast<const u8*>(buffer);
    Size = size;
    Header = FileHeader::parse(Data);
    // In place there is nothing to fill a shorter file with: every position must lie in the bytes.
    if (!checkHeader(size) || (Header.FileSize > size && (fail("file shorter than its header says"), true)) ||
        !segmentsFromBuffer())
        return 1;
    TableShift = 0;
    return relocate(wordsOf(Data + FileHeader::Size, Header.OffsetCount));
}

// The name is read as its length rounded up to 4 bytes into a 256-byte buffer and must end there.
bool File::readDependency(FileReader* reader, DependencyLoader* dependencies)
{
    if (Header.Base != 0)
        return true;
    u8 word[4];
    if (u64(Header.DependencyNamePos) + 4 > Header.FileSize || !reader->seek(Header.DependencyNamePos, false) ||
        !readExactly(reader, word, 4))
        return fail("dependency name outside the file");
    const u32 length = readLE32(word);
    if (length < 2)
        return true;
    const u64 padded = (u64(length) + 3) & ~u64(3);
    char name[256];
    if (padded > sizeof name || Header.DependencyNamePos + 4 + padded > Header.FileSize ||
        !readExactly(reader, name, padded))
        return fail("dependency name too long or outside the file");
    if (!std::memchr(name, 0, size_t(padded)))
        return fail("dependency name without its end");
    if (dependencies)
        dependencies->loadDependency(name);
    return true;
}

// The segments follow each other right after their table and fill the external block.
bool File::checkSegmentTable(const std::vector<u32>& entries)
{
    const u32 count = Header.ExternalSegmentCount;
    u64 next = u64(blockStart()) + 8ull * count;
    for (u32 i = 0; i < count; ++i) {
        const u32 size = entries[2 * i], offset = entries[2 * i + 1];
        if (offset != next || size < 4)
            return fail("bad external segment table");
        SegmentSize.push_back(size);
        SegmentOffset.push_back(offset);
        next += size;
    }
    if (next != u64(blockStart()) + Header.ExternalBlockSize)
        return fail("external segments do not fill their block");
    return true;
}

bool File::readSegments(FileReader* reader, u32 imageSize)
{
    const u32 count = Header.ExternalSegmentCount;
    if (count == 0)
        return true;
    std::vector<u8> table(8 * size_t(count));
    if (!reader->seek(blockStart(), false) || !readExactly(reader, table.data(), table.size()))
        return fail("file ends early");
    if (!checkSegmentTable(wordsOf(table.data(), 2 * count)))
        return false;
    Bytes.resize(size_t(imageSize) + Header.ExternalBlockSize - 8 * count);
    for (u32 i = 0; i < count; ++i)
        SegmentPos.push_back(imageSize + (SegmentOffset[i] - SegmentOffset[0]));
    if (!Header.SeparateSegments) {
        readSome(reader, Bytes.data() + imageSize, Bytes.size() - imageSize);
        return true;
    }
    for (u32 i = 0; i < count; ++i)
        readSome(reader, Bytes.data() + SegmentPos[i], SegmentSize[i]);
    return true;
}

bool File::segmentsFromBuffer()
{
    const u32 count = Header.ExternalSegmentCount;
    if (count == 0)
        return true;
    if (!checkSegmentTable(wordsOf(Data + blockStart(), 2 * count)))
        return false;
    SegmentPos = SegmentOffset;
    return true;
}

int File::relocate(const std::vector<u32>& table)
{
    if (Relocated)
        return Valid ? 0 : 1;
    Relocated = true;
    registerSpace();
    Fields.clear();
    // A file marked as relocated already is taken as it stands: none of its fields is resolved.
    if (Header.Flags & FileHeader::RelocatedFlag) {
        Valid = true;
        return 0;
    }
    Fields.reserve(table.size());
    // Entry 0 designates a field that stays as stored.
    for (size_t i = 1; i < table.size(); ++i)
        if (!relocateEntry(table[i])) {
            unregister();
            return 1;
        }
    std::sort(Fields.begin(), Fields.end());
    for (size_t i = 1; i < Fields.size(); ++i)
        if (Fields[i].first == Fields[i - 1].first) {
            unregister();
            return fail("a pointer field is listed twice"), 1;
        }
    Valid = true;
    return 0;
}

bool File::relocateEntry(u32 entry)
{
    const u32 r = entry - Header.Base;
    // A field in the other address space is not this file's to change; a word of the segment
    // table is left alone as well.
    if (r > Header.FileSize || inSegmentTable(r))
        return true;
    u32 pos = 0;
    bool inSegment = false;
    if (!fieldPosition(r, pos, inSegment))
        return fail("offset table entry outside the file");
    const u32 value = readLE32(Data + pos);
    u32 ref = 0;
    const u32 vr = value - Header.Base;
    if (inSegment && vr > blockStart() && vr <= Header.FileSize) {
        if (!segmentValue(vr, ref))
            return fail("pointer into no segment");
    } else if (!translateValue(value, ref)) {
        return fail("pointer outside its file");
    }
    Fields.emplace_back(pos, ref);
    return true;
}

bool File::inSegmentTable(u32 r) const
{
    const u32 start = blockStart();
    return Header.ExternalBlockSize != 0 && r >= start && u64(r) < start + 8ull * Header.ExternalSegmentCount;
}

// Where a listed field lies in the view; it must be whole (fields need not be aligned).
bool File::fieldPosition(u32 r, u32& pos, bool& inSegment) const
{
    inSegment = false;
    if (r + 4 <= FileHeader::Size) {
        pos = r;
        return true;
    }
    if (r < tableEnd())
        return false;
    if (u64(r) + 4 <= blockStart()) {
        pos = r - TableShift;
        return true;
    }
    for (size_t j = 0; j < SegmentOffset.size(); ++j)
        if (r >= SegmentOffset[j] && u64(r) + 4 <= u64(SegmentOffset[j]) + SegmentSize[j]) {
            pos = SegmentPos[j] + (r - SegmentOffset[j]);
            inSegment = true;
            return true;
        }
    return false;
}

// Where a stored offset (already without the base) points in the view.
bool File::valuePosition(u32 r, u32& pos) const
{
    if (r < FileHeader::Size) {
        pos = r;
        return true;
    }
    if (r < tableEnd())
        return false;
    if (r <= blockStart()) {
        pos = r - TableShift;
        return pos <= Size;
    }
    // A pointer to a segment designates the data after its header word.
    for (size_t k = 0; k < SegmentOffset.size(); ++k)
        if (SegmentOffset[k] == r) {
            pos = SegmentPos[k] + 4;
            return true;
        }
    return false;
}

// A value stored inside a segment may point anywhere into a segment.
bool File::segmentValue(u32 r, u32& ref) const
{
    for (size_t k = 0; k < SegmentOffset.size(); ++k)
        if (r >= SegmentOffset[k] && r - SegmentOffset[k] < SegmentSize[k]) {
            ref = SegmentPos[k] + (r - SegmentOffset[k]);
            return true;
        }
    return false;
}

// Offsets beyond this file belong to the file registered for the other address space.
bool File::translateValue(u32 v, u32& ref)
{
    const u32 r = v - Header.Base;
    if (r <= Header.FileSize) {
        u32 pos = 0;
        if (!valuePosition(r, pos))
            return false;
        ref = pos;
        return true;
    }
    const File* other = ExternalFilePtr[v >> 31];
    if (!other || other == this || (Linked && Linked != other))
        return false;
    const u32 otherR = v - other->Header.Base;
    u32 pos = 0;
    if (otherR > other->Header.FileSize || !other->valuePosition(otherR, pos) || pos >= LinkedBit)
        return false;
    Linked = other;
    ref = LinkedBit | pos;
    return true;
}

bool File::fieldRef(u32 pos, u32& ref) const
{
    auto it = std::lower_bound(Fields.begin(), Fields.end(), std::make_pair(pos, 0u));
    if (it == Fields.end() || it->first != pos)
        return false;
    ref = it->second;
    return true;
}

} // namespace res
} // namespace eng
