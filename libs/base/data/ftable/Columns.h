#pragma once
// Column declarations of data-table row types.
//
// A row type lists its columns once, in file order, with FT_COL(Row, member, 'letter'):
//
//   const ftable::RowSchema<SoundBank>& SoundBank::Schema() {
//       static const ftable::RowSchema<SoundBank> s("c_sound_bank", false, {
//           FT_COL(SoundBank, id, 'u'), FT_COL(SoundBank, name, 's'), FT_COL(SoundBank, flags, 'u')});
//       return s;
//   }
//
// An array member stands for a run of columns with the same letter. The letter is checked against
// the member's type at compile time. The schema yields the column-type string and drives the
// binary decoder, the CSV conversion, the column-type check and column-wise copies.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

class IStreamBuffer;

namespace ftable {

// Bytes a letter takes in a binary record; 0 for an unknown letter.
constexpr int RecordWidth(char letter)
{
    switch (letter) {
    case 'b': case 'l': return 8;
    case 'c': return 1;
    case 'h': return 2;
    case 'i': case 'k': case 'u': case 'f': return 4;
    case 's': case 'd': return 6;
    default: return 0;
    }
}

constexpr bool IsKnownLetter(char letter) { return RecordWidth(letter) != 0; }
constexpr bool IsTextLetter(char letter) { return letter == 's' || letter == 'd'; }

// Two letters whose record bytes are copied the same way (the reader does not tell b from l, nor
// i, k, u and f apart).
constexpr bool SameStorage(char a, char b)
{
    if (IsTextLetter(a) || IsTextLetter(b)) return IsTextLetter(a) && IsTextLetter(b);
    return RecordWidth(a) == RecordWidth(b) && RecordWidth(a) != 0;
}

template <char L, class E>
constexpr bool LetterAccepts()
{
    if constexpr (L == 'b') return std::is_same_v<E, uint64_t>;
    else if constexpr (L == 'l') return std::is_same_v<E, int64_t>;
    else if constexpr (L == 'c') return std::is_same_v<E, char> || std::is_same_v<E, int8_t> || std::is_same_v<E, uint8_t>;
    else if constexpr (L == 'h') return std::is_same_v<E, int16_t>;
    else if constexpr (L == 'i') return std::is_same_v<E, int32_t>;
    else if constexpr (L == 'k') return std::is_same_v<E, int32_t> || std::is_same_v<E, uint32_t>;
    else if constexpr (L == 'u') return std::is_same_v<E, uint32_t>;
    else if constexpr (L == 'f') return std::is_same_v<E, float>;
    else if constexpr (L == 's' || L == 'd') return std::is_same_v<E, std::string>;
    else return false;
}

template <class T>
struct Column {
    const char* name;
    char letter;
    unsigned count;                     // 1, or the length of an array member
    void* (*addr)(T&, unsigned);        // element address
    const void* (*caddr)(const T&, unsigned);
};

namespace detail {
template <class P>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
    using type = M;
};

template <class T, auto M>
struct Access {
    using MT = typename MemberOf<decltype(M)>::type;
    static void* Get(T& row, unsigned i)
    {
        if constexpr (std::is_array_v<MT>) return &(row.*M)[i];
        else { (void)i; return &(row.*M); }
    }
    static const void* CGet(const T& row, unsigned i)
    {
        if constexpr (std::is_array_v<MT>) return &(row.*M)[i];
        else { (void)i; return &(row.*M); }
    }
};
}  // namespace detail

template <class T, auto M, char L>
constexpr Column<T> Col(const char* name)
{
    using MT = typename detail::MemberOf<decltype(M)>::type;
    static_assert(std::rank_v<MT> <= 1, "one-dimensional arrays only");
    using E = std::remove_extent_t<MT>;
    static_assert(LetterAccepts<L, E>(), "column letter does not fit the member type");
    return Column<T>{name, L, std::is_array_v<MT> ? unsigned(std::extent_v<MT>) : 1u, &detail::Access<T, M>::Get,
                     &detail::Access<T, M>::CGet};
}

#define FT_COL(Row, member, letter) ::ftable::Col<Row, &Row::member, letter>(#member)

// Reads one column's packet form into its member (a std::string for texts); false, leaving the
// member and the read position as they were, when its bytes do not all remain.
bool UnpackColumn(IStreamBuffer& in, char letter, void* member);

// One column of the flattened list: array runs are expanded element by element.
template <class T>
struct Slot {
    char letter;
    unsigned element;
    const Column<T>* column;
    void* At(T& row) const { return column->addr(row, element); }
    const void* At(const T& row) const { return column->caddr(row, element); }
};

template <class T>
class RowSchema {
public:
    RowSchema(const char* tableName, bool stringTable, std::initializer_list<Column<T>> columns)
        : m_tableName(tableName), m_stringTable(stringTable), m_columns(columns)
    {
        for (const Column<T>& c : m_columns)
            for (unsigned e = 0; e < c.count; ++e) m_format.push_back(c.letter);
        m_slots.reserve(m_format.size());
        for (const Column<T>& c : m_columns)
            for (unsigned e = 0; e < c.count; ++e) m_slots.push_back(Slot<T>{c.letter, e, nullptr});
        // Pointers into m_columns are taken once the vector no longer moves.
        size_t k = 0;
        for (const Column<T>& c : m_columns)
            for (unsigned e = 0; e < c.count; ++e) m_slots[k++].column = &c;
        for (char l : m_format) m_recordSize += unsigned(RecordWidth(l));
    }
    RowSchema(const RowSchema&) = delete;
    RowSchema& operator=(const RowSchema&) = delete;

    const char* TableName() const { return m_tableName; }
    bool IsStringTable() const { return m_stringTable; }
    // The column-type string.
    const std::string& Format() const { return m_format; }
    const std::vector<Slot<T>>& Slots() const { return m_slots; }
    const std::vector<Column<T>>& Columns() const { return m_columns; }
    unsigned RecordSize() const { return m_recordSize; }

private:
    const char* m_tableName;
    bool m_stringTable;
    std::vector<Column<T>> m_columns;
    std::string m_format;
    std::vector<Slot<T>> m_slots;
    unsigned m_recordSize = 0;
};

// Where a row type keeps its id (its first column, a 32-bit integer), or -1 when it has none.
// Found once per row type.
template <class T>
long RowIdOffset()
{
    static const long offset = [] {
        const auto& slots = T::Schema().Slots();
        if (slots.empty() || RecordWidth(slots[0].letter) != 4 || slots[0].letter == 'f') return -1L;
        T probe;
        return long(static_cast<const char*>(slots[0].At(probe)) - reinterpret_cast<const char*>(&probe));
    }();
    return offset;
}

// The id of a row; 0 for a row type without one.
template <class T>
int32_t RowId(const T& row)
{
    const long at = RowIdOffset<T>();
    if (at < 0) return 0;
    int32_t id;
    std::memcpy(&id, reinterpret_cast<const char*>(&row) + at, 4);
    return id;
}

// Copies the declared columns of src into dst (numbers bit for bit, texts assigned); members
// beyond the columns are left alone.
template <class T>
void CopyColumns(T& dst, const T& src)
{
    if (&dst == &src) return;
    for (const Slot<T>& s : T::Schema().Slots()) {
        if (IsTextLetter(s.letter))
            *static_cast<std::string*>(s.At(dst)) = *static_cast<const std::string*>(s.At(src));
        else
            std::memcpy(s.At(dst), s.At(src), size_t(RecordWidth(s.letter)));
    }
}

// Prints the line the decoders print for a letter they do not know.
void ReportUnknownLetter(char letter);

}  // namespace ftable
