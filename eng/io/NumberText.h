#pragma once
// The engine's number text: the grammar that reads one number from the start of
// a text, and the float text format (6 significant digits, shortest "%g" form).

#include <string>

namespace eng {
namespace io {

// Reads one number: optional '-', integer digits (32-bit, wrapping), an optional
// '.' with fraction digits, and only after the fraction an exponent 'e' with an
// optional sign and digits. Stops at the first character that does not fit; *end
// (when given) receives that position. At most 15 fraction digits count; further
// fraction digits are read over and ignored.
float readNumber(const char* text, const char** end = nullptr);

// The float text format of a default output stream ("%g").
std::string floatToText(float f);

// Float to int truncating toward zero; saturates beyond the int range, NaN gives 0.
int floatToInt(float f);

} // namespace io
} // namespace eng
