#pragma once
// The short text type of the HTTP layer (header names and values, parameter keys and values)
// and the few accessors the layer uses on it.
#include "base/utils/kqvString.h"

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

using HttpStr = kqv::string_t<32>;

namespace httpstr {
inline const char* Data(const HttpStr& s) { return s.c_str(); }
inline size_t Size(const HttpStr& s) { return static_cast<size_t>(s.length()); }
inline HttpStr Make(const char* data, size_t size) { return HttpStr(std::string(data, size)); }
inline std::string ToStd(const HttpStr& s) { return std::string(Data(s), Size(s)); }

// Text of a value handed to a typed setter: strings as they are, anything else through a stream.
template <class T>
std::string ToText(const T& value)
{
    using V = std::decay_t<T>;
    if constexpr (std::is_base_of_v<kqv::string_basic, V>) {
        return value.str();
    } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const char*>) {
        return value ? std::string(value) : std::string();
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        std::ostringstream os;
        os << value;
        return os.str();
    }
}

// Reads `text` into `out` for a typed getter: strings take the whole text, anything else is read
// with stream extraction and left unchanged when no value reads.
template <class T>
void FromText(const std::string& text, T& out)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_base_of_v<kqv::string_basic, T>) {
        out = text;
    } else {
        std::istringstream is(text);
        T read{};
        if (is >> read)
            out = read;
    }
}
} // namespace httpstr
