/*
 * Turns calls that take a bare address into a default GET request and forwards them to the pure
 * virtual overloads, which carry out the transfer.
 */
#include "base/http/HttpClient.h"

bool HttpClientBase::Request(const std::string& url)
{
    return Request(HttpRequest(url));
}

bool HttpClientBase::Request(const std::string& url, std::string& body)
{
    HttpRequest request(url);
    HttpResponse response;
    if (!Request(request, response))
        return false;
    body = response.GetData();
    return true;
}

bool HttpClientBase::RequestAsync(const std::string& url, HttpHandler* handler, bool keepBody, void* context)
{
    return RequestAsync(HttpRequest(url), handler, keepBody, context);
}
