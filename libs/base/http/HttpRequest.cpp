/*
 * Builds requests that start out as a GET, and appends headers without merging duplicates.
 */
#include "base/http/HttpRequest.h"

HttpRequest::HttpRequest() : m_method("GET") {}

HttpRequest::HttpRequest(const std::string& url) : m_url(url), m_method("GET") {}

void HttpRequest::AddHeader(const HttpStr& name, const char* value)
{
    m_headers.emplace_back(name, HttpStr(value ? value : ""));
}
