#pragma once
#include "base/http/HttpRequest.h"
#include "base/http/HttpString.h"

#include <json/json.h>

#include <sstream>
#include <string>

// What the HTTP client fills while a reply arrives. Header values taken from a reply keep
// their line end ("...\r\n"); the typed lookup is not disturbed by it.
class HttpResponse {
public:
    HttpResponse() = default;

    void SetStatus(int status) { m_status = status; }
    void AddHeader(const HttpStr& name, const char* value);
    void ClearHeaders() { m_headers.clear(); }
    void AppendData(const std::string& chunk) { m_data += chunk; }

    int GetStatus() const { return m_status; }
    // Exactly status 200.
    bool IsOK() const { return m_status == 200; }
    const HttpHeaderList& GetHeaders() const { return m_headers; }
    const std::string& GetData() const { return m_data; }

    // First header whose name matches without regard to ASCII case; empty text when absent.
    HttpStr GetHeader(const HttpStr& name) const;
    // Copies the first match into `out`; false (and `out` unchanged) when absent.
    bool GetHeader(const HttpStr& name, HttpStr& out) const;
    // Reads the first match with stream extraction; true whenever the header exists, even when
    // its text holds no value of that type (`out` then keeps its value).
    template <class T>
    bool GetHeader(const HttpStr& name, T& out) const
    {
        const HttpStr* value = FindHeader(name);
        if (value == nullptr)
            return false;
        httpstr::FromText(httpstr::ToStd(*value), out);
        return true;
    }

    // Status 200 and a body that parses as JSON (comments allowed) into `out`. `out` is left
    // untouched on any failure; never throws.
    bool GetJsonResult(Json::Value& out) const;

private:
    const HttpStr* FindHeader(const HttpStr& name) const;

    int m_status = 0;
    HttpHeaderList m_headers;
    std::string m_data;
};
