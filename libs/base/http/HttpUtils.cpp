/*
 * Percent-encodes text for query strings and parses JSON text. The three decodeString overloads
 * only work out where their text begins and ends; ParseJson does the parsing for all of them and
 * turns a reader exception into a plain false.
 */
#include "base/http/HttpUtils.h"

#include <exception>
#include <string>

namespace {

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool ParseJson(const char* begin, const char* end, Json::Value& out)
{
    // The reader throws on pathological input (nesting beyond its stack limit); a reply from
    // outside must never take the caller down with it.
    try {
        // Parsing goes into a local value that is swapped in after success, so a text that breaks
        // off halfway leaves `out` as it was.
        Json::Value parsed;
        Json::Reader reader;
        if (!reader.parse(begin, end, parsed, true))
            return false;
        out.swap(parsed);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

HttpStr HttpUtils::encodeUrl(const HttpStr& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char* data = httpstr::Data(text);
    const size_t size = httpstr::Size(text);
    std::string out;
    out.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
        // Without the unsigned cast, a byte above 0x7F could be negative and index kHex out of
        // bounds.
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            // High half first: '/' is 0x2F, so 2 and 15 give "%2F".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return httpstr::Make(out.data(), out.size());
}

bool HttpUtils::decodeString(const HttpStr& text, Json::Value& out)
{
    const char* data = httpstr::Data(text);
    return ParseJson(data, data + httpstr::Size(text), out);
}

bool HttpUtils::decodeString(const std::string& text, Json::Value& out)
{
    return ParseJson(text.data(), text.data() + text.size(), out);
}

bool HttpUtils::decodeString(const char* text, Json::Value& out)
{
    // Must come before length(), which may not be given a null pointer.
    if (text == nullptr)
        return false;
    return ParseJson(text, text + std::char_traits<char>::length(text), out);
}
