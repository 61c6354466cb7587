/*
 * Reads JSON values without throwing on a wrong kind. Member and Element step into a value and
 * fall back to one shared null, so lookups can be chained without checks. Int, UInt and Bool all
 * build on Int64, which converts each kind to 64 bits before the result is narrowed. ParseObject
 * produces the root that such reads start from.
 */
#include "base/http/JsonRead.h"

#include <json/reader.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>

namespace jsonread {

namespace {

// One static null lets Member and Element return a reference even when there is nothing to refer
// to.
const Json::Value& NullValue()
{
    static const Json::Value null;
    return null;
}

// Converting a double outside the int64_t range is undefined, so the ends are cut off first. The
// limit 9.2e18 lies a little below 2^63 (about 9.223e18); anything from there up becomes the
// maximum.
int64_t FromReal(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Reads leading digits and ignores the rest: "12abc" gives 12, "abc" gives 0.
int64_t FromText(const std::string& text)
{
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int64_t>(v); // strtoll clamps on overflow
}

// Compares in int64_t, so both limits of T must fit that type, as those of int and unsigned do.
template <class T>
T Clamp(int64_t v)
{
    if (v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

} // namespace

const Json::Value& Member(const Json::Value& value, const char* key)
{
    if (!value.isObject() || key == nullptr)
        return NullValue();
    // find takes the key as a begin/end range and gives a null pointer for a missing key; unlike a
    // non-const operator[], it adds no member.
    const Json::Value* found = value.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : NullValue();
}

bool Has(const Json::Value& value, const char* key)
{
    return value.isObject() && key && value.find(key, key + std::char_traits<char>::length(key)) != nullptr;
}

const Json::Value& Element(const Json::Value& value, unsigned index)
{
    if (!value.isArray() || index >= value.size())
        return NullValue();
    return value[Json::ArrayIndex(index)];
}

unsigned Size(const Json::Value& value)
{
    return value.isArray() ? value.size() : 0;
}

std::string Text(const Json::Value& value)
{
    char number[64];
    switch (value.type()) {
    case Json::stringValue: return value.asString();
    case Json::booleanValue: return value.asBool() ? "true" : "false";
    case Json::intValue: std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value.asLargestInt())); return number;
    case Json::uintValue:
        std::snprintf(number, sizeof(number), "%llu", static_cast<unsigned long long>(value.asLargestUInt()));
        return number;
    case Json::realValue: std::snprintf(number, sizeof(number), "%f", value.asDouble()); return number;
    default: return std::string();
    }
}

int64_t Int64(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue: return value.asLargestInt();
    case Json::uintValue:
        // Compared as unsigned first, because a value above the int64_t maximum would not survive
        // the cast.
        return value.asLargestUInt() > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                      : int64_t(value.asLargestUInt());
    case Json::realValue: return FromReal(value.asDouble());
    case Json::booleanValue: return value.asBool() ? 1 : 0;
    case Json::stringValue: return FromText(value.asString());
    default: return 0;
    }
}

int Int(const Json::Value& value)
{
    return Clamp<int>(Int64(value));
}

// For example, -1 gives 4294967295, while -3000000000 lies below the int range and clamps to 0;
// 5000000000 clamps to 4294967295.
unsigned UInt(const Json::Value& value)
{
    const int64_t v = Int64(value);
    // A negative number keeps its 32-bit pattern, as "%u" would show it.
    return v < 0 && v >= std::numeric_limits<int>::min() ? static_cast<unsigned>(static_cast<int>(v)) : Clamp<unsigned>(v);
}

// Text matches "true" exactly, so "TRUE" is false, while "7" is true through its number.
bool Bool(const Json::Value& value)
{
    if (value.isString())
        return value.asString() == "true" || FromText(value.asString()) != 0;
    return Int64(value) != 0;
}

bool ParseObject(const char* begin, const char* end, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 64;
    // Past the stack limit the reader throws instead of failing.
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        std::string errors;
        // A valid text whose top is an array or a plain value is refused too, and root stays
        // unchanged.
        if (!reader->parse(begin, end, &parsed, &errors) || !parsed.isObject())
            return false;
        root.swap(parsed);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace jsonread
