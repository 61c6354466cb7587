#pragma once
// Number readers for rich-text tag values: they read the leading characters that fit and give
// 0 for a value without digits. Never undefined on huge or odd input.
#include <vector>

namespace TextParserValues {

// Optional spaces, an optional sign and decimal digits; saturates at the int range.
int ReadInt(const char* text);
// A decimal fraction; 0 when it does not read as a finite number.
float ReadFloat(const char* text);
// Hexadecimal digits without prefix; the last eight digits count.
unsigned ReadHex(const char* text);
// Cut at each ';', every piece read as an integer; a trailing ';' adds no piece.
std::vector<int> ReadIdList(const char* text);

} // namespace TextParserValues
