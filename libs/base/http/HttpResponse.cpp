/*
 * Keeps reply headers in arrival order and finds them by a linear scan, so a repeated name answers
 * with its first value.
 */
#include "base/http/HttpResponse.h"

#include "base/http/HttpUtils.h"
#include "base/http/TextCompare.h"

void HttpResponse::AddHeader(const HttpStr& name, const char* value)
{
    m_headers.emplace_back(name, HttpStr(value ? value : ""));
}

// The pointer leads into m_headers, so it holds only until a header is added or the list is
// cleared.
const HttpStr* HttpResponse::FindHeader(const HttpStr& name) const
{
    for (const auto& h : m_headers)
        if (httptext::EqualNoCase(h.first, name))
            return &h.second;
    return nullptr;
}

HttpStr HttpResponse::GetHeader(const HttpStr& name) const
{
    const HttpStr* value = FindHeader(name);
    return value ? *value : HttpStr();
}

bool HttpResponse::GetHeader(const HttpStr& name, HttpStr& out) const
{
    const HttpStr* value = FindHeader(name);
    if (value == nullptr)
        return false;
    out = *value;
    return true;
}

bool HttpResponse::GetJsonResult(Json::Value& out) const
{
    if (m_status != 200)
        return false;
    return HttpUtils::decodeString(m_data, out);
}
