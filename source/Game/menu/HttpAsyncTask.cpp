/*
 * Carries one web request from its creation to its completion call. SetResponse stores the reply,
 * and a later Run turns it into a code and data through ReadEnvelope, may put it in the cache and
 * calls OnComplete last. The destructor has the web service forget the task.
 */
#include "Game/menu/HttpAsyncTask.h"

#include "Game/menu/ReefgemPlusWebService.h"
#include "base/http/JsonRead.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"

HttpAsyncTask::HttpAsyncTask(const HttpRequest& request)
    : m_request(request), m_startTime(System::CurrentTimeMillis())
{
}

HttpAsyncTask::~HttpAsyncTask()
{
    if (ReefgemPlusWebService* service = ReefgemPlusWebService::s_instance.get())
        service->Forget(this);
}

void HttpAsyncTask::SetResponse(bool ok, const HttpResponse& response)
{
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
    const uint32_t elapsed = System::CurrentTimeMillis() - m_startTime;
    if (elapsed > kSlowReplyMs)
        LOG_N("HttpAsyncTask: request takes long time(%dms), url=%s", int(elapsed),
              ReefgemPlusWebService::MaskSecrets(m_request.GetUrl()).c_str());
    m_ok = ok;
    m_response = response;
}

KQP_ERROR_CODE HttpAsyncTask::ReadEnvelope(bool ok, const HttpResponse& response, Json::Value& data)
{
    data = Json::Value();
    Json::Value root;
    if (!ok || !response.GetJsonResult(root) || !root.isObject())
        return KQP_NO_REPLY;
    const int result = jsonread::Int(root, "result");
    if (result != 0)
        return KQP_ERROR_CODE(result);
    data = jsonread::Member(root, "data");
    return KQP_SUCCESS;
}

void HttpAsyncTask::Run()
{
    Json::Value data;
    const KQP_ERROR_CODE code = ReadEnvelope(m_ok, m_response, data);
    // Only a reply with result 0 is stored; one from the cache or from an earlier login skips this
    // step but still reaches OnComplete.
    if (code == KQP_SUCCESS && m_useCache && !m_fromCache)
        if (ReefgemPlusWebService* service = ReefgemPlusWebService::s_instance.get();
            service && service->CacheEpoch() == m_cacheEpoch)
            service->GetCache().Set(m_cacheKey, m_response, m_cacheMaxTime, m_cacheMinTime);
    OnComplete(code, data);
}
