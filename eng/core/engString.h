#pragma once
#include <string>

namespace eng {
namespace core {

// Narrow engine text holds bytes, wide text 32-bit characters.
typedef std::string stringc;
typedef std::wstring stringw;

// One character per byte, each byte widened as a signed 8-bit value; null gives "".
stringw stringc2stringw(const char* text);
// The low 8 bits of each character; null gives "".
stringc stringw2stringc(const wchar_t* text);
// n characters drawn with rand() from digits, upper-case and lower-case letters (names nobody types).
stringc randomString(int n);

} // namespace core
} // namespace eng
