#include "PortalAnswers.h"

#include <json/value.h>
#include <json/writer.h>

#include <cstdlib>

namespace localserver {

namespace {

typedef Json::Value (*PortalData)(const Scenario&, const ServerAddress&, const HttpAsk&);

std::string PortalJson(int result, const Json::Value& data)
{
    Json::Value v(Json::objectValue);
    v["result"] = result;
    if (!data.isNull())
        v["data"] = data;
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

Json::Value Acknowledged(const Scenario&, const ServerAddress&, const HttpAsk&)
{
    return Json::Value(Json::nullValue);
}

// The outside channel's settings; any other name is an empty configuration.
Json::Value Configuration(const Scenario& s, const ServerAddress& a, const HttpAsk& ask)
{
    Json::Value data(Json::objectValue);
    if (QueryValue(ask.query, "name") == "vodere_info") {
        data["vodere_client_id"] = s.Text("portal.vodere_client_id");
        data["vodere_redirect_uri"] =
            "http://" + a.host + ":" + std::to_string(a.httpPort) + kPortalPath + "api/vodere.php";
    }
    return data;
}

// The outside channel's code exchange: the channel's login data and the lobby account.
Json::Value Login(const Scenario& s, const ServerAddress&, const HttpAsk& ask)
{
    Json::Value data(Json::objectValue);
    if (QueryValue(ask.query, "login_method") != "vodere" || QueryValue(ask.query, "isg_code").empty())
        return Json::Value(Json::nullValue);
    data["vodere_uid"] = s.Text("lobby.user_id");
    data["vodere_key"] = s.Text("portal.vodere_key");
    data["vodere_user_type"] = "1";
    data["uid"] = s.Text("lobby.user_id");
    data["password"] = s.Text("lobby.secret");
    return data;
}

struct PortalRoute {
    const char* script;
    PortalData data;
};

const PortalRoute kPortalRoutes[] = {
    {"api/register_device.php", &Acknowledged},
    {"api/log_action.php", &Acknowledged},
    {"api/get_config.php", &Configuration},
    {"api/login.php", &Login},
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int hi = i + 2 < text.size() && text[i] == '%' ? HexDigit(text[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigit(text[i + 2]) : -1;
        if (lo >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

} // namespace

std::string QueryValue(const std::string& query, const std::string& key)
{
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == key)
            return eq == std::string::npos ? "" : Decoded(pair.substr(eq + 1));
        at = end + 1;
    }
    return "";
}

bool IsPortalPath(const std::string& path)
{
    return path.compare(0, std::string(kPortalPath).size(), kPortalPath) == 0;
}

HttpAnswer AnswerPortal(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask)
{
    const std::string script = ask.path.substr(std::string(kPortalPath).size());
    for (const PortalRoute& r : kPortalRoutes) {
        if (script != r.script)
            continue;
        const Json::Value data = r.data(scenario, address, ask);
        const bool refused = r.data == &Login && data.isNull();
        return {200, "application/json", PortalJson(refused ? 1 : 0, data)};
    }
    return {404, "text/plain", "no such portal script: " + script + "\n"};
}

} // namespace localserver
