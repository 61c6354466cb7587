// The portal's visits and message boards: visits reported, messages left and deleted (on the
// calling thread), the unread count (one in flight, cached) and the recent visits with the
// new-year greeting state (the player's own board cached at least ten seconds).
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/WebServiceQuery.h"

#include "Game/Network/CGameSession.h"
#include "base/http/JsonRead.h"

namespace {

constexpr int32_t kOwnBoardMinCacheSeconds = 10;

bool IsOwnBoard(const char* targetUid)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && targetUid && session->m_client.GetCurUser().m_userId == targetUid;
}

VisitInfo ReadVisit(const Json::Value& entry)
{
    VisitInfo visit;
    visit.type = jsonread::UInt(entry, "type");
    visit.id = jsonread::Text(entry, "id");
    visit.uid = jsonread::Text(entry, "uid");
    visit.nickname = jsonread::Text(entry, "nickname");
    visit.timestamp = jsonread::Text(entry, "timestamp");
    visit.content = jsonread::Text(entry, "content");
    return visit;
}

class GetUnreadVisitsCountTask : public HttpAsyncTask {
public:
    GetUnreadVisitsCountTask(const HttpRequest& request, ReefgemPlusWebService::UnreadCountCallback cb, void* user)
        : HttpAsyncTask(request), m_cb(cb), m_user(user)
    {
    }
    void OnComplete(KQP_ERROR_CODE code, const Json::Value& data) override
    {
        ReefgemPlusWebService* service = ReefgemPlusWebService::s_instance.get();
        if (!service)
            return;
        service->removePendingRequest("unread_visits_count");
        if (!m_cb)
            return;
        // A failed request keeps and reports the last count rather than clearing the badge.
        if (code == KQP_SUCCESS)
            service->m_unreadVisitCount = jsonread::Int(data, "new_count");
        m_cb(service->m_unreadVisitCount, m_user);
    }

private:
    ReefgemPlusWebService::UnreadCountCallback m_cb;
    void* m_user;
};

class GetRecentVisitsTask : public HttpAsyncTask {
public:
    GetRecentVisitsTask(const HttpRequest& request, const char* target, ReefgemPlusWebService::RecentVisitsCallback cb,
                        void* user)
        : HttpAsyncTask(request), m_target(target ? target : ""), m_cb(cb), m_user(user)
    {
    }
    void OnComplete(KQP_ERROR_CODE code, const Json::Value&) override
    {
        ReefgemPlusWebService* service = ReefgemPlusWebService::s_instance.get();
        if (!service || !m_cb)
            return;
        int newCount = 0;
        std::vector<VisitInfo> visits;
        NewYearGreetingInfo greeting;
        if (service->processGetRecentVisitsResponse(code == KQP_SUCCESS, m_response, newCount, visits, greeting))
            m_cb(m_target.c_str(), newCount, visits, greeting, m_user);
    }

private:
    std::string m_target;
    ReefgemPlusWebService::RecentVisitsCallback m_cb;
    void* m_user;
};

} // namespace

bool ReefgemPlusWebService::visitAquarium(const char* targetUid)
{
    const std::string query = PortalQuery({{"action", "visit"}, {"target_uid", targetUid ? targetUid : ""}});
    return m_httpClient.RequestAsync(getUrl("api/visit.php", query.c_str(), false), nullptr, false, nullptr);
}

bool ReefgemPlusWebService::leaveMessage(const char* targetUid, const char* text, int messageType)
{
    HttpRequest request(getUrl("api/visit.php", nullptr, true));
    request.SetMethod("POST");
    request.AddHeader("Content-Type", "application/x-www-form-urlencoded");
    request.SetData(PortalQuery({{"action", "leave_message"},
                                {"target_uid", targetUid ? targetUid : ""},
                                {"content", text ? text : ""},
                                {"message_type", std::to_string(messageType)}}));
    Json::Value data;
    return RequestSync(request, data) == KQP_SUCCESS;
}

bool ReefgemPlusWebService::getUnreadMessageCountAsync(int countLimit, UnreadCountCallback cb, void* user)
{
    if (existsPendingRequest("unread_visits_count"))
        return false;
    const std::string query = PortalQuery(
        {{"action", "get_unread_visits_count"}, {"target_uid", ""}, {"count_limit", std::to_string(countLimit)}});
    auto* task = new GetUnreadVisitsCountTask(HttpRequest(getUrl("api/visit.php", query.c_str(), false)), cb, user);
    task->m_useCache = true;
    task->m_cacheKey = "unread_visits_count";
    task->m_cacheMinTime = m_minCacheTime;
    task->m_cacheMaxTime = m_maxCacheTime;
    return Send(task, "unread_visits_count");
}

bool ReefgemPlusWebService::getRecentVisitsAsync(const char* targetUid, int countLimit, RecentVisitsCallback cb,
                                                 void* user)
{
    const std::string query = PortalQuery({{"action", "get_recent_visits"},
                                          {"target_uid", targetUid ? targetUid : ""},
                                          {"count_limit", std::to_string(countLimit)}});
    auto* task =
        new GetRecentVisitsTask(HttpRequest(getUrl("api/visit.php", query.c_str(), false)), targetUid, cb, user);
    if (IsOwnBoard(targetUid)) {
        task->m_useCache = true;
        task->m_cacheKey = "visit_info";
        task->m_cacheMinTime = kOwnBoardMinCacheSeconds;
        task->m_cacheMaxTime = m_maxCacheTime;
    }
    return Send(task, nullptr);
}

bool ReefgemPlusWebService::processGetRecentVisitsResponse(bool ok, const HttpResponse& response, int& newCount,
                                                           std::vector<VisitInfo>& visits,
                                                           NewYearGreetingInfo& greeting)
{
    visits.clear();
    Json::Value data;
    if (!ok || HttpAsyncTask::ReadEnvelope(true, response, data) != KQP_SUCCESS)
        return false;
    newCount = m_unreadVisitCount = jsonread::Int(data, "new_count");
    const Json::Value& list = jsonread::Member(data, "visit_list");
    for (unsigned i = 0; i < jsonread::Size(list); ++i)
        visits.push_back(ReadVisit(jsonread::Element(list, i)));
    const Json::Value& info = jsonread::Member(data, "new_year_greeting_info");
    greeting = NewYearGreetingInfo();
    if (info.isObject()) {
        greeting.enabled = jsonread::Bool(info, "enabled");
        greeting.greeted = jsonread::Bool(info, "greeted");
        greeting.remain = jsonread::Int(info, "remain");
    }
    return true;
}

void ReefgemPlusWebService::resetUnreadMessageCountCheckTime()
{
    removeCache("visit_info", false);
    removeCache("unread_visits_count", false);
}

bool ReefgemPlusWebService::deleteVisitInfo(const char* targetUid, int type, const char* id)
{
    const std::string query = PortalQuery({{"action", "delete"},
                                          {"target_uid", targetUid ? targetUid : ""},
                                          {"type", std::to_string(type)},
                                          {"id", id ? id : ""}});
    Json::Value data;
    if (RequestSync(HttpRequest(getUrl("api/visit.php", query.c_str(), true)), data) != KQP_SUCCESS)
        return false;
    if (IsOwnBoard(targetUid))
        removeCache("visit_info", true);
    return true;
}
