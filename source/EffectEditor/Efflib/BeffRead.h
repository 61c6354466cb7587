#pragma once
// Bounded little-endian reads of effect-file fields. Every read fails (false) when the file
// ends inside the field; nothing is ever read past the end.
#include "eng/core/vector3d.h"

#include <string>

namespace eng {
namespace io {
class IReadFile;
}
} // namespace eng

namespace beff {

bool ReadInt(eng::io::IReadFile& file, int& out);
bool ReadU16(eng::io::IReadFile& file, eng::u16& out);
bool ReadFloat(eng::io::IReadFile& file, float& out);
bool ReadValue(eng::io::IReadFile& file, int& out);
bool ReadValue(eng::io::IReadFile& file, float& out);
bool ReadValue(eng::io::IReadFile& file, eng::core::vector3d<float>& out);
// Exactly n bytes into out.
bool ReadBytes(eng::io::IReadFile& file, void* out, long n);
// Bytes left after the current position.
long Remaining(const eng::io::IReadFile& file);
// A text record (int32 byte count, then the bytes): at most limit - 1 characters are kept, up
// to the first zero byte; the rest is skipped. False for a negative count or one past the end.
bool ReadText(eng::io::IReadFile& file, int limit, std::string& out);

// Logs "effect file "<name>": <what> (<value>)" as an error and returns false.
bool Fail(const eng::io::IReadFile& file, const char* what, long value);

} // namespace beff
