#pragma once
#include "base/http/HttpString.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Ordered (name, value) pairs; duplicates allowed, all of them sent.
using HttpHeaderList = std::vector<std::pair<HttpStr, HttpStr>>;

// One HTTP exchange as the caller describes it.
class HttpRequest {
public:
    // Bound on a whole transfer (connect, redirects and body) unless the caller sets another.
    static constexpr unsigned kDefaultTimeoutMS = 60000;

    HttpRequest();
    HttpRequest(const std::string& url);
    HttpRequest(const HttpRequest&) = default;
    HttpRequest& operator=(const HttpRequest&) = default;

    void SetUrl(const std::string& url) { m_url = url; }
    // Only the exact text "POST" sends the body; anything else goes out as a GET.
    void SetMethod(const std::string& method) { m_method = method; }
    void SetData(const std::string& data) { m_data = data; }

    // Appends a header line; a null value gives an empty value.
    void AddHeader(const HttpStr& name, const char* value);
    void AddHeader(const HttpStr& name, const HttpStr& value) { m_headers.emplace_back(name, value); }
    // Any other value type is written as text through a stream.
    template <class T>
    void AddHeader(const HttpStr& name, const T& value)
    {
        m_headers.emplace_back(name, HttpStr(httpstr::ToText(value)));
    }

    // Overall time bound of the transfer in milliseconds; 0 restores the default.
    void SetTimeoutMS(unsigned ms) { m_timeoutMS = ms ? ms : kDefaultTimeoutMS; }
    unsigned GetTimeoutMS() const { return m_timeoutMS; }

    const std::string& GetUrl() const { return m_url; }
    const std::string& GetMethod() const { return m_method; }
    const HttpHeaderList& GetHeaders() const { return m_headers; }
    const std::string& GetData() const { return m_data; }
    const std::string& GetProxy() const { return m_proxy; }
    const std::string& GetProxyUserPwd() const { return m_proxyUserPwd; }

private:
    std::string m_url;
    std::string m_method;
    HttpHeaderList m_headers;
    std::string m_data;
    std::string m_proxy;
    std::string m_proxyUserPwd;
    unsigned m_timeoutMS = kDefaultTimeoutMS;
};
