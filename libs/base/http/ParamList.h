#pragma once
#include "base/http/HttpString.h"

#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Ordered key/value texts from which query strings and form bodies are built.
// `set` keeps a key unique; nothing else does.
class ParamList {
public:
    ParamList() = default;

    // Replaces the value of an equal key in place, else appends the pair.
    void set(const HttpStr& key, const HttpStr& value, bool caseSensitive);
    void set(const HttpStr& key, const char* value, bool caseSensitive);
    // Other value types are stored as their stream text (decimal for integers).
    template <class T>
    void set(const HttpStr& key, const T& value, bool caseSensitive)
    {
        set(key, HttpStr(httpstr::ToText(value)), caseSensitive);
    }

    // Value of the first equal key, or empty text.
    HttpStr get(const HttpStr& key, bool caseSensitive) const;
    // Typed read: false (and `out` unchanged) when the key is absent; a string receives the
    // whole text, other types are read with stream extraction (unchanged when no value reads).
    template <class T>
    bool get(const HttpStr& key, T& out, bool caseSensitive) const
    {
        const HttpStr* value = Find(key, caseSensitive);
        if (value == nullptr)
            return false;
        httpstr::FromText(httpstr::ToStd(*value), out);
        return true;
    }

    bool exists(const HttpStr& key, bool caseSensitive) const { return Find(key, caseSensitive) != nullptr; }
    bool empty() const { return m_params.empty(); }

    // key, separator, value for each pair, joined by pairSeparator; nothing is encoded.
    HttpStr toString(const HttpStr& keyValueSeparator, const HttpStr& pairSeparator) const;
    // key=encodeUrl(value) joined by '&'; keys are never encoded and the flag is not consulted.
    HttpStr toQueryString(bool encode = true) const;

    const std::vector<std::pair<HttpStr, HttpStr>>& GetParams() const { return m_params; }

private:
    const HttpStr* Find(const HttpStr& key, bool caseSensitive) const;

    std::vector<std::pair<HttpStr, HttpStr>> m_params;
};
