#pragma once
// Lenient reading of JSON replies: every read answers, none throws. A missing member, a member of
// something that is not an object or an element past the end reads as null; a null or a value of
// the wrong kind reads as "", 0 or false. Numbers and booleans read as text give their text
// ("%d", "%u", "%f", "true"/"false"); numeric text read as a number gives its value.
#include <json/value.h>

#include <cstdint>
#include <string>

namespace jsonread {

// Strict JSON whose top is an object, nesting held to a small depth; false (never a throw) for
// anything else.
bool ParseObject(const char* begin, const char* end, Json::Value& root);

// The member of an object, else a null value.
const Json::Value& Member(const Json::Value& value, const char* key);
bool Has(const Json::Value& value, const char* key);
// The element of an array, else a null value.
const Json::Value& Element(const Json::Value& value, unsigned index);
// Elements of an array; 0 for anything else.
unsigned Size(const Json::Value& value);

std::string Text(const Json::Value& value);
// Reals are truncated, values outside the range are clamped; text is read as a leading decimal.
int64_t Int64(const Json::Value& value);
int Int(const Json::Value& value);
unsigned UInt(const Json::Value& value);
// true, a non-zero number, or text that is "true" or a non-zero number.
bool Bool(const Json::Value& value);

inline std::string Text(const Json::Value& value, const char* key) { return Text(Member(value, key)); }
inline int Int(const Json::Value& value, const char* key) { return Int(Member(value, key)); }
inline unsigned UInt(const Json::Value& value, const char* key) { return UInt(Member(value, key)); }
inline int64_t Int64(const Json::Value& value, const char* key) { return Int64(Member(value, key)); }
inline bool Bool(const Json::Value& value, const char* key) { return Bool(Member(value, key)); }

} // namespace jsonread
