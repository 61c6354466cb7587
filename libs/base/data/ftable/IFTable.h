#pragma once
// Reader of binary ".tbl" data tables: a 44-byte header, a sorted index of 32-bit ids, a format
// string of column letters, fixed-size records and texts reached by offset and length.
// Subclasses give the file access; records are decoded into row types through their schema.
#include "base/data/ftable/Columns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ftable {
struct CopySpan;
}

class IFTable {
public:
    static constexpr unsigned kHeaderSize = 44;
    // Sane caps for what a header may announce.
    static constexpr unsigned kMaxRecords = 1u << 24;
    static constexpr unsigned kMaxFormatLength = 4096;
    static constexpr unsigned kMaxRecordSize = 1u << 20;
    static constexpr unsigned long kMaxFileSize = 256ul << 20;

    IFTable() = default;
    virtual ~IFTable() = default;
    IFTable(const IFTable&) = delete;
    IFTable& operator=(const IFTable&) = delete;

    // File access: size of the opened file (0 when not opened or empty).
    virtual unsigned long FileOpen(const char* name) = 0;
    virtual void FileCreate(const char* name) = 0;
    virtual bool FileClose() = 0;
    virtual bool IsFileOpen() const = 0;
    virtual unsigned long FileRead(void* buffer, unsigned long offset, unsigned long length) const = 0;
    // The opened file's `size` bytes where they can be reached without a copy (a file held in
    // memory), valid until FileClose; null when they cannot (they are read instead).
    virtual const uint8_t* FileData(unsigned long size) { (void)size; return nullptr; }
    virtual void FileWrite(const void* data, unsigned long offset, unsigned long length) = 0;

    // Opens the file and reads header, format string and id index. Every count and offset of the
    // header is checked against the file; a bad file is logged and refused (closed again).
    bool OpenFile(const char* name);
    // Closes the file; header, format string and id index stay.
    void Close();
    bool ReadFormat();
    // The text at offset (up to length bytes, ending early at a 0 byte); false, out untouched,
    // when it lies outside the file. Inline: a load reads one for every text column of every row.
    bool ReadString(unsigned offset, unsigned short length, std::string& out) const
    {
        if (uint64_t(offset) + length > m_fileSize) return false;
        if (length == 0) return true;
        if (uint64_t(offset) + length > m_imageSize) return false;
        const char* p = reinterpret_cast<const char*>(m_image + offset);
        const size_t room = m_imageSize - offset;
        const size_t n = TextLength(p, length, room);
        if (!out.empty()) {
            out.assign(p, n);
        } else if (n < kShortText && room >= kShortText) {
            // A freshly made row's text, short enough for the string's own buffer: a copy of
            // fixed size is inlined, then cut to the text's length.
            out.append(p, kShortText);
            out.resize(n);
        } else {
            out.append(p, n);
        }
        return true;
    }

    // Decodes one record's bytes into a row by the file's format letters: letter k fills the k-th
    // column of the row (when both store the same way). Fields past the record's end keep their
    // values; a text outside the file keeps its value; an unknown letter is reported and skipped.
    template <class T>
    bool BufferToEntry(const uint8_t* data, size_t length, T& row) const;
    // The same for a file whose format letters are exactly the row's columns (checked once by
    // the caller): no per-record comparison of the layout.
    template <class T>
    void DecodeSameLayout(const uint8_t* data, size_t length, T& row) const;
    // The same for a whole record (at least the row type's record size), by the row type's copy
    // plan, fetched once by a caller that decodes many.
    template <class T>
    void DecodeWholeRecord(const uint8_t* data, const std::vector<ftable::CopySpan>& plan, T& row) const;

    // Record with that id (the first one when ids repeat).
    template <class T>
    bool ReadEntryById(unsigned id, T& row) const
    {
        long k = FindId(id);
        return k >= 0 && ReadEntryBySN(unsigned(k), row);
    }
    // Record number sn (also its rank in id order).
    template <class T>
    bool ReadEntryBySN(unsigned sn, T& row) const
    {
        if (sn >= m_ids.size()) return false;
        const uint8_t* rec = Record(sn);
        if (!rec) return false;
        return BufferToEntry(rec, GetRecordSize(), row);
    }

    unsigned GetRecordCount() const { return HeaderField(12); }
    unsigned GetFormatLength() const { return HeaderField(16); }
    unsigned GetRecordSize() const { return HeaderField(32); }
    const std::string& GetFormat() const { return m_format; }
    const std::vector<uint32_t>& GetIds() const { return m_ids; }
    unsigned long GetFileSize() const { return m_fileSize; }
    const std::string& GetName() const { return m_name; }

    // Position of the first id not less than `id` when it equals `id`, else -1.
    long FindId(unsigned id) const;
    // Bytes of record sn, or null when out of range or no file is open.
    const uint8_t* Record(unsigned sn) const;
    // Bytes of record 0, the others following at GetRecordSize() steps (OpenFile checked that
    // all GetRecordCount() of them lie in the file); null when no file is open or it has none.
    const uint8_t* Records() const;

private:
    // Texts shorter than this fit the small-string buffer of std::string.
    static constexpr size_t kShortText = 15;
    // Bytes before the first 0 among the first `length` at p; `room` bytes are readable from p.
    static size_t TextLength(const char* p, size_t length, size_t room)
    {
#if defined(__SSE2__)
        // Most texts are short: one 16-byte compare instead of a call.
        if (length <= 16 && room >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) |
                                   (1u << length);
            return size_t(__builtin_ctz(zeros));
        }
#endif
        (void)room;
        const void* zero = std::memchr(p, 0, length);
        return zero ? size_t(static_cast<const char*>(zero) - p) : length;
    }

    unsigned HeaderField(unsigned at) const;
    bool Fail(const char* why);
    // Empties header, index, format and image.
    void Forget();
    void ReleaseImage();

    uint8_t m_header[kHeaderSize] = {};
    unsigned long m_fileSize = 0;
    std::vector<uint32_t> m_ids;
    std::string m_format;
    std::string m_name;
    // The whole file while open: the file's own bytes, or m_copy when they had to be read.
    const uint8_t* m_image = nullptr;
    size_t m_imageSize = 0;
    // Left uninitialised before the read fills it.
    std::unique_ptr<uint8_t[]> m_copy;
};

namespace ftable {
// Where each column lies in a whole record and in a row; numbers next to each other in both are
// one copy. Made once per row type.
struct CopySpan {
    size_t record;
    size_t row;
    size_t bytes;  // 0 for a text
    bool text;
};

// Copies n bytes, sizeof(U) <= n <= 2 * sizeof(U), as a move of U at each end (they may overlap).
template <class U>
inline void CopyEnds(char* d, const char* s, size_t n)
{
    U a, b;
    std::memcpy(&a, s, sizeof a);
    std::memcpy(&b, s + n - sizeof b, sizeof b);
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + n - sizeof b, &b, sizeof b);
}

// memcpy with a runtime size is a library call; the short runs between texts are copied inline
// with two overlapping moves.
inline void CopyBytes(void* to, const void* from, size_t n)
{
    char* d = static_cast<char*>(to);
    const char* s = static_cast<const char*>(from);
    if (n > 16) {
        std::memcpy(d, s, n);
    } else if (n >= 8) {
        CopyEnds<uint64_t>(d, s, n);
    } else if (n >= 4) {
        CopyEnds<uint32_t>(d, s, n);
    } else if (n > 0) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

template <class T>
const std::vector<CopySpan>& CopyPlan()
{
    static const std::vector<CopySpan> plan = [] {
        std::vector<CopySpan> spans;
        T probe;
        const char* base = reinterpret_cast<const char*>(&probe);
        size_t pos = 0;
        for (const Slot<T>& s : T::Schema().Slots()) {
            const size_t width = size_t(RecordWidth(s.letter));
            const size_t at = size_t(static_cast<const char*>(s.At(probe)) - base);
            const bool text = IsTextLetter(s.letter);
            CopySpan* last = spans.empty() ? nullptr : &spans.back();
            if (!text && last && !last->text && last->record + last->bytes == pos && last->row + last->bytes == at)
                last->bytes += width;
            else
                spans.push_back({pos, at, text ? 0 : width, text});
            pos += width;
        }
        return spans;
    }();
    return plan;
}
}  // namespace ftable

template <class T>
void IFTable::DecodeWholeRecord(const uint8_t* data, const std::vector<ftable::CopySpan>& plan, T& row) const
{
    char* base = reinterpret_cast<char*>(&row);
    for (const ftable::CopySpan& s : plan) {
        if (!s.text) {
            ftable::CopyBytes(base + s.row, data + s.record, s.bytes);
            continue;
        }
        uint32_t off;
        uint16_t len;
        std::memcpy(&off, data + s.record, 4);
        std::memcpy(&len, data + s.record + 4, 2);
        ReadString(off, len, *reinterpret_cast<std::string*>(base + s.row));
    }
}

template <class T>
void IFTable::DecodeSameLayout(const uint8_t* data, size_t length, T& row) const
{
    if (length >= T::Schema().RecordSize()) {
        DecodeWholeRecord(data, ftable::CopyPlan<T>(), row);
        return;
    }
    // A short record fills what it holds, column by column: a field that would pass the record's
    // end keeps its value and the position stays, so a later, narrower field may still fit.
    size_t pos = 0;
    for (const ftable::Column<T>& c : T::Schema().Columns()) {
        const size_t width = size_t(ftable::RecordWidth(c.letter));
        if (!ftable::IsTextLetter(c.letter)) {
            size_t n = std::min<size_t>(c.count, (length - pos) / width);
            if (n) std::memcpy(c.addr(row, 0), data + pos, n * width);
            pos += n * width;
            continue;
        }
        for (unsigned e = 0; e < c.count; ++e) {
            if (pos + width > length) continue;
            uint32_t off;
            uint16_t len;
            std::memcpy(&off, data + pos, 4);
            std::memcpy(&len, data + pos + 4, 2);
            ReadString(off, len, *static_cast<std::string*>(c.addr(row, e)));
            pos += width;
        }
    }
}

template <class T>
bool IFTable::BufferToEntry(const uint8_t* data, size_t length, T& row) const
{
    const auto& slots = T::Schema().Slots();
    size_t pos = 0;
    if (m_format == T::Schema().Format()) {
        DecodeSameLayout(data, length, row);
        return true;
    }
    size_t slot = 0;
    for (char letter : m_format) {
        int width = ftable::RecordWidth(letter);
        if (width == 0) {
            ftable::ReportUnknownLetter(letter);
            continue;
        }
        const ftable::Slot<T>* target = slot < slots.size() ? &slots[slot] : nullptr;
        ++slot;
        if (target && !ftable::SameStorage(letter, target->letter)) target = nullptr;
        if (pos + size_t(width) > length) continue;
        if (ftable::IsTextLetter(letter)) {
            uint32_t off;
            uint16_t len;
            std::memcpy(&off, data + pos, 4);
            std::memcpy(&len, data + pos + 4, 2);
            if (target) ReadString(off, len, *static_cast<std::string*>(target->At(row)));
        } else if (target) {
            std::memcpy(target->At(row), data + pos, size_t(width));
        }
        pos += size_t(width);
    }
    return true;
}
