/*
 * Ties a client to the shared service and routes its requests. Setting m_valid stands for one
 * successful Initialize of the service, which this client must give back with one Finalize.
 * Synchronous calls use a transfer object of their own, so concurrent calls share no transfer
 * state.
 */
#include "base/http/HttpClient.h"

#include "base/http/curl/HttpClientImpl.h"
#include "base/http/curl/HttpClientService.h"

HttpClient::~HttpClient()
{
    if (m_valid.exchange(0))
        HttpClientService::Instance()->Finalize();
}

bool HttpClient::Initialize()
{
    if (m_valid.load())
        return true;
    if (HttpClientService::Instance()->Initialize()) {
        int expected = 0;
        if (!m_valid.compare_exchange_strong(expected, 1))
            HttpClientService::Instance()->Finalize(); // another thread set this client up first
    }
    return IsValid();
}

bool HttpClient::Finalize()
{
    // exchange reads and clears the flag in one step, so of several threads finalising at once
    // only one releases the service.
    if (m_valid.exchange(0))
        HttpClientService::Instance()->Finalize();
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
    // A refused request is reported to the handler on this thread, before the call returns.
    if (!m_valid) {
        if (handler)
            handler->OnRequestFailed(context);
        return false;
    }
    return HttpClientService::Instance()->RequestAsync(request, handler, keepBody, context);
}
