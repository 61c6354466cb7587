#include "HttpAnswers.h"

#include <json/value.h>
#include <json/writer.h>

namespace localserver {

namespace {

typedef HttpAnswer (*HttpRoute)(const Scenario&, const ServerAddress&, const HttpAsk&);

std::string JsonBytes(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// Lobby discovery: the result, the database identity and the one lobby of this server.
HttpAnswer Discovery(const Scenario& s, const ServerAddress& a, const HttpAsk&)
{
    Json::Value v(Json::objectValue);
    v["result"] = Json::Int64(s.Number("discovery.result"));
    v["message"] = s.Text("discovery.message");
    v["dbserver"] = s.Text("discovery.dbserver");
    v["new_version"] = s.Text("discovery.new_version");
    Json::Value lobby(Json::objectValue);
    lobby["address"] = a.host;
    lobby["port"] = a.lobbyPort;
    v["lobby_servers"].append(lobby);
    return {200, "application/json", JsonBytes(v)};
}

// The region list: one region whose discovery is this server's.
HttpAnswer Regions(const Scenario& s, const ServerAddress& a, const HttpAsk&)
{
    Json::Value region(Json::objectValue);
    region["region"] = s.Text("region.code");
    region["default_language"] = s.Text("region.language");
    region["db"] = s.Text("region.db");
    region["status"] = Json::Int64(s.Number("region.status"));
    region["url_1"] = "http://" + a.host + ":" + std::to_string(a.httpPort) + kDiscoveryPath;
    region["url_2"] = "";
    region["name"] = s.Text("region.name");
    Json::Value list(Json::arrayValue);
    list.append(region);
    return {200, "application/json", JsonBytes(list)};
}

struct HttpRouteEntry {
    const char* path;
    HttpRoute route;
};

const HttpRouteEntry kHttpRoutes[] = {
    {kDiscoveryPath, &Discovery},
    {kRegionsPath, &Regions},
};

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

HttpAnswer AnswerHttp(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask)
{
    for (const HttpRouteEntry& r : kHttpRoutes)
        if (ask.path == r.path)
            return r.route(scenario, address, ask);
    return {404, "text/plain", "no such path on the local server: " + ask.path + "\n"};
}

std::string HttpResponseBytes(const HttpAnswer& answer)
{
    return "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
           "\r\nContent-Type: " + answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
           "\r\nConnection: close\r\n\r\n" + answer.body;
}

} // namespace localserver
