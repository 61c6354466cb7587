#pragma once
// The short text type of the HTTP layer (header names and values, parameter keys and values)
// and the few accessors the layer uses on it.
#include "base/utils/kqvString.h"

#include <cstddef>
#include <string>

using HttpStr = kqv::string_t<32>;

namespace httpstr {
inline const char* Data(const HttpStr& s) { return s.c_str(); }
inline size_t Size(const HttpStr& s) { return static_cast<size_t>(s.length()); }
inline HttpStr Make(const char* data, size_t size) { return HttpStr(std::string(data, size)); }
inline std::string ToStd(const HttpStr& s) { return std::string(Data(s), Size(s)); }
} // namespace httpstr
