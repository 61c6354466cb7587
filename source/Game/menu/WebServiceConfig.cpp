// The portal's set-up and report requests: device registration, action logs, configuration by
// name, the initial data read after each lobby login, the remote string tables, the news counts
// (asked at most every ten minutes), the outside-channel login and the store's log lines.
#include "Game/menu/ReefgemPlusWebService.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/game/Game.h"
#include "base/http/HttpUtils.h"
#include "base/http/JsonRead.h"
#include "base/thread/Logger.h"
#include "vkrn_client/DeviceIdentity.h"

namespace {

// The home screen's banner waits at least a second and at most a day between pictures; its
// millisecond timer holds no more.
constexpr int32_t kMaxBannerRotationSeconds = 86400;

// The requests of this endpoint by name; what each does on completion is its function.
class GetConfigTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetStringTableTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetNewsCountTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

// The device identifiers every registration and action log carries.
void AddDeviceKeys(ParamList& params)
{
    kqv::string_t<64> mac, idfa, openUdid;
    vkrn::GetMacAddress(mac);
    vkrn::GetIdfa(idfa);
    vkrn::GetOpenUDID(openUdid);
    params.set("mac", mac.c_str(), true);
    params.set("idfa", idfa.c_str(), true);
    params.set("openUDID", openUdid.c_str(), true);
}

// Returns an owned copy, so callers can take c_str() from it within the same expression.
std::string QueryOf(const ParamList& params)
{
    return params.toQueryString(true).c_str();
}

ParamList ConfigParams(const char* name, const ParamList* extra)
{
    // Works on a copy, so the caller's extra list is not changed by the name added here.
    ParamList params = extra ? *extra : ParamList();
    params.set("name", name ? name : "", true);
    return params;
}

// A flag of the initial data: its decimal value not 0, else (missing or not a number) the default.
bool InitialFlag(const ParamList& values, const char* key, int fallback)
{
    int value = fallback;
    values.get(key, value, true);
    return value != 0;
}

} // namespace

// Flattens the top level of a JSON object into name and text pairs. Arrays and objects among the
// members are dropped, and data that is not an object gives an empty list.
ParamList ReefgemPlusWebService::ReadConfigValues(const Json::Value& data)
{
    ParamList list;
    if (!data.isObject())
        return list;
    for (const std::string& name : data.getMemberNames()) {
        const Json::Value& member = jsonread::Member(data, name.c_str());
        if (!member.isArray() && !member.isObject())
            list.set(name.c_str(), jsonread::Text(member).c_str(), true);
    }
    return list;
}

// Expects an object of languages, each holding an object of keys and texts. A language whose value
// is not an object still gets a table, but an empty one.
StringTableManager ReefgemPlusWebService::ReadStringTables(const Json::Value& data)
{
    StringTableManager manager;
    if (!data.isObject())
        return manager;
    for (const std::string& language : data.getMemberNames()) {
        StringTable* table = manager.AddStringTable(language.c_str());
        const Json::Value& texts = jsonread::Member(data, language.c_str());
        if (texts.isObject())
            for (const std::string& key : texts.getMemberNames())
                table->SetString(key.c_str(), jsonread::Text(texts, key.c_str()).c_str());
    }
    return manager;
}

void ReefgemPlusWebService::registerDevice()
{
    ParamList params;
    AddDeviceKeys(params);
    // Neither a callback nor a user pointer is passed, so nothing here learns whether the
    // registration succeeded.
    m_httpClient.RequestAsync(getUrl("api/register_device.php", QueryOf(params).c_str(), false), nullptr, false,
                              nullptr);
}

void ReefgemPlusWebService::logAction(const char* action, const char* param)
{
    ParamList params;
    params.set("action", action ? action : "", true);
    // A null param leaves its key out of the request, while a null action is sent as empty text.
    if (param)
        params.set("param", param, true);
    AddDeviceKeys(params);
    m_httpClient.RequestAsync(getUrl("api/log_action.php", QueryOf(params).c_str(), false), nullptr, false, nullptr);
}

bool ReefgemPlusWebService::getConfigAsync(ConfigCallback cb, void* user, const char* name, ParamList* extra)
{
    const HttpRequest request(getUrl("api/get_config.php", QueryOf(ConfigParams(name, extra)).c_str(), false));
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE, const Json::Value& data) {
        if (!cb)
            return;
        // The list lives only as long as this handler, so a callback must copy what it wants to
        // keep.
        ParamList values = ReadConfigValues(data); // empty on any failure
        cb(values, task.User());
    };
    return Send(new GetConfigTask(request, done, user), nullptr);
}

// The blocking form of getConfigAsync. On failure it returns false and leaves out untouched,
// whereas the asynchronous form hands its callback an empty list.
bool ReefgemPlusWebService::getConfig(const char* name, ParamList& out, ParamList* extra)
{
    const HttpRequest request(getUrl("api/get_config.php", QueryOf(ConfigParams(name, extra)).c_str(), false));
    Json::Value data;
    if (RequestSync(request, data) != KQP_SUCCESS) {
        LOG_W("ReefgemPlusWebService::getConfig: %s not given", name ? name : "");
        return false;
    }
    out = ReefgemPlusWebService::ReadConfigValues(data);
    return true;
}

void ReefgemPlusWebService::requestInitialData()
{
    // The cached replies and, if the user changed, the old account's state are dropped before the
    // new requests go out, so an answer to those requests is not wiped by this clean-up.
    m_cache.Clear();
    ++m_cacheEpoch;
    ForgetOtherAccount();
    // Stays false until getInitialDataCallback has run, so a reader can tell values of this login
    // from those left by the last one.
    m_initialDataRead = false;
    getConfigAsync(&ReefgemPlusWebService::getInitialDataCallback, this, "initial_data", nullptr);
    requestStringTables();
}

// Clears what belongs to the previous account, but only if the user id differs from the one seen
// last. A repeated login of the same user keeps its news counts and the time of its last news
// check. Without a session the id is empty, which counts as a different account after a real one.
void ReefgemPlusWebService::ForgetOtherAccount()
{
    CGameSession* session = CGameSession::s_instance.get();
    const std::string uid = session ? session->m_client.GetCurUser().m_userId.c_str() : "";
    if (uid == m_accountUid)
        return;
    m_accountUid = uid;
    {
        // The counts are also read and written by the news functions under this mutex; the lock is
        // held just for these two.
        ScopedLock<Mutex> hold(m_newsMutex);
        m_noticeCount = 0;
        m_messageCount = 0;
    }
    // Otherwise the new account's first news request could fall within the old account's waiting
    // time and be answered with the zeros just stored.
    m_newsCheckTime = 0;
    m_popupNotice = false;
    m_mailInfo = MailInfo();
    m_unreadVisitCount = 0;
    m_nextRechargeGiftPackage = RechargeInfo();
    m_nextRechargeGiftPackage.status = -1;
}

// Also runs after a failed request, with an empty list: the flags then take their defaults, while
// numbers and texts read straight into members keep their values.
void ReefgemPlusWebService::getInitialDataCallback(ParamList& values, void* user)
{
    auto* s = static_cast<ReefgemPlusWebService*>(user);
    if (!s)
        return;
    values.get("min_cache_time", s->m_minCacheTime, true);
    values.get("max_cache_time", s->m_maxCacheTime, true);
    s->m_alreadyPaid = InitialFlag(values, "already_paid", 0);
    s->m_sendFlowerTaskCompleted = InitialFlag(values, "send_flower_task_completed", 0);
    s->m_leaveMessageTaskCompleted = InitialFlag(values, "leave_message_task_completed", 0);
    s->m_shareTaskCompleted = InitialFlag(values, "share_task_completed", 0);
    s->m_feedbackCompleted = InitialFlag(values, "feedback_task_completed", 0);
    // On unless the reply says 0, as are the union pay and private recharge flags below; the other
    // flags are off unless given.
    s->m_bannerRotationEnabled = InitialFlag(values, "banner_rotation_enabled", 1);
    // Starts from the current value, so a reply without the key passes the range test and changes
    // nothing. A reply of 0 or 86401 is ignored; the largest accepted value, 86400 s, is
    // 86,400,000 ms and fits a 32-bit timer.
    int32_t rotationSeconds = s->m_bannerRotationSeconds;
    values.get("banner_rotation_seconds", rotationSeconds, true);
    if (rotationSeconds >= 1 && rotationSeconds <= kMaxBannerRotationSeconds)
        s->m_bannerRotationSeconds = rotationSeconds;
    else
        LOG_W("initial data: a banner rotation of %d s is ignored", int(rotationSeconds));
    s->m_adwallEnable = InitialFlag(values, "adwall_enable", 0);
    s->m_enableChinaUnionPay = InitialFlag(values, "enable_china_union_pay", 1);
    s->m_privateRechargeEnabled = InitialFlag(values, "private_recharge_enabled", 1);
    values.get("app_url", s->m_appUrl, true);
    s->m_hasEmail = InitialFlag(values, "has_email", 0);
    s->m_initialDataRead = true;
    // The two popup numbers are read only if the daily limit is given; an interval sent alone is
    // ignored.
    if (values.exists("adwall_popup_times_one_day", true)) {
        s->m_adwallPopupLimited = true;
        values.get("adwall_popup_times_one_day", s->m_adwallPopupTimesOneDay, true);
        values.get("adwall_popup_interval", s->m_adwallPopupInterval, true);
    }
}

void ReefgemPlusWebService::requestStringTables()
{
    ParamList params;
    params.set("name", "string_tables", true);
    // Captures nothing and looks the service up when the reply is in, since it may be gone by
    // then. A failed request keeps the tables in use.
    auto done = [](const HttpReplyTask&, KQP_ERROR_CODE code, const Json::Value& data) {
        ReefgemPlusWebService* service = s_instance.get();
        if (code != KQP_SUCCESS || !service)
            return;
        // The tables are fully built before setStringTables takes its lock, so readers wait only
        // for the copy.
        service->setStringTables(ReadStringTables(data));
    };
    const HttpRequest request(getUrl("api/get_config.php", QueryOf(params).c_str(), false));
    Send(new GetStringTableTask(request, done), nullptr);
}

void ReefgemPlusWebService::setStringTables(const StringTableManager& other)
{
    ScopedLock<Mutex> hold(m_stringTableMutex);
    m_stringTables = other;
    // ReadStringTables chooses no language, so both must be set after the copy, under the same
    // lock, before getString can read the new tables.
    m_stringTables.SetCurrentLang(MULTILANG(CStringManager::m_nLanguage));
    m_stringTables.SetDefaultLang(MULTILANG(s_deviceLang));
}

StringTableManager* ReefgemPlusWebService::getStringTableManager()
{
    ScopedLock<Mutex> hold(m_stringTableMutex);
    return &m_stringTables;
}

kqv::string_t<32> ReefgemPlusWebService::getString(const kqv::string_t<32>& key, bool flag)
{
    ScopedLock<Mutex> hold(m_stringTableMutex);
    // The text is returned by value from under the lock, so a later replacement of the tables does
    // not affect it.
    return m_stringTables.GetString(key, flag);
}

// Answers in one of two ways. Within the waiting time the callback runs before this function
// returns, with the stored counts; after it a request is sent and the callback runs on the reply.
// Callers must be ready for both.
bool ReefgemPlusWebService::getNewsCountAsync(NewsCountCallback cb, void* user)
{
    const int32_t now = m_clock();
    int notices, messages;
    {
        ScopedLock<Mutex> hold(m_newsMutex);
        notices = m_noticeCount;
        messages = m_messageCount;
    }
    // The subtraction is unsigned so that it cannot overflow as a signed one could. With the
    // ten-minute limit, a check at 1000 and a call at 1599 give 599 and the stored counts; at 1600
    // a request goes out. A clock set back gives a negative age, which counts as recent.
    if (static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_newsCheckTime)) < kNewsCheckSeconds) {
        if (cb)
            cb(notices, messages, user);
        return true;
    }
    // Stamped when asking, not when answered, so further calls while the request is pending, or
    // soon after it failed, get the stored counts instead of sending another.
    m_newsCheckTime = now;
    const HttpRequest request(getUrl("api/news.php", "action=get_count", false));
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE, const Json::Value&) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!cb || !service)
            return;
        int noticeCount = 0, messageCount = 0;
        // The raw response is passed on because the function reads the envelope itself and handles
        // a failed reply too.
        service->processGetNewsCountResponse(false, task.GetResponse(), noticeCount, messageCount);
        cb(noticeCount, messageCount, task.User());
    };
    return Send(new GetNewsCountTask(request, done, user), nullptr);
}

// On success an output is written only if its key is in the reply, so the caller must start both
// from 0, as getNewsCountAsync does.
void ReefgemPlusWebService::processGetNewsCountResponse(bool, const HttpResponse& response, int& noticeOut,
                                                        int& messageOut)
{
    Json::Value data;
    // Parsed before the lock is taken, to keep the parsing out of the locked part.
    const bool ok = HttpAsyncTask::ReadEnvelope(true, response, data) == KQP_SUCCESS;
    ScopedLock<Mutex> hold(m_newsMutex);
    if (!ok) {
        // A failed reply keeps the last counts and reports them.
        noticeOut = m_noticeCount;
        messageOut = m_messageCount;
        return;
    }
    // A good reply is complete: a count it leaves out becomes 0 and does not keep its old value.
    m_noticeCount = 0;
    m_messageCount = 0;
    if (jsonread::Has(data, "notice_count"))
        noticeOut = m_noticeCount = ReadCount(data, "notice_count");
    if (jsonread::Has(data, "message_count"))
        messageOut = m_messageCount = ReadCount(data, "message_count");
    // An explicit popup_notice wins. Without it any notice is enough: a notice_count of 3 gives
    // true, 0 gives false.
    m_popupNotice = jsonread::Has(data, "popup_notice") ? jsonread::Bool(data, "popup_notice") : m_noticeCount > 0;
}

// Blocks until the portal answers. True means that the request succeeded; a session is started
// only if the reply holds both uid and password, so callers that need one should look at out as
// well.
bool ReefgemPlusWebService::login(const ParamList& params, ParamList* out)
{
    const std::string url = getUrl("api/login.php", QueryOf(params).c_str(), false);
    // The query holds the login parameters, so the URL goes through MaskSecrets before it is
    // logged.
    LOG_N("ReefgemPlusWebService::login: %s", MaskSecrets(url).c_str());
    Json::Value data;
    if (RequestSync(HttpRequest(url), data) != KQP_SUCCESS) {
        LOG_N("ReefgemPlusWebService::request: failed");
        return false;
    }
    const ParamList reply = ReefgemPlusWebService::ReadConfigValues(data);
    if (out)
        *out = reply;
    if (reply.exists("uid", true) && reply.exists("password", true))
        if (CGameSession* session = CGameSession::s_instance.get())
            session->StartSession("", _UserId(reply.get("uid", true).c_str()), reply.get("password", true).c_str(),
                                  true);
    return true;
}

void ReefgemPlusWebService::writeLog(const char* type, const char* message)
{
    CGameSession* session = CGameSession::s_instance.get();
    ParamList body;
    body.set("ggi", Game::GetGGI(), true);
    // Sent as empty text without a session, so lines can be logged before a login too.
    body.set("uid", session ? session->m_client.GetCurUser().m_userId.c_str() : "", true);
    if (type)
        body.set("type", type, true);
    if (message)
        body.set("message", message, true);
    HttpRequest request(GetBaseUrl() + "api/log.php");
    request.SetMethod("POST");
    request.AddHeader("Content-Type", "application/x-www-form-urlencoded");
    // The fields travel in the POST body, in the same key and value form that the other requests
    // put into their URL.
    request.SetData(QueryOf(body));
    m_httpClient.RequestAsync(request, nullptr, false, nullptr);
}
