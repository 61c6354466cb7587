/*
 * Asks web services for the lobby server to connect to and for the list of regions. GetLobbyAddr
 * builds a URL from what SetServerConfig stored, so that call must come first; FetchJson gets the
 * reply and TakeDiscoveryReply copies it into the session and moves its state on.
 * GetReefgemPlusUrl runs the same lookup for one of the reply's URLs. GetRegionConfig needs no
 * session and works from its arguments. JsonText and JsonInt read the reply members, giving an
 * empty string or 0 for missing ones.
 */
#include "vkrn_client/LobbyDiscovery.h"

#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/LobbySession.h"

#include "base/http/HttpClient.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"

#include <json/json.h>

namespace vkrn {

namespace {

// GET with the discovery bound; true with a JSON value, false after logging.
bool FetchJson(const std::string& url, Json::Value& out)
{
    HttpClient client;
    if (!client.Initialize())
        return false;
    HttpRequest request(url);
    request.SetTimeoutMS(kDiscoveryTimeoutMs);
    HttpResponse response;
    if (!client.Request(request, response)) {
        LOG_W("client.Request error, url[%s].", url.c_str());
        return false;
    }
    if (!response.GetJsonResult(out)) {
        LOG_W("response.GetJsonResult error, url[%s].", url.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string JsonText(const Json::Value& object, const char* key)
{
    // The object test comes first because JsonCpp rejects a member lookup on a value such as a
    // string or an array.
    if (!object.isObject() || !object.isMember(key))
        return std::string();
    const Json::Value& v = object[key];
    if (v.isString())
        return v.asString();
    if (!v.isNull())
        LOG_W("discovery reply: member [%s] is not text", key);
    return std::string();
}

int64_t JsonInt(const Json::Value& object, const char* key)
{
    if (!object.isObject() || !object.isMember(key))
        return 0;
    const Json::Value& v = object[key];
    if (v.isInt64())
        return v.asInt64();
    // Reached only by values above the int64_t range, which wrap: 18446744073709551615 becomes -1.
    if (v.isUInt64())
        return static_cast<int64_t>(v.asUInt64());
    if (!v.isNull())
        LOG_W("discovery reply: member [%s] is not an integer", key);
    return 0;
}

// The result starts with '?', so the base URL must have no query of its own. With ggi 12, version
// 1.0 and language en it begins "?ggi=12&version=1.0&lang=en".
std::string DiscoveryQuery(const std::string& ggi, const std::string& version, const std::string& language)
{
    std::string q = "?ggi=";
    q += ggi;
    q += "&version=";
    q += version;
    q += "&lang=";
    q += language;
    q += "&channel=";
    q += _app_sale_channel;
    q += "&region=";
    q += _app_release_region;
    return q;
}

void LobbySession::SetServerConfig(unsigned ggi, const char* version, const char* language, const char* lobbyUrl,
                                   const char* lobbyUrl2, const char* lobbyAddr, unsigned short lobbyPort,
                                   const char* dbIdentity)
{
    m_ggi = ggi;
    // Null becomes empty text, because a std::string can't be assigned from a null pointer.
    m_version = version ? version : "";
    m_language = language ? language : "";
    m_lobby_url = lobbyUrl ? lobbyUrl : "";
    m_lobby_url_2 = lobbyUrl2 ? lobbyUrl2 : "";
    m_lobby_addr = lobbyAddr ? lobbyAddr : "";
    m_lobby_port = lobbyPort;
    // Unlike the other values, an empty identity leaves the earlier one in place.
    if (dbIdentity && *dbIdentity)
        m_db_identity = dbIdentity;
}

int LobbySession::GetLobbyAddr()
{
    // A run asked for by the portal-address lookup while the session is past
    // discovery takes the reply's values but leaves the session's state and
    // its start report alone: it must not tear down a live connection.
    const int before = m_state;
    const bool drive = before == LS_IDLE || before == LS_DISCOVERY || before == LS_DISCOVERY_READ;

    // The second URL is a fallback: with m_discovery_tries at 0 to 2 the first is used, from 3 on
    // the second, if there is one.
    const std::string& base =
        (!m_lobby_url_2.empty() && m_discovery_tries > 2) ? m_lobby_url_2 : m_lobby_url;
    std::string url = base + DiscoveryQuery(std::to_string(m_ggi), m_version, m_language);
    Json::Value reply;
    // 0 means that no usable reply came, 1 that one was handled, even if it was a refusal.
    if (!FetchJson(url, reply))
        return 0;
    return TakeDiscoveryReply(reply, drive, url);
}

int LobbySession::TakeDiscoveryReply(const Json::Value& reply, bool drive, const std::string& url)
{
    if (!reply.isObject()) {
        LOG_W("response.GetJsonResult error, url[%s].", url.c_str());
        return 0;
    }
    if (drive)
        m_state = LS_DISCOVERY_READ;

    // A missing or non-integer result reads as 0 and so counts as a refusal.
    int64_t result = JsonInt(reply, "result");
    if (result != 1) {
        std::string message = JsonText(reply, "message");
        LOG_W("result = %d, msg = %s", static_cast<int>(result), message.c_str());
        if (drive) {
            // The state goes idle before the report, so whatever ReportStart sets off finds the
            // session already stopped.
            m_state = LS_IDLE;
            ReportStart(START_REFUSED);
        }
        return 1;
    }

    std::string param = JsonText(reply, "param");
    if (!param.empty() && m_observer)
        m_observer->OnLobbyConfigUpdate(param.c_str());
    std::string db = JsonText(reply, "dbserver");
    // An absent dbserver keeps the identity from SetServerConfig, while the three values below are
    // overwritten even with empty text.
    if (!db.empty())
        m_db_identity = db;
    // Stored before the server list is checked, so GetReefgemPlusUrl gets its answer even when no
    // lobby server is offered.
    m_reefgemplus_url = JsonText(reply, "reefgemplus");
    m_portrait_url = JsonText(reply, "portrait_url");
    m_new_version = JsonText(reply, "new_version");

    const Json::Value* servers = nullptr;
    if (reply.isMember("lobby_servers")) {
        servers = &reply["lobby_servers"];
        if (!servers->isArray()) {
            LOG_W("discovery reply: member [%s] is not an array", "lobby_servers");
            // A member of the wrong type is treated like an empty list, so both end in the same
            // refusal.
            servers = nullptr;
        }
    }
    unsigned count = servers ? servers->size() : 0;
    if (count == 0) {
        LOG_W("lobby_servers.size() = %d.", static_cast<int>(count));
        if (drive) {
            m_state = LS_IDLE;
            ReportStart(START_REFUSED);
        }
        return 1;
    }
    // The index has to stay below count: with 3 servers it may be 0, 1 or 2.
    const Json::Value& chosen = (*servers)[System::Rand(0, count)];
    m_lobby_addr = JsonText(chosen, "address");
    // Keeps the low 16 bits, so 65537 would become 1; a missing port gives 0.
    m_lobby_port = static_cast<uint16_t>(JsonInt(chosen, "port") & 0xFFFF);
    if (drive)
        m_state = LS_CONNECT;
    return 1;
}

const char* LobbySession::GetReefgemPlusUrl()
{
    if (m_reefgemplus_url.empty()) {
        for (int run = 0; run < 2; ++run) {
            // Any handled reply ends the loop, even a refusal, so the URL returned may be empty.
            // The wait follows each failed run, including the last, and blocks the caller.
            if (GetLobbyAddr())
                break;
            Sleep(1000);
        }
    }
    // Points into m_reefgemplus_url, which the next accepted discovery reply overwrites.
    return m_reefgemplus_url.c_str();
}

bool ReadRegionReply(const Json::Value& reply, std::vector<RegionConfigure>& regions)
{
    regions.clear();
    // An oversized list is refused whole, not cut short. An empty array passes and gives true with
    // no regions.
    if (!reply.isArray() || reply.size() > kMaxRegions)
        return false;
    regions.resize(reply.size());
    for (Json::ArrayIndex i = 0; i < reply.size(); ++i) {
        const Json::Value& e = reply[i];
        RegionConfigure& r = regions[i];
        // An entry that is not an object gives empty texts and a status of 0 but keeps its place
        // in the list.
        r.region = JsonText(e, "region");
        r.default_language = JsonText(e, "default_language");
        r.db = JsonText(e, "db");
        r.status = static_cast<int32_t>(JsonInt(e, "status"));
        r.url_1 = JsonText(e, "url_1");
        r.url_2 = JsonText(e, "url_2");
        r.name = JsonText(e, "name");
    }
    return true;
}

bool GetRegionConfig(const char* url1, const char* url2, int ggi, const char* version, const char* language,
                     std::vector<RegionConfigure>& regions)
{
    regions.clear();
    const std::string first = url1 ? url1 : "";
    const std::string second = url2 ? url2 : "";
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second attempt uses url2, or url1 again when url2 is null or empty.
        const std::string& base = (attempt == 1 && !second.empty()) ? second : first;
        std::string url = base + DiscoveryQuery(std::to_string(ggi), version ? version : "", language ? language : "");
        Json::Value reply;
        if (!FetchJson(url, reply))
            continue;
        if (!ReadRegionReply(reply, regions)) {
            LOG_W("response.GetJsonResult error, url[%s].", url.c_str());
            continue;
        }
        return true;
    }
    // regions is empty here, since ReadRegionReply clears it before it can fail.
    return false;
}

} // namespace vkrn
