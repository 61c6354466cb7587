/*
 * Reads records out of a database file by word index, following pointers through the file's offset
 * table into the same file or a linked one. Reads go through bytes(), which checks them against
 * the file size. The first failure clears Ok, and later reads then give zero, null or false, so
 * callers can read a whole record and test the outcome once.
 */
#include "eng/collada/RecordReader.h"

#include "eng/os/Printer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace eng {
namespace collada {

namespace {
// Bounds the recursion, so that deeply nested records cannot use up the stack.
const u32 MaxDepth = 64;
}

RecordReader::RecordReader(const res::File& file, RecordTable& own, RecordTable* linked)
    : Top(file), Own(own), Linked(linked)
{
    // Arrays that do not share bytes cannot add up to more than the two files hold. arrayStart
    // charges each one to this sum, which ends loops and heavy sharing.
    Budget = u64(file.size()) + (file.linked() ? file.linked()->size() : 0);
}

RecordReader::~RecordReader()
{
    // After a failed read, the entries listed in Lent are taken out of the linked table again, so
    // that later users of that table do not find them.
    if (!Ok && Linked)
        for (const RecordTable::Key& key : Lent)
            Linked->erase(key);
}

std::shared_ptr<void> RecordReader::reuse(const RecordTable::Entry& entry, std::type_index kind)
{
    if (entry.Kind != kind)
        return failed("a record read as two kinds"), nullptr;
    // An entry that is not done is still being read further up the call chain, so meeting it again
    // means the record leads back to itself.
    if (!entry.Done)
        return failed("records refer to each other in a cycle"), nullptr;
    return entry.Record;
}

// Logs only the first failure, as those that follow are usually its consequences. The result is
// false so that callers can return it directly.
bool RecordReader::failed(const char* what)
{
    if (Ok)
        os::Printer::logf(ELL_ERROR, "scene database: bad record (%s)", what);
    Ok = false;
    return false;
}

bool RecordReader::root(Rec& out)
{
    Rec header{&Top, 0};
    // RootField is a byte offset while pointer() counts words of 4 bytes.
    return pointer(header, res::File::RootField / 4, out) || failed("no root record");
}

const u8* RecordReader::bytes(const Rec& r, u64 size)
{
    // The 64-bit sum keeps a large position plus size from wrapping back into the file.
    if (!Ok || !r.File || u64(r.Pos) + size > r.File->size()) {
        failed("outside the file");
        return nullptr;
    }
    return r.File->data() + r.Pos;
}

bool RecordReader::has(const Rec& r, u32 words) { return bytes(r, 4ull * words) != nullptr; }

u32 RecordReader::rawWord(const Rec& r, u32 index)
{
    const u8* p = bytes(r.at(index), 4);
    return p ? res::readLE32(p) : 0;
}

// A number where the file stores a pointer: the record is not of the kind the reader expects.
u32 RecordReader::word(const Rec& r, u32 index)
{
    const u32 value = rawWord(r, index);
    u32 ref = 0;
    if (Ok && r.File->fieldRef(r.at(index).Pos, ref))
        return failed("a number where a pointer is stored"), 0;
    return value;
}

f32 RecordReader::real(const Rec& r, u32 index)
{
    const u32 bits = word(r, index);
    f32 value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void RecordReader::reals(const Rec& r, u32 index, f32* out, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        out[i] = real(r, index + i);
}

// False has two meanings: a stored null leaves Ok set, while a damaged pointer clears it. The
// target comes from the offset table, and a non-zero value without an entry there is an error.
bool RecordReader::pointer(const Rec& r, u32 index, Rec& out)
{
    const Rec field = r.at(index);
    const u32 stored = rawWord(r, index);
    if (!Ok)
        return false;
    u32 ref = 0;
    if (!field.File->fieldRef(field.Pos, ref))
        return stored == 0 ? false : failed("pointer not in the offset table");
    out.File = field.File->refFile(ref);
    out.Pos = res::File::refPos(ref);
    return out.File != nullptr || failed("pointer into a file that is not loaded");
}

bool RecordReader::string(const Rec& r, u32 index, std::string& out)
{
    Rec chars;
    out.clear();
    if (!pointer(r, index, chars))
        return false;
    // The length is in the word before the characters, so a string this near the start has no room
    // for one.
    if (chars.Pos < 4)
        return failed("string without its length");
    const u32 length = word(Rec{chars.File, chars.Pos - 4}, 0);
    // Asks for one byte more than the length, for the closing zero: "rock" has length 4 and needs
    // 5 bytes.
    const u8* p = bytes(chars, u64(length) + 1);
    if (!p || p[length] != 0)
        return failed("string without its end");
    out.assign(reinterpret_cast<const char*>(p), length);
    return true;
}

std::string RecordReader::string(const Rec& r, u32 index)
{
    std::string out;
    string(r, index, out);
    return out;
}

const u8* RecordReader::block(const Rec& r, u32 index, u64 size)
{
    Rec target;
    if (!pointer(r, index, target))
        return nullptr;
    return bytes(target, size);
}

// Expects the count at index and the pointer in the next word. An empty array returns 0 without
// looking at its pointer, but a count with a null pointer is a failure. Ten records of 3 words
// take 120 bytes from Budget.
u32 RecordReader::arrayStart(const Rec& r, u32 index, u32 recordWords, Rec& first)
{
    const u32 count = word(r, index);
    if (!Ok || count == 0)
        return 0;
    const u64 size = 4ull * recordWords * count;
    if (!pointer(r, index + 1, first) || !bytes(first, size))
        return failed("array outside the file"), 0;
    if (size > Budget)
        return failed("records shared or nested in a loop"), 0;
    Budget -= size;
    return count;
}

// Records which bytes have been read as which kind. Overlapping claims of one kind are merged: 130
// to 170 joins 100 to 140 and 160 to 200 into 100 to 200. Overlap with another kind fails.
bool RecordReader::claim(const Rec& first, u64 size, std::type_index kind)
{
    u64 start = first.Pos, end = start + size;
    auto it = Claims.lower_bound({first.File, first.Pos});
    // Claims do not overlap one another, so only the one just before can reach into the new range.
    if (it != Claims.begin() && std::prev(it)->first.first == first.File && std::prev(it)->second.End > start)
        --it;
    while (it != Claims.end() && it->first.first == first.File && it->first.second < end) {
        if (it->second.Kind != kind)
            return failed("records of two kinds in the same bytes");
        start = std::min<u64>(start, it->first.second);
        end = std::max(end, it->second.End);
        it = Claims.erase(it);
    }
    Claims.emplace(std::make_pair(first.File, u32(start)), Claim{end, kind});
    return true;
}

void RecordReader::words(const Rec& r, u32 index, std::vector<s32>& out)
{
    array(r, index, 1, out, [&](const Rec& e, s32& v) { v = integer(e, 0); });
}

void RecordReader::reals(const Rec& r, u32 index, std::vector<f32>& out)
{
    array(r, index, 1, out, [&](const Rec& e, f32& v) { v = real(e, 0); });
}

void RecordReader::strings(const Rec& r, u32 index, std::vector<std::string>& out)
{
    array(r, index, 1, out, [&](const Rec& e, std::string& v) { string(e, 0, v); });
}

bool RecordReader::enter()
{
    // 64 levels are allowed and the 65th fails. The refused level is taken off again, so Depth
    // counts only levels really entered.
    if (++Depth > MaxDepth) {
        --Depth;
        return failed("records nested too deeply");
    }
    return true;
}

} // namespace collada
} // namespace eng
