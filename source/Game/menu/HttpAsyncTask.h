#pragma once
// One asynchronous web-portal request: made on the game thread, its reply handed over on the HTTP
// thread, run on the game thread at a later frame, where Run reads the reply envelope
// {"result": n, "data": ...} into a code and OnComplete, the endpoint's own, gets it.
#include "base/http/HttpRequest.h"
#include "base/http/HttpResponse.h"
#include "base/thread/TaskQueue.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// 0 success; 1 no usable reply (transport, status other than 200, not a JSON object); any other
// value is the portal's own "result".
enum KQP_ERROR_CODE : int32_t {
    KQP_SUCCESS = 0,
    KQP_NO_REPLY = 1,
};

class HttpAsyncTask : public Task {
public:
    // Replies slower than this are logged.
    static constexpr uint32_t kSlowReplyMs = 500;

    explicit HttpAsyncTask(const HttpRequest& request);
    ~HttpAsyncTask() override;

    // HTTP thread (or the game thread for a cached or refused request).
    void SetResponse(bool ok, const HttpResponse& response);
    void Run() override;
    void Destroy() override { delete this; }
    virtual void OnComplete(KQP_ERROR_CODE /*code*/, const Json::Value& /*data*/) {}

    // The code and data of a reply as Run reads them (data null unless the code is 0).
    static KQP_ERROR_CODE ReadEnvelope(bool ok, const HttpResponse& response, Json::Value& data);

    // Answered from the portal's cache under `key` while younger than the lives (seconds).
    void UseCache(const std::string& key, int32_t minTime, int32_t maxTime)
    {
        m_useCache = true;
        m_cacheKey = key;
        m_cacheMinTime = minTime;
        m_cacheMaxTime = maxTime;
    }

    const HttpRequest& GetRequest() const { return m_request; }
    const HttpResponse& GetResponse() const { return m_response; }
    // The caller's data for its callback; null once the caller has gone (ReefgemPlusWebService::DetachUser).
    void* User() const { return m_user; }

    HttpRequest m_request;
    bool m_ok = false;
    HttpResponse m_response;
    bool m_useCache = false;
    std::string m_cacheKey;
    int32_t m_cacheMinTime = 0;
    int32_t m_cacheMaxTime = 0;
    uint32_t m_startTime;
    // Answered from the cache: not stored again, so the item keeps its age and any shortened life.
    bool m_fromCache = false;
    // The login the request was sent under (ReefgemPlusWebService::CacheEpoch): a reply that
    // arrives after the next login's cache clear belongs to the previous one and is not stored.
    uint32_t m_cacheEpoch = 0;
    void* m_user = nullptr;
};

// A request whose completion is a function: for the endpoints that keep nothing but what the
// function holds.
class HttpReplyTask : public HttpAsyncTask {
public:
    using Completion = std::function<void(const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value& data)>;
    HttpReplyTask(const HttpRequest& request, Completion done, void* user = nullptr)
        : HttpAsyncTask(request), m_done(std::move(done))
    {
        m_user = user;
    }
    void OnComplete(KQP_ERROR_CODE code, const Json::Value& data) override
    {
        if (m_done)
            m_done(*this, code, data);
    }

private:
    Completion m_done;
};
