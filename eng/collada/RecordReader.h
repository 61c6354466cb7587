#pragma once
// Checked reads of the records of a relocated scene database. A record is a
// run of 32-bit little-endian words at a position of a file's view; pointer
// words are followed only when the offset table lists them (an unlisted zero
// word is a null pointer). Any read outside a view, an unlisted non-zero
// pointer, a number read from a listed pointer field, an over-long array, a
// string without its end or bytes read as records of two kinds mark the reader
// failed; reads after a failure return empty values, so callers check ok()
// once at the end.
#include "eng/core/engTypes.h"
#include "eng/res/File.h"

#include <map>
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

    explicit RecordReader(const res::File& file);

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

    // Nesting guard for records that contain records of their own kind.
    bool enter();
    void leave() { --Depth; }

private:
    struct Claim {
        u64 End;
        std::type_index Kind;
    };

    u32 arrayStart(const Rec& r, u32 index, u32 recordWords, Rec& first);
    const u8* bytes(const Rec& r, u64 size);
    u32 rawWord(const Rec& r, u32 index);
    // Records of one kind may share bytes; bytes read as two kinds refuse the file.
    bool claim(const Rec& first, u64 size, std::type_index kind);

    // Claimed byte ranges by (file, start); overlapping claims of one kind are merged.
    std::map<std::pair<const res::File*, u32>, Claim> Claims;

    const res::File& Top;
    bool Ok = true;
    // Bytes of records still allowed: records decoded more than once (shared or cyclic) run it out.
    u64 Budget = 0;
    u32 Depth = 0;
};

} // namespace collada
} // namespace eng
