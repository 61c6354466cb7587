#pragma once
// Helpers shared by the records read from packet bodies.
#include "base/data/ftable/Columns.h"
#include "base/network/Buffer.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

namespace packrec {

// A 32-bit numeric column of a row, addressed by its column number.
template <class T>
int32_t& IntColumn(T& row, int col)
{
    static int32_t s_sink;
    const auto& slots = T::Schema().Slots();
    bool ok = col >= 0 && size_t(col) < slots.size() && ftable::RecordWidth(slots[size_t(col)].letter) == 4 &&
              slots[size_t(col)].letter != 'f';
    assert(ok && "not a 32-bit integer column");
    if (!ok)
        return s_sink;
    return *static_cast<int32_t*>(slots[size_t(col)].At(row));
}

template <class T>
int32_t IntColumn(const T& row, int col)
{
    return IntColumn(const_cast<T&>(row), col);
}

// A text column of a row.
template <class T>
std::string& TextColumn(T& row, int col)
{
    static std::string s_sink;
    const auto& slots = T::Schema().Slots();
    bool ok = col >= 0 && size_t(col) < slots.size() && ftable::IsTextLetter(slots[size_t(col)].letter);
    assert(ok && "not a text column");
    if (!ok)
        return s_sink;
    return *static_cast<std::string*>(slots[size_t(col)].At(row));
}

template <class T>
const std::string& TextColumn(const T& row, int col)
{
    return TextColumn(const_cast<T&>(row), col);
}

// What became of a short name in a body.
enum class NameRead { Missing, Copied, Skipped };

// A 16-bit length and that many bytes. Up to 11 bytes go into the 12-byte field (the rest zeroed);
// a longer name is skipped whole so the following fields are read from their own bytes. Missing
// when the length or the bytes are not all there (nothing of the name is taken then).
inline NameRead ReadShortName(IStreamBuffer& in, char (&field)[12])
{
    uint16_t len = 0;
    if (in.Remaining() < 2)
        return NameRead::Missing;
    in >> len;
    if (in.Remaining() < len)
        return NameRead::Missing;
    if (len > 11) {
        in.Skip(len);
        return NameRead::Skipped;
    }
    char tmp[12] = {};
    in.Read(tmp, len);
    memcpy(field, tmp, sizeof field);
    return NameRead::Copied;
}

}  // namespace packrec
