// The portal's visits and message boards: visits reported, messages left and deleted (on the
// calling thread), the unread count (one in flight, cached) and the recent visits with the
// new-year greeting state (the player's own board cached at least ten seconds).
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/WebServiceQuery.h"

#include "Game/Network/CGameSession.h"
#include "base/http/JsonRead.h"

namespace {

// The requests of this endpoint by name; what each does on completion is its function.
class GetUnreadVisitsCountTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetRecentVisitsTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

// Only the player's own board is cached, so this is the least age given to UseCache for
// "visit_info" and for no other entry.
constexpr int32_t kOwnBoardMinCacheSeconds = 10;

// False without a session or with a null uid. Both callers then treat the board as someone else's:
// getRecentVisitsAsync doesn't cache it and deleteVisitInfo leaves the cache alone.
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

} // namespace

bool ReefgemPlusWebService::visitAquarium(const char* targetUid)
{
    // A null uid is sent as an empty target_uid, because a std::string must not be built from a
    // null pointer. The other requests here do the same with their text arguments.
    const std::string query = PortalQuery({{"action", "visit"}, {"target_uid", targetUid ? targetUid : ""}});
    return m_httpClient.RequestAsync(getUrl("api/visit.php", query.c_str(), false), nullptr, false, nullptr);
}

// Holds up the calling thread until RequestSync returns, and is true only when that reports
// success. The fields travel in the POST body, so getUrl gets no query.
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
    return RequestSync(request, data, kBoardCallBoundMS) == KQP_SUCCESS;
}

// Returns false while an earlier count request is pending, and cb is then not called for this one.
bool ReefgemPlusWebService::getUnreadMessageCountAsync(int countLimit, UnreadCountCallback cb, void* user)
{
    // The same text names the pending request here, in the reply and in Send, and the cache entry
    // in UseCache and resetUnreadMessageCountCheckTime. Change it in all of them together.
    if (existsPendingRequest("unread_visits_count"))
        return false;
    const std::string query = PortalQuery(
        {{"action", "get_unread_visits_count"}, {"target_uid", ""}, {"count_limit", std::to_string(countLimit)}});
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value& data) {
        // The service is looked up again instead of captured, since it may be gone by the time the
        // reply arrives.
        ReefgemPlusWebService* service = s_instance.get();
        if (!service)
            return;
        // Cleared before cb and code are looked at, so a failed request or one without a callback
        // doesn't block the next.
        service->removePendingRequest("unread_visits_count");
        if (!cb)
            return;
        // A failed request keeps and reports the last count rather than clearing the badge.
        if (code == KQP_SUCCESS)
            service->m_unreadVisitCount = ReadCount(data, "new_count");
        cb(service->m_unreadVisitCount, task.User());
    };
    auto* task = new GetUnreadVisitsCountTask(HttpRequest(getUrl("api/visit.php", query.c_str(), false)), done, user);
    task->UseCache("unread_visits_count", m_minCacheTime, m_maxCacheTime);
    return Send(task, "unread_visits_count");
}

// Calls cb only when the reply was read successfully. A failed request is not reported to the
// caller, unlike in getUnreadMessageCountAsync.
bool ReefgemPlusWebService::getRecentVisitsAsync(const char* targetUid, int countLimit, RecentVisitsCallback cb,
                                                 void* user)
{
    const std::string query = PortalQuery({{"action", "get_recent_visits"},
                                          {"target_uid", targetUid ? targetUid : ""},
                                          {"count_limit", std::to_string(countLimit)}});
    // The uid is copied into the closure because the caller's text may be gone when the reply
    // comes.
    auto done = [target = std::string(targetUid ? targetUid : ""), cb](const HttpReplyTask& task,
                                                                            KQP_ERROR_CODE code, const Json::Value&) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!service || !cb)
            return;
        int newCount = 0;
        std::vector<VisitInfo> visits;
        NewYearGreetingInfo greeting;
        if (service->processGetRecentVisitsResponse(code == KQP_SUCCESS, task.GetResponse(), newCount, visits,
                                                    greeting))
            cb(target.c_str(), newCount, visits, greeting, task.User());
    };
    auto* task = new GetRecentVisitsTask(HttpRequest(getUrl("api/visit.php", query.c_str(), false)), done, user);
    // The cache key holds no uid, so another player's board stored under it could be returned as
    // the player's own.
    if (IsOwnBoard(targetUid))
        task->UseCache("visit_info", kOwnBoardMinCacheSeconds, m_maxCacheTime);
    return Send(task, nullptr);
}

// On failure visits is left empty while newCount and greeting keep what the caller put in them.
bool ReefgemPlusWebService::processGetRecentVisitsResponse(bool ok, const HttpResponse& response, int& newCount,
                                                           std::vector<VisitInfo>& visits,
                                                           NewYearGreetingInfo& greeting)
{
    visits.clear();
    Json::Value data;
    if (!ok || HttpAsyncTask::ReadEnvelope(true, response, data) != KQP_SUCCESS)
        return false;
    // The count is stored as well as returned, so a later unread request that fails reports this
    // number.
    newCount = m_unreadVisitCount = ReadCount(data, "new_count");
    const Json::Value& list = jsonread::Member(data, "visit_list");
    for (unsigned i = 0; i < jsonread::Size(list); ++i)
        visits.push_back(ReadVisit(jsonread::Element(list, i)));
    const Json::Value& info = jsonread::Member(data, "new_year_greeting_info");
    // Reset first, so a reply without a greeting object yields the defaults instead of the
    // caller's old values.
    greeting = NewYearGreetingInfo();
    if (info.isObject()) {
        greeting.enabled = jsonread::Bool(info, "enabled");
        greeting.greeted = jsonread::Bool(info, "greeted");
        greeting.remain = jsonread::Int(info, "remain");
    }
    return true;
}

// WebViewDelegate::Login calls this after starting a session, since both entries may hold data of
// the user signed in before.
void ReefgemPlusWebService::resetUnreadMessageCountCheckTime()
{
    removeCache("visit_info", false);
    removeCache("unread_visits_count", false);
}

// Holds up the calling thread like leaveMessage. When the server refuses, it returns false before
// the cache is touched, so the cached list still matches the board.
bool ReefgemPlusWebService::deleteVisitInfo(const char* targetUid, int type, const char* id)
{
    const std::string query = PortalQuery({{"action", "delete"},
                                          {"target_uid", targetUid ? targetUid : ""},
                                          {"type", std::to_string(type)},
                                          {"id", id ? id : ""}});
    Json::Value data;
    if (RequestSync(HttpRequest(getUrl("api/visit.php", query.c_str(), true)), data, kBoardCallBoundMS) != KQP_SUCCESS)
        return false;
    if (IsOwnBoard(targetUid))
        removeCache("visit_info", true);
    return true;
}
