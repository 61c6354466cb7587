/*
 * Talks to the web portal: it builds request addresses that carry the client's identity and
 * settings, sends them and unpacks the JSON replies. Device registration and action logs are sent
 * without waiting for an answer. getConfig and login go through RequestData, which checks the
 * reply before its data becomes a parameter list, and login also starts the game session from the
 * credentials returned. Image downloads use the caller's address unchanged and report through a
 * callback.
 */
#include "Game/app/WebServiceStandin.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/strings/StringManager.h"
#include "base/data/MultiLang.h"
#include "base/http/HttpUtils.h"
#include "base/thread/Logger.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"

#include <json/value.h>

#include <cstdio>
#include <ctime>

namespace {

// One download: hands the body to the caller's callback and goes with the request.
class ImageDownload : public HttpHandler {
public:
    ImageDownload(std::string url, ReefgemPlusWebService::ImageCallback callback, void* context)
        : m_url(std::move(url)), m_callback(callback), m_context(context)
    {
    }
    void OnRequestComplete(bool ok, const HttpResponse& response, void*) override
    {
        // An unsuccessful request reaches the callback as an empty body, just as in
        // OnRequestFailed. The address passed belongs to this object, so a callback that needs it
        // later has to copy it.
        m_callback(m_url.c_str(), ok ? response.GetData() : std::string(), m_context);
        // The object is made with new for one request and ends itself here or in OnRequestFailed,
        // so no member may be touched afterwards.
        delete this;
    }
    void OnRequestFailed(void*) override
    {
        LOG_E("web service: %s could not be requested", m_url.c_str());
        m_callback(m_url.c_str(), std::string(), m_context);
        delete this;
    }

private:
    std::string m_url;
    ReefgemPlusWebService::ImageCallback m_callback;
    void* m_context;
};

// The portal's address before the lobby discovery gave one (no session to ask).
constexpr const char* kDefaultPortalUrl = "http://plus.reefgem.net/plus/";
// Query keys whose values never reach the log.
const char* const kSecretKeys[] = {"password", "sns_token", "isg_code", "key"};

std::string Encoded(const std::string& value)
{
    return HttpUtils::encodeUrl(HttpStr(value)).c_str();
}

std::string LanguageCode()
{
    const int language = CStringManager::m_nLanguage;
    // A language number outside the table falls back to entry 0 instead of reading past its ends.
    return s_LangISO6391Str[language >= 0 && language < MULTILANG_COUNT ? language : 0];
}

// Minutes west of UTC, as ftime gives them (no summer time).
int TimeZoneMinutesWest()
{
    // tzset fills the global timezone, in seconds west of UTC, so it has to run before the read.
    // UTC+8 gives -28800 seconds and so -480 minutes.
    tzset();
    return static_cast<int>(timezone / 60);
}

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

// The address as logged: the values of secret keys as "***".
std::string LoggedUrl(const std::string& url)
{
    std::string out = url;
    for (const char* key : kSecretKeys) {
        const std::string probe = std::string(key) + "=";
        for (size_t at = out.find(probe); at != std::string::npos; at = out.find(probe, at + 1)) {
            // Only a name at the start of a parameter counts: the "key=" inside "monkey=1" follows
            // an "n" and is left alone.
            if (at > 0 && out[at - 1] != '?' && out[at - 1] != '&')
                continue;
            const size_t value = at + probe.size();
            const size_t end = out.find('&', value);
            // The value runs to the next "&" or to the end of the text, so "?password=abc&lang=en"
            // becomes "?password=***&lang=en".
            out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
        }
    }
    return out;
}

// A member of a reply's "data" as the text a configuration value is; false for arrays and
// objects, which have none.
bool MemberText(const Json::Value& v, std::string& out)
{
    char number[64];
    switch (v.type()) {
    // Null counts as an empty text, so the member stays in the list rather than being left out
    // like an array or object.
    case Json::nullValue: out.clear(); return true;
    case Json::stringValue: out = v.asString(); return true;
    case Json::booleanValue: out = v.asBool() ? "true" : "false"; return true;
    case Json::intValue: out = std::to_string(v.asLargestInt()); return true;
    case Json::uintValue: out = std::to_string(v.asLargestUInt()); return true;
    case Json::realValue:
        // "%f" writes six decimals, so 0.5 becomes "0.500000".
        std::snprintf(number, sizeof(number), "%f", v.asDouble());
        out = number;
        return true;
    default: return false;
    }
}

// The members of "data" as texts, in the reply's member order.
ParamList DataParams(const Json::Value& data)
{
    ParamList list;
    // A reply without "data" arrives here as null and gives an empty list, not an error.
    if (!data.isObject())
        return list;
    for (const std::string& name : data.getMemberNames()) {
        std::string text;
        if (MemberText(data[name], text))
            list.set(name.c_str(), text.c_str(), true);
    }
    return list;
}

} // namespace

ReefgemPlusWebService::ReefgemPlusWebService()
{
    m_client.Initialize();
}

ReefgemPlusWebService::~ReefgemPlusWebService()
{
    m_client.Finalize();
}

int ReefgemPlusWebService::getNoticeImageAsync(const std::string& url, ImageCallback callback, void* context)
{
    // ImageDownload calls its callback without testing it, so a null one is turned away before a
    // request is made.
    if (!callback)
        return 0;
    return m_client.RequestAsync(url, new ImageDownload(url, callback, context), true, nullptr) ? 1 : 0;
}

std::string ReefgemPlusWebService::getUrl(const char* path, const char* extra, bool withPassword)
{
    CGameSession* session = CGameSession::s_instance.get();
    // Without a session the address still works out: the default portal is used and the uid is
    // left empty.
    std::string url = session ? session->m_client.GetReefgemPlusUrl() : kDefaultPortalUrl;
    // The path is joined without a separator, so the base address has to end in a slash, as the
    // default one does.
    url += path ? path : "";
    url += "?ggi=" + Encoded(Game::GetGGI());
    url += "&cver=" + Encoded(Game::GetVersion());
    url += "&uid=" + Encoded(session ? session->m_client.GetCurUser().m_userId.c_str() : "");
    if (withPassword)
        url += "&password=" + Encoded(session ? session->m_client.GetCurUser().m_secret : "");
    // extra goes in as it stands: it must already be encoded and have no leading "&", for example
    // "name=a&b=1".
    if (extra)
        url += std::string("&") + extra;
    url += "&webhost=reefgem";
    kqv::string_t<32> serial;
    vkrn::GetDeviceSN(serial);
    url += "&udid=" + Encoded(serial.c_str());
    url += "&lang=" + Encoded(LanguageCode());
    url += "&salechann=" + Encoded(_app_sale_channel);
    url += "&paychann=" + Encoded(_iap_pay_channel);
    url += "&dtype=" + Encoded(vkrn::GetMachineName());
    url += "&tz=" + std::to_string(TimeZoneMinutesWest());
    url += "&region=" + Encoded(_app_lobby_region);
    return url;
}

void ReefgemPlusWebService::registerDevice()
{
    ParamList params;
    AddDeviceKeys(params);
    const std::string query = params.toQueryString(true).c_str();
    // No handler is given, so the outcome is not reported back to this class.
    m_client.RequestAsync(getUrl("api/register_device.php", query.c_str(), false), nullptr, false, nullptr);
}

void ReefgemPlusWebService::logAction(const char* action, const char* param)
{
    ParamList params;
    params.set("action", action ? action : "", true);
    // A null param leaves its key out of the query, while a null action is passed as an empty
    // text.
    if (param)
        params.set("param", param, true);
    AddDeviceKeys(params);
    const std::string query = params.toQueryString(true).c_str();
    m_client.RequestAsync(getUrl("api/log_action.php", query.c_str(), false), nullptr, false, nullptr);
}

bool ReefgemPlusWebService::RequestData(const std::string& url, Json::Value& data)
{
    HttpResponse response;
    Json::Value root;
    // The request has to be complete before its response is read, so the caller waits here. A
    // failed request, a body that is not JSON and JSON that is not an object all count as failure.
    if (!m_client.Request(HttpRequest(url), response) || !response.GetJsonResult(root) || !root.isObject())
        return false;
    const Json::Value& result = root["result"];
    // A missing or null "result" counts as success, and so does the number 0; 5 or the text "0" is
    // a failure. data is written only after this test, so a failure leaves the caller's value
    // alone.
    if (!result.isNull() && (!result.isIntegral() || result.asLargestInt() != 0))
        return false;
    data = root["data"];
    return true;
}

bool ReefgemPlusWebService::getConfig(const char* name, ParamList& out, ParamList* extra)
{
    // Works on a copy, so adding the name does not change the caller's list.
    ParamList params = extra ? *extra : ParamList();
    params.set("name", name ? name : "", true);
    const std::string query = params.toQueryString(true).c_str();
    Json::Value data;
    if (!RequestData(getUrl("api/get_config.php", query.c_str(), false), data)) {
        LOG_W("ReefgemPlusWebService::getConfig: %s not given", name ? name : "");
        return false;
    }
    // Reached only on success; after a failure out keeps what it held.
    out = DataParams(data);
    return true;
}

bool ReefgemPlusWebService::login(const ParamList& params, ParamList* out)
{
    const std::string query = params.toQueryString(true).c_str();
    const std::string url = getUrl("api/login.php", query.c_str(), false);
    // The query may carry a password or a network token, so the address is logged with those
    // values masked.
    LOG_N("ReefgemPlusWebService::login: %s", LoggedUrl(url).c_str());
    Json::Value data;
    if (!RequestData(url, data)) {
        LOG_N("ReefgemPlusWebService::request: failed");
        return false;
    }
    const ParamList reply = DataParams(data);
    if (out)
        *out = reply;
    // Both credentials are needed to start a session. A reply lacking either, or a client with no
    // session object, still returns true, so success alone does not mean that a session was
    // started.
    if (reply.exists("uid", true) && reply.exists("password", true))
        if (CGameSession* session = CGameSession::s_instance.get())
            session->StartSession("", _UserId(reply.get("uid", true).c_str()), reply.get("password", true).c_str(),
                                  true);
    return true;
}
