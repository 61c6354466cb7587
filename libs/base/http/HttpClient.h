#pragma once
#include "base/http/HttpRequest.h"
#include "base/http/HttpResponse.h"

#include <atomic>
#include <string>

// Callbacks of an asynchronous request. OnRequestFailed runs on the thread that called
// RequestAsync, before it returns; the others run on the HTTP service thread. Every accepted
// request gets exactly one OnRequestComplete. The handler must live until then.
class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    // Once per request: before the first data, or just before completion for a reply with
    // headers and no body.
    virtual void OnReceiveHeaders(const HttpResponse& /*response*/, void* /*context*/) {}
    // Each body chunk as it arrives; with keepBody the response already holds it.
    virtual void OnReceiveData(const HttpResponse& /*response*/, const std::string& /*chunk*/, void* /*context*/) {}
    // ok reports the transfer only (a 500 reply is ok); the response dies when this returns.
    virtual void OnRequestComplete(bool /*ok*/, const HttpResponse& /*response*/, void* /*context*/) {}
    // The request was not accepted.
    virtual void OnRequestFailed(void* /*context*/) {}
};

class HttpClientBase {
public:
    virtual ~HttpClientBase() = default;

    virtual bool Initialize() = 0;
    virtual bool Finalize() = 0;
    virtual bool IsValid() const = 0;

    // GET of the address; the reply is discarded.
    virtual bool Request(const std::string& url);
    // GET of the address; on success the body goes to `body`, which is unchanged otherwise.
    virtual bool Request(const std::string& url, std::string& body);
    virtual bool Request(const HttpRequest& request) = 0;
    virtual bool Request(const HttpRequest& request, HttpResponse& response) = 0;

    virtual bool RequestAsync(const std::string& url, HttpHandler* handler, bool keepBody, void* context);
    virtual bool RequestAsync(const HttpRequest& request, HttpHandler* handler, bool keepBody, void* context) = 0;
};

// The client callers hold. Synchronous requests run on the calling thread (bounded by the
// request's overall time-out); asynchronous ones go to the shared HttpClientService.
// A valid client keeps the shared service set up.
class HttpClient : public HttpClientBase {
public:
    HttpClient() = default;
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool Initialize() override;
    // Releases the service when valid; always returns false.
    bool Finalize() override;
    bool IsValid() const override { return m_valid != 0; }

    using HttpClientBase::Request;
    using HttpClientBase::RequestAsync;
    bool Request(const HttpRequest& request) override;
    // The HTTP status is not judged: a 404 reply is a successful transfer.
    bool Request(const HttpRequest& request, HttpResponse& response) override;
    bool RequestAsync(const HttpRequest& request, HttpHandler* handler, bool keepBody, void* context) override;

private:
    // Read by callers on any thread while another may finalise the client.
    std::atomic<int> m_valid{0};
};
