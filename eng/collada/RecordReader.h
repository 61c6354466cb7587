#pragma once
// Checked reads of the records of a relocated scene database. A record is a
// run of 32-bit little-endian words at a position of a file's view; pointer
// words are followed only when the offset table lists them (an unlisted zero
// word is a null pointer). Any read outside a view, an unlisted non-zero
// pointer, a number read from a listed pointer field, an over-long array, a
// string without its end or bytes read as records of two kinds mark the reader
// failed; reads after a failure return empty values, so callers check ok()
// once at the end.
//
// Records that pointer fields reach are decoded once into the record table of
// the database whose file holds them: this one's, or the linked database's
// when it has a model. A reference at a record of another kind, or at a record
// still being decoded (a cycle), marks the reader failed; a failed reader takes
// back what it put into the linked database's table.
#include "eng/collada/RecordTable.h"
#include "eng/core/engTypes.h"
#include "eng/res/File.h"

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace eng {
namespace collada {

class RecordReader {
public:
    // A record: the file whose view holds it and its position there.
    struct Rec {
        const res::File* File = nullptr;
        u32 Pos = 0;
        Rec at(u32 word) const { return Rec{File, Pos + 4 * word}; }
    };

    // `linked`: the table of another database's model; records in its home file go there.
    RecordReader(const res::File& file, RecordTable& own, RecordTable* linked = nullptr);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    bool ok() const { return Ok; }
    // Logs the first failure.
    bool failed(const char* what);
    // The root record (the pointer in the header at byte 32).
    bool root(Rec& out);

    // Whether `words` words lie in the record's view.
    bool has(const Rec& r, u32 words);
    u32 word(const Rec& r, u32 index);
    s32 integer(const Rec& r, u32 index) { return s32(word(r, index)); }
    f32 real(const Rec& r, u32 index);
    void reals(const Rec& r, u32 index, f32* out, u32 count);
    // False for a null pointer or after a failure.
    bool pointer(const Rec& r, u32 index, Rec& out);
    // The string a pointer word refers to (length word before its characters); empty when null.
    std::string string(const Rec& r, u32 index);
    bool string(const Rec& r, u32 index, std::string& out);
    // A block of `size` bytes that a pointer word refers to; null when absent or too short.
    const u8* block(const Rec& r, u32 index, u64 size);

    // An array stored as a count word then a pointer to `count` records of `recordWords` words.
    template <class T, class Decode>
    void array(const Rec& r, u32 index, u32 recordWords, std::vector<T>& out, Decode decode)
    {
        Rec first;
        const u32 count = arrayStart(r, index, recordWords, first);
        out.clear();
        if (!count)
            return;
        // Arrays of records claim their bytes for their kind; scalar arrays are plain data.
        if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string>)
            if (!claim(first, 4ull * recordWords * count, typeid(T)))
                return;
        out.resize(count);
        for (u32 i = 0; i < count && Ok; ++i)
            decode(first.at(i * recordWords), out[i]);
    }
    void words(const Rec& r, u32 index, std::vector<s32>& out);
    void reals(const Rec& r, u32 index, std::vector<f32>& out);
    void strings(const Rec& r, u32 index, std::vector<std::string>& out);

    // The record of kind T of `words` words at `r`, decoded on first reference by `decode`
    // (a std::shared_ptr<T>, null for a record it refuses); null when refused or on failure.
    template <class T, class Decode>
    std::shared_ptr<T> record(const Rec& r, u32 words, Decode decode)
    {
        if (!has(r, words) || !claim(r, 4ull * words, typeid(T)))
            return nullptr;
        RecordTable& table = tableFor(r.File);
        const RecordTable::Key key{r.File, r.Pos};
        if (RecordTable::Entry* known = table.find(key))
            return std::static_pointer_cast<T>(reuse(*known, typeid(T)));
        RecordTable::Entry& entry = table.add(key, typeid(T), true);
        if (&table != &Own)
            Lent.push_back(key);
        RecordTable* outer = Current;
        Current = &table;
        std::shared_ptr<T> made = decode(r);
        Current = outer;
        entry.Record = made;
        entry.Done = true;
        return made;
    }
    // The same for a record that always decodes: `fill(r, record)` fills a fresh T.
    template <class T, class Fill>
    std::shared_ptr<T> filled(const Rec& r, u32 words, Fill fill)
    {
        return record<T>(r, words, [&](const Rec& at) {
            auto made = std::make_shared<T>();
            fill(at, *made);
            return made;
        });
    }
    // Enters a record of an array so that pointers find it; the first one entered stays.
    template <class T>
    void element(const Rec& r, T& record)
    {
        const RecordTable::Key key{r.File, r.Pos};
        if (Own.find(key))
            return;
        RecordTable::Entry& entry = Own.add(key, typeid(T), false);
        entry.Record = std::shared_ptr<void>(std::shared_ptr<void>(), &record);
        entry.Done = true;
    }
    // An array record entered before, in the linked database's table or this one's; null when
    // there is none. `lent` tells that it belongs to the linked database.
    template <class T>
    T* entered(const Rec& r, bool& lent)
    {
        const RecordTable::Key key{r.File, r.Pos};
        RecordTable::Entry* entry = tableFor(r.File).find(key);
        lent = entry && &tableFor(r.File) != &Own;
        if (!entry)
            entry = Own.find(key);
        if (!entry || entry->Kind != typeid(T) || !entry->Done)
            return nullptr;
        return static_cast<T*>(entry->Record.get());
    }

    // Nesting guard for records that contain records of their own kind.
    bool enter();
    void leave() { --Depth; }

private:
    struct Claim {
        u64 End;
        std::type_index Kind;
    };

    u32 arrayStart(const Rec& r, u32 index, u32 recordWords, Rec& first);
    // Records of a third file go with the record that reaches them.
    RecordTable& tableFor(const res::File* file)
    {
        if (file == &Top)
            return Own;
        if (Linked && file == Linked->home())
            return *Linked;
        return Current ? *Current : Own;
    }
    std::shared_ptr<void> reuse(const RecordTable::Entry& entry, std::type_index kind);
    const u8* bytes(const Rec& r, u64 size);
    u32 rawWord(const Rec& r, u32 index);
    // Records of one kind may share bytes; bytes read as two kinds refuse the file.
    bool claim(const Rec& first, u64 size, std::type_index kind);

    // Claimed byte ranges by (file, start); overlapping claims of one kind are merged.
    std::map<std::pair<const res::File*, u32>, Claim> Claims;

    const res::File& Top;
    RecordTable& Own;
    RecordTable* Linked;
    // The table of the record being decoded.
    RecordTable* Current = nullptr;
    // Keys this reader added to the linked table, taken back when it fails.
    std::vector<RecordTable::Key> Lent;
    bool Ok = true;
    // Bytes of array records still allowed: arrays are decoded at every reference, so arrays
    // shared or nested in a loop run it out.
    u64 Budget = 0;
    u32 Depth = 0;
};

} // namespace collada
} // namespace eng
