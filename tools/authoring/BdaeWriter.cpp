/*
 * Collects header, strings, body and segments in separate buffers and joins them in bytes().
 * Callers hold places as an area and an offset within it, which stay valid while the buffers grow.
 * File offsets can't be fixed earlier, because each listed pointer adds an entry to the offset
 * table and moves everything behind it. Pointers are therefore just noted while building and
 * patched into the joined output.
 */
#include "authoring/BdaeWriter.h"

#include <cassert>
#include <cstring>

namespace authoring {

namespace {

// Rounds up to a multiple of 4: 5 gives 8, while 0 and 8 stay as they are.
uint32_t round4(size_t n) { return uint32_t((n + 3) & ~size_t(3)); }

void set32(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

void append32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char(value >> (8 * i));
}

} // namespace

// Overwrites four bytes in place, so offset + 4 must not pass the end of the string.
void patch32(std::string& bytes, uint32_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(value >> (8 * i));
}

uint32_t read32(const std::string& bytes, uint32_t offset)
{
    uint32_t v = 0;
    // The cast to uint8_t comes first because a negative char would otherwise spread its sign over
    // the higher bytes.
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return v;
}

std::vector<uint8_t>& BdaeWriter::area(int where)
{
    return const_cast<std::vector<uint8_t>&>(static_cast<const BdaeWriter*>(this)->area(where));
}

const std::vector<uint8_t>& BdaeWriter::area(int where) const
{
    if (where == Loc::Header)
        return HeaderBytes;
    if (where == Loc::Strings)
        return StringBytes;
    // Segment areas count from 1, so area 1 is Segments[0]. An area number that segment() has not
    // returned makes at() throw.
    return where == Loc::Body ? Body : Segments.at(size_t(where - 1));
}

BdaeWriter::Loc BdaeWriter::block(uint32_t bytes, int where)
{
    std::vector<uint8_t>& a = area(where);
    // The new block starts at the old end of the area. In a fresh segment that is 4, which becomes
    // offset 0 below; block(6) then takes 8 bytes and the next block gets offset 8.
    Loc at{where, uint32_t(a.size())};
    // A segment's data starts after its header word.
    if (where > 0)
        at.Off -= 4;
    a.resize(a.size() + round4(bytes));
    return at;
}

int BdaeWriter::segment()
{
    // Four zero bytes for the header word. The size after the insertion is the area number, which
    // leaves 0 for the body.
    Segments.emplace_back(4, 0);
    return int(Segments.size());
}

BdaeWriter::Loc BdaeWriter::string(const std::string& text)
{
    const uint32_t at = uint32_t(StringBytes.size());
    // Resizing fills with zeros, which supplies the terminator and the padding. "abcd" takes 4 + 8
    // bytes, and its length word says 4, without the zero.
    StringBytes.resize(at + 4 + round4(text.size() + 1));
    set32(StringBytes, at, uint32_t(text.size()));
    std::memcpy(StringBytes.data() + at + 4, text.data(), text.size());
    return Loc{Loc::Strings, at + 4};
}

void BdaeWriter::put(Loc at, uint32_t value)
{
    // Adds back the 4 that block() took off for segments. The room must have been reserved before.
    set32(area(at.Where), at.Off + (at.Where > 0 ? 4 : 0), value);
}

void BdaeWriter::putFloat(Loc at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put(at, bits);
}

void BdaeWriter::putBytes(Loc at, const void* bytes, size_t size)
{
    if (size)
        std::memcpy(area(at.Where).data() + at.Off + (at.Where > 0 ? 4 : 0), bytes, size);
}

// Writes nothing yet. The value arrives in bytes(), so it replaces whatever put() stored in the
// same field.
void BdaeWriter::pointer(Loc field, Loc target) { Pointers.push_back(Pointer{field, false, target, 0}); }

void BdaeWriter::pointerValue(Loc field, uint32_t value) { Pointers.push_back(Pointer{field, true, Loc{}, value}); }

void BdaeWriter::stringField(Loc field, const std::string& text)
{
    if (!text.empty())
        pointer(field, string(text));
}

uint32_t BdaeWriter::dependencySize() const
{
    if (Base != 0)
        return 0;
    // Must match what bytes() writes for the dependency, or all later offsets shift. An
    // 8-character name takes 4 + 12 bytes, its zero included.
    return 4 + (Dependency.empty() ? 0 : round4(Dependency.size() + 1));
}

uint32_t BdaeWriter::bodyStart() const { return dependencyPos() + dependencySize(); }

// Skips the directory of 8 bytes per segment, then the segments before j. With blockStart() at 200
// and segments of 12 and 20 bytes, they start at 216 and 228, and j = 2 gives the end, 248.
uint32_t BdaeWriter::segmentOffset(size_t j) const
{
    uint32_t offset = blockStart() + 8 * uint32_t(Segments.size());
    for (size_t i = 0; i < j; ++i)
        offset += uint32_t(Segments[i].size());
    return offset;
}

uint32_t BdaeWriter::externalSize() const
{
    return Segments.empty() ? 0 : segmentOffset(Segments.size()) - blockStart();
}

// Segment places count from the data after the header word.
uint32_t BdaeWriter::offsetOf(Loc at) const
{
    switch (at.Where) {
    case Loc::Header:
        return at.Off;
    case Loc::Strings:
        return stringsStart() + at.Off;
    case Loc::Body:
        return bodyStart() + at.Off;
    default:
        return segmentOffset(size_t(at.Where - 1)) + 4 + at.Off;
    }
}

// A pointer to the start of a segment's data is stored as the segment's offset.
uint32_t BdaeWriter::valueOf(const Pointer& p) const
{
    if (p.Raw)
        return p.Value;
    // A segment at 216 with base 0 is stored as 216 in a body field, but as 220, the start of its
    // data, in a field inside a segment.
    if (p.Target.Where > 0 && p.Field.Where <= 0) {
        assert(p.Target.Off == 0 && "pointers from outside a segment designate its start");
        return segmentOffset(size_t(p.Target.Where - 1)) + Base;
    }
    return addressOf(p.Target);
}

std::string BdaeWriter::bytes() const
{
    const uint32_t ext = externalSize();
    const uint32_t fileSize = blockStart() + ext + uint32_t(OnDemand.size());
    std::vector<uint8_t> head = HeaderBytes;
    std::memcpy(head.data(), "BDAE", 4);
    const uint32_t fields[][2] = {{8, fileSize},
                                  {12, 60},
                                  {16, uint32_t(entryCount())},
                                  {20, Base},
                                  {24, 60},
                                  {28, stringsStart()},
                                  {36, Base == 0 ? dependencyPos() : 0},
                                  {44, ext},
                                  {48, uint32_t(Segments.size())},
                                  {52, SeparateSegments ? 1u : 0u},
                                  {56, uint32_t(OnDemand.size())}};
    for (const auto& f : fields)
        set32(head, f[0], f[1]);
    // By default the root is the start of the body. A pointer set by setRoot() is patched over
    // this later.
    set32(head, 32, bodyStart() + Base);

    std::string out(head.begin(), head.end());
    // The table needs exactly entryCount() entries, because stringsStart() relies on that number:
    // two pointers and one extra entry make 4, so the strings start at 60 + 16 = 76.
    std::vector<uint32_t> entries{40 + Base};
    for (const Pointer& p : Pointers)
        entries.push_back(addressOf(p.Field));
    entries.insert(entries.end(), ExtraEntries.begin(), ExtraEntries.end());
    // Done after the extra entries are in, so an override can reach those too. An index past the
    // table makes at() throw.
    for (const auto& e : EntryOverrides)
        entries.at(e.first) = e.second;
    for (uint32_t e : entries)
        append32(out, e);
    out.append(StringBytes.begin(), StringBytes.end());
    if (Base == 0) {
        append32(out, Dependency.empty() ? 0 : uint32_t(Dependency.size() + 1));
        std::string name = Dependency;
        if (!name.empty())
            name.resize(round4(name.size() + 1), '\0');
        out += name;
    }
    out.append(Body.begin(), Body.end());
    // The directory holds size and offset for each segment. These offsets are plain file offsets,
    // without Base.
    for (size_t j = 0; j < Segments.size(); ++j) {
        append32(out, uint32_t(Segments[j].size()));
        append32(out, segmentOffset(j));
    }
    for (const auto& s : Segments)
        out.append(s.begin(), s.end());
    out += OnDemand;
    // All bytes are in place by now, so offsetOf() can be used directly as an index into the
    // output.
    for (const Pointer& p : Pointers)
        patch32(out, offsetOf(p.Field), valueOf(p));
    // Last of all, so that an override wins over header fields, table entries and pointers alike.
    for (const auto& w : WordOverrides)
        patch32(out, w.first, w.second);
    return out;
}

} // namespace authoring
