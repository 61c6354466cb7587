/*
 * Holds parameters in insertion order and writes them out as text. Lookups scan from the front,
 * and each call chooses whether case counts. Thus "A" and "a" can both be stored by case-sensitive
 * calls, and a later case-blind lookup finds whichever came first.
 */
#include "base/http/ParamList.h"

#include "base/http/HttpUtils.h"
#include "base/http/TextCompare.h"

const HttpStr* ParamList::Find(const HttpStr& key, bool caseSensitive) const
{
    for (const auto& p : m_params)
        if (httptext::Equal(p.first, key, caseSensitive))
            return &p.second;
    return nullptr;
}

// A replaced pair keeps its position and the stored spelling of its key: setting "key" over "Key"
// without case changes only the value.
void ParamList::set(const HttpStr& key, const HttpStr& value, bool caseSensitive)
{
    for (auto& p : m_params) {
        if (httptext::Equal(p.first, key, caseSensitive)) {
            p.second = value;
            return;
        }
    }
    m_params.emplace_back(key, value);
}

void ParamList::set(const HttpStr& key, const char* value, bool caseSensitive)
{
    set(key, HttpStr(value ? value : ""), caseSensitive);
}

HttpStr ParamList::get(const HttpStr& key, bool caseSensitive) const
{
    const HttpStr* value = Find(key, caseSensitive);
    return value ? *value : HttpStr();
}

HttpStr ParamList::toString(const HttpStr& keyValueSeparator, const HttpStr& pairSeparator) const
{
    std::string out;
    for (const auto& p : m_params) {
        if (!out.empty())
            out += httpstr::ToStd(pairSeparator);
        out += httpstr::ToStd(p.first);
        out += httpstr::ToStd(keyValueSeparator);
        out += httpstr::ToStd(p.second);
    }
    return httpstr::Make(out.data(), out.size());
}

// The pairs a=1 and b="x y" give "a=1&b=x%20y". The separator goes in before a pair, once there is
// text, so none trails.
HttpStr ParamList::toQueryString(bool) const
{
    std::string out;
    for (const auto& p : m_params) {
        if (!out.empty())
            out += '&';
        out += httpstr::ToStd(p.first);
        out += '=';
        out += httpstr::ToStd(HttpUtils::encodeUrl(p.second));
    }
    return httpstr::Make(out.data(), out.size());
}
