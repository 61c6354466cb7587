#pragma once
#include "base/http/HttpString.h"

#include <json/json.h>

class HttpUtils {
public:
    // Percent-encodes every byte except A-Z a-z 0-9 - . _ ~ as "%XX" (upper-case hex).
    static HttpStr encodeUrl(const HttpStr& text);
    // Parses the whole text as JSON (comments allowed) into `out`; `out` is left untouched on
    // failure. Never throws.
    static bool decodeString(const HttpStr& text, Json::Value& out);
    // The same for a text of any length.
    static bool decodeString(const std::string& text, Json::Value& out);
    static bool decodeString(const char* text, Json::Value& out);
};
