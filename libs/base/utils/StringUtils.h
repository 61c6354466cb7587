#pragma once
#include "base/utils/kqvString.h"

#include <string>
#include <vector>

// Each byte becomes one wide character, taken as a signed byte (for ASCII text).
std::wstring cstr2wstr(const char* text);

// Decodes UTF-8 (one-, two- and three-byte characters; other bytes are skipped)
// into out, writing at most count - 2 characters and a terminating zero.
// Returns 1, or 0 (nothing written) when a pointer is null or count <= 0.
int utf82unicode(const char* utf8, wchar_t* out, int count);

// Encodes wide characters up to 0xFFFF as UTF-8 (larger ones are dropped) into
// out, writing at most size - 2 bytes and a terminating zero; a character that
// does not fit ends the text. Returns 1, or 0 (nothing written) when a pointer
// is null or size <= 0.
int unicode2utf8(const wchar_t* text, char* out, int size);

// Number of characters; stray bytes count one each.
int countStringUnicode(const char* utf8);
// Display width: three-byte (CJK) characters count 2, everything else 1.
int countStringCN2EU1_utf8(const char* utf8);
// Cuts the text in place before the first character whose cumulative width
// exceeds width; returns 1 when cut, 0 when the text fits.
int limitStringCN2EU1_utf8(char* utf8, int width);
// Length of the longest prefix of the text of at most maxBytes bytes that does not end
// inside a UTF-8 character.
size_t Utf8FitLength(const char* utf8, size_t maxBytes);

// A name that stays inside the directory it is joined to: not empty, not "." or "..", without
// '/' or '\\' and without control characters.
bool IsPlainFileName(const char* name);

// Non-empty pieces between separators, in order.
std::vector<kqv::string_t<32>> SplitString(const char* text, char separator);

// h = h * 13 + byte (bytes signed), modulo 2^32: the pack name hash.
unsigned hashStringSimple(const char* text);

// Polar angle of (x, y) in [0, 2*pi).
float NormAngle(float x, float y);
