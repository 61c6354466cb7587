#include "base/http/HttpClient.h"

#include "base/http/curl/HttpClientImpl.h"
#include "base/http/curl/HttpClientService.h"

HttpClient::~HttpClient()
{
    if (m_valid)
        HttpClientService::Instance()->Finalize();
}

bool HttpClient::Initialize()
{
    if (m_valid)
        return true;
    if (HttpClientService::Instance()->Initialize())
        m_valid = 1;
    return IsValid();
}

bool HttpClient::Finalize()
{
    if (m_valid) {
        HttpClientService::Instance()->Finalize();
        m_valid = 0;
    }
    return false;
}

bool HttpClient::Request(const HttpRequest& request)
{
    if (!m_valid)
        return false;
    HttpClientSyncImpl impl;
    return impl.DoRequest(request, nullptr);
}

bool HttpClient::Request(const HttpRequest& request, HttpResponse& response)
{
    if (!m_valid)
        return false;
    HttpClientSyncImpl impl;
    return impl.DoRequest(request, &response);
}

bool HttpClient::RequestAsync(const HttpRequest& request, HttpHandler* handler, bool keepBody, void* context)
{
    if (!m_valid) {
        if (handler)
            handler->OnRequestFailed(context);
        return false;
    }
    return HttpClientService::Instance()->RequestAsync(request, handler, keepBody, context);
}
