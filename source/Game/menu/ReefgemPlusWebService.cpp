/*
 * Builds the portal's addresses, sends requests and routes the replies back. An asynchronous task
 * enters through Send, which answers it from the cache or marks its kind pending and queues it;
 * the hand-off object then stores the reply in the task and posts it to the game thread.
 * Synchronous calls go through RequestSync and Transfer and block until the transfer ends. The set
 * of tracked tasks lets a departing caller, or the service itself, be cut from its requests while
 * these still run to their end.
 */
#include "Game/menu/ReefgemPlusWebService.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/Application.h"
#include "Game/game/Game.h"
#include "base/data/MultiLang.h"
#include "base/http/HttpUtils.h"
#include "base/http/JsonRead.h"
#include "base/thread/Logger.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"

#include <ctime>

namespace {

// The portal's address before the lobby discovery gave one (no session to ask).
constexpr const char* kDefaultPortalUrl = "http://plus.reefgem.net/plus/";
// Query keys whose values never reach the log.
const char* const kSecretKeys[] = {"password", "sns_token", "isg_code", "key"};

std::string Encoded(const std::string& value)
{
    return HttpUtils::encodeUrl(HttpStr(value)).c_str();
}

// A language number outside the table falls back to the first entry, so the index stays in bounds.
std::string PortalLanguageCode()
{
    const int language = CStringManager::m_nLanguage;
    return s_LangISO6391Str[language >= 0 && language < MULTILANG_COUNT ? language : 0];
}

// Minutes west of UTC, as ftime gives them (no summer time).
int TimeZoneMinutesWest()
{
    // tzset fills the C library's timezone, in seconds west of UTC: for UTC+8 it is -28800, which
    // gives -480 minutes.
    tzset();
    return static_cast<int>(timezone / 60);
}

// Hands a finished request's task to the game thread. It holds no state, so a reply that arrives
// after the service is gone still only touches its own task.
void HandOver(bool ok, const HttpResponse& response, void* context)
{
    auto* task = static_cast<HttpAsyncTask*>(context);
    if (!task)
        return;
    // The response goes in before the post: once posted, the task belongs to the game thread and
    // may run at any moment.
    task->SetResponse(ok, response);
    Application::PostToMainThread(task);
}

class TaskHandOff : public HttpHandler {
public:
    void OnRequestComplete(bool ok, const HttpResponse& response, void* context) override
    {
        HandOver(ok, response, context);
    }
    // Not queued: the task completes with code 1 at the next frame, which clears its pending kind.
    void OnRequestFailed(void* context) override { HandOver(false, HttpResponse(), context); }
};

// One stateless handler serves all transfers. It is allocated and not deleted, so static
// destruction at exit cannot take it from a transfer still running.
HttpHandler* TheHandOff()
{
    static HttpHandler* const handOff = new TaskHandOff(); // lives as long as any transfer may
    return handOff;
}

int32_t WallSeconds()
{
    return static_cast<int32_t>(std::time(nullptr));
}

} // namespace

ReefgemPlusWebService::ReefgemPlusWebService() : m_clock(&WallSeconds)
{
    m_httpClient.Initialize();
}

ReefgemPlusWebService::~ReefgemPlusWebService()
{
    m_httpClient.Finalize();
    // The service asks for data of its own too: those replies still on their way find no service.
    ScopedLock<Mutex> hold(m_tasksMutex);
    for (HttpAsyncTask* task : m_tasks)
        if (task->m_user == this)
            task->m_user = nullptr;
    // The set only points at the tasks, so clearing it deletes none; those still on their way
    // complete by themselves.
    m_tasks.clear();
}

void ReefgemPlusWebService::SetClock(Clock clock)
{
    m_clock = clock ? clock : &WallSeconds;
    m_cache.SetClock(clock);
}

std::string ReefgemPlusWebService::GetBaseUrl()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetReefgemPlusUrl() : kDefaultPortalUrl;
}

std::string ReefgemPlusWebService::getUrl(const char* path, const char* extra, bool withPassword)
{
    CGameSession* session = CGameSession::s_instance.get();
    std::string url = GetBaseUrl();
    url += path ? path : "";
    url += "?ggi=" + Encoded(Game::GetGGI());
    url += "&cver=" + Encoded(Game::GetVersion());
    url += "&uid=" + Encoded(session ? session->m_client.GetCurUser().m_userId.c_str() : "");
    if (withPassword)
        url += "&password=" + Encoded(session ? session->m_client.GetCurUser().m_secret : "");
    // The text goes in as it stands, so its values must already be encoded and it needs no leading
    // "&": "a=1" becomes "&a=1".
    if (extra)
        url += std::string("&") + extra;
    url += "&webhost=reefgem";
    kqv::string_t<32> serial;
    vkrn::GetDeviceSN(serial);
    url += "&udid=" + Encoded(serial.c_str());
    url += "&lang=" + Encoded(PortalLanguageCode());
    url += "&salechann=" + Encoded(_app_sale_channel);
    url += "&paychann=" + Encoded(_iap_pay_channel);
    url += "&dtype=" + Encoded(vkrn::GetMachineName());
    url += "&tz=" + std::to_string(TimeZoneMinutesWest());
    url += "&region=" + Encoded(_app_lobby_region);
    return url;
}

std::string ReefgemPlusWebService::MaskSecrets(const std::string& url)
{
    std::string out = url;
    for (const char* key : kSecretKeys) {
        const std::string probe = std::string(key) + "=";
        for (size_t at = out.find(probe); at != std::string::npos; at = out.find(probe, at + 1)) {
            // Only a whole key counts, at the start of the text or after "?" or "&": "&key=abc"
            // becomes "&key=***", while "&monkey=abc" is left alone.
            if (at > 0 && out[at - 1] != '?' && out[at - 1] != '&')
                continue;
            const size_t value = at + probe.size();
            const size_t end = out.find('&', value);
            out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
        }
    }
    return out;
}

// Limits the value instead of rejecting the reply: with the default limit -5 gives 0 and 1500000
// gives 1000000.
int ReefgemPlusWebService::ReadCount(const Json::Value& data, const char* key, int most)
{
    const int count = jsonread::Int(data, key);
    if (count >= 0 && count <= most)
        return count;
    LOG_W("portal reply: %s of %d held to 0..%d", key, count, most);
    return count < 0 ? 0 : most;
}

// True means the task is already posted with the cached reply, so the caller must not send it as
// well.
bool ReefgemPlusWebService::tryCacheFirst(HttpAsyncTask* task)
{
    if (!task || !task->m_useCache)
        return false;
    HttpResponse cached;
    if (!m_cache.Get(task->m_cacheKey, cached, true))
        return false;
    task->SetResponse(true, cached);
    task->m_fromCache = true;
    Application::PostToMainThread(task);
    return true;
}

void ReefgemPlusWebService::removeCache(const char* key, bool force)
{
    m_cache.Remove(key ? key : "", force);
}

bool ReefgemPlusWebService::existsPendingRequest(const char* kind) const
{
    return kind && m_pendingRequests.count(kind) != 0;
}

// A kind is marked, not counted: after two adds a single removePendingRequest leaves it free
// again.
void ReefgemPlusWebService::addPendingRequest(const char* kind)
{
    if (kind)
        m_pendingRequests.insert(kind);
}

void ReefgemPlusWebService::removePendingRequest(const char* kind)
{
    if (kind)
        m_pendingRequests.erase(kind);
}

void ReefgemPlusWebService::OnRequestComplete(bool ok, const HttpResponse& response, void* context)
{
    TheHandOff()->OnRequestComplete(ok, response, context);
}

void ReefgemPlusWebService::OnRequestFailed(void* context)
{
    TheHandOff()->OnRequestFailed(context);
}

// Static, so a screen can call it during shutdown: without a service, or with null, it does
// nothing. Each task holding this user pointer is detached, whatever its kind.
void ReefgemPlusWebService::DetachUser(const void* user)
{
    ReefgemPlusWebService* service = s_instance.get();
    if (!service || !user)
        return;
    ScopedLock<Mutex> hold(service->m_tasksMutex);
    for (HttpAsyncTask* task : service->m_tasks)
        if (task->m_user == user)
            task->m_user = nullptr;
}

void ReefgemPlusWebService::Track(HttpAsyncTask* task)
{
    ScopedLock<Mutex> hold(m_tasksMutex);
    m_tasks.insert(task);
}

// Has to happen before the task's memory goes, because DetachUser and the destructor read through
// each pointer in the set.
void ReefgemPlusWebService::Forget(HttpAsyncTask* task)
{
    ScopedLock<Mutex> hold(m_tasksMutex);
    m_tasks.erase(task);
}

bool ReefgemPlusWebService::Queue(HttpAsyncTask* task)
{
    // Tracked before the transfer starts, so DetachUser can find the task however soon the reply
    // comes. For a task from Send this is a second insertion, which leaves the set unchanged.
    Track(task);
    // The hand-off, not the service, is the handler: a transfer may outlive the service.
    return m_httpClient.RequestAsync(task->m_request, TheHandOff(), true, task);
}

bool ReefgemPlusWebService::Send(HttpAsyncTask* task, const char* pendingKind)
{
    Track(task);
    // Stamped before the cache is tried, so a task answered from the cache carries its epoch too.
    task->m_cacheEpoch = m_cacheEpoch;
    if (tryCacheFirst(task))
        return true;
    // Reached only when the cache had no answer, so a cached reply leaves no mark from this call.
    addPendingRequest(pendingKind);
    return Queue(task);
}

KQP_ERROR_CODE ReefgemPlusWebService::RequestSync(const HttpRequest& request, Json::Value& data, unsigned boundMS)
{
    HttpResponse response;
    const bool ok = Transfer(request, response, boundMS);
    return HttpAsyncTask::ReadEnvelope(ok, response, data);
}

bool ReefgemPlusWebService::Transfer(HttpRequest request, HttpResponse& response, unsigned boundMS)
{
    // The shorter bound wins and 0 means no bound of the caller's: against a time-out of 30000,
    // 10000 gives 10000, while 0 or 40000 gives 30000. The request is a copy, so the caller's own
    // keeps its time-out.
    request.SetTimeoutMS(boundMS != 0 && boundMS < m_syncTimeoutMS ? boundMS : m_syncTimeoutMS);
    return m_httpClient.Request(request, response);
}

// Types 1 to 4 record a finished task, and the flag stays set as far as this method goes. Types 5
// to 9 drop the cached reply that the event has made stale, so that the next request can fetch a
// new one.
void ReefgemPlusWebService::onNotification(unsigned type, const ObjAttrs&)
{
    switch (type) {
    case 1: m_sendFlowerTaskCompleted = true; break;
    case 2: m_leaveMessageTaskCompleted = true; break;
    case 3: m_shareTaskCompleted = true; break;
    case 4: m_feedbackCompleted = true; break;
    case 5: removeCache("recharge_info", false); break;
    case 6: removeCache("notices", false); break;
    case 7:
        removeCache("mail_info", false);
        // The news counts have a wait of their own besides the cache, so it is reset here as
        // resetNewsCheckTime does.
        m_newsCheckTime = 0;
        break;
    case 8: removeCache("visit_info", false); break;
    case 9: removeCache("short_notices", false); break;
    default: break;
    }
}
