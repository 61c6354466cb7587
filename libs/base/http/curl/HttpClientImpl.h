#pragma once
#include "base/http/HttpClient.h"
#include "base/http/HttpRequest.h"
#include "base/http/HttpResponse.h"

#include <curl/curl.h>

#include <ctime>
#include <string>

// One transfer over one libcurl easy handle.
class HttpClientImpl {
public:
    // A kept body larger than this ends the transfer as failed.
    static constexpr size_t kMaxBodyBytes = 32u * 1024u * 1024u;
    // More header lines than this in one response end the transfer as failed.
    static constexpr size_t kMaxHeaderLines = 256;
    static constexpr long kConnectTimeoutS = 30;
    static constexpr long kMaxRedirects = 10;
    // Bytes curl reads per wake-up, and the size up to which a transfer gathers curl's 16 KiB pieces
    // before its handler sees them.
    static constexpr long kReceiveBufferBytes = 100 * 1024;

    HttpClientImpl();
    virtual ~HttpClientImpl();
    HttpClientImpl(const HttpClientImpl&) = delete;
    HttpClientImpl& operator=(const HttpClientImpl&) = delete;

    // Sets up the easy handle for `request`, which must outlive the transfer.
    bool PrepareRequest(const HttpRequest& request);

    // Returns false to stop the transfer (the reply broke a limit).
    virtual bool OnRecvHeader(const std::string& line);
    virtual bool OnRecvData(const char* data, size_t size) = 0;

    CURL* GetHandle() const { return m_curl; }
    HttpResponse& GetResponse() { return m_response; }

protected:
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);

    CURL* m_curl = nullptr;
    curl_slist* m_headerList = nullptr;
    HttpResponse m_response;
};

// A transfer run to its end on the calling thread.
class HttpClientSyncImpl : public HttpClientImpl {
public:
    // True when the transfer completed (whatever the status); then `response`, when given,
    // receives status, headers and body. False leaves `response` untouched.
    bool DoRequest(const HttpRequest& request, HttpResponse* response);

    bool OnRecvData(const char* data, size_t size) override;
};

// A transfer driven by the service thread; owns a copy of its request.
class HttpClientAsyncImpl : public HttpClientImpl {
public:
    HttpClientAsyncImpl(const HttpRequest& request, HttpHandler* handler, bool keepBody, void* context);

    bool Prepare() { return PrepareRequest(m_request); }
    bool OnRecvData(const char* data, size_t size) override;
    // Hands the gathered bytes to the handler; the service calls it after each pass of libcurl, so
    // nothing waits in the gatherer while the socket is idle.
    void DeliverData();

    // Reports the end of the transfer to the handler (headers first when not yet told).
    void Complete(bool ok);
    // Reports a request that was not accepted.
    void Fail();

    bool IsAdded() const { return m_added; }
    void SetAdded(bool added) { m_added = added; }
    const HttpRequest& GetRequest() const { return m_request; }

private:
    HttpRequest m_request;
    HttpHandler* m_handler;
    bool m_keepBody;
    void* m_context;
    bool m_headersPending = true;
    // A data handler threw: the transfer stops and ends as failed.
    bool m_dataFailed = false;
    bool m_added = false;
    // Body bytes not yet handed to the handler.
    std::string m_gathered;
    time_t m_created;
};
