/*
 * Turns a parsed request into an answer, and an answer into the bytes to send. AnswerHttp offers
 * the path to the portal first, then compares it with the route table, and ends in a 404 that
 * names the path. The routes build JSON from the scenario and the server's address: the region
 * list leads to discovery, and discovery leads to the lobby port and the portal. They look at
 * neither the method nor the query of the request.
 */
#include "HttpAnswers.h"
#include "PortalAnswers.h"

#include <json/value.h>
#include <json/writer.h>

namespace localserver {

namespace {

typedef HttpAnswer (*HttpRoute)(const Scenario&, const ServerAddress&, const HttpAsk&);

std::string JsonBytes(const Json::Value& v)
{
    // The empty indentation puts the whole document on one line.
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
    v["reefgemplus"] = "http://" + a.host + ":" + std::to_string(a.httpPort) + kPortalPath;
    Json::Value lobby(Json::objectValue);
    lobby["address"] = a.host;
    lobby["port"] = a.lobbyPort;
    // Appending to a member that does not exist yet makes it an array, so the list needs no setup.
    v["lobby_servers"].append(lobby);
    return {200, "application/json", JsonBytes(v)};
}

Json::Value RegionEntry(const Scenario& s, const ServerAddress& a, const std::string& code, const std::string& name)
{
    Json::Value region(Json::objectValue);
    region["region"] = code;
    region["default_language"] = s.Text("region.language");
    region["db"] = s.Text("region.db");
    region["status"] = Json::Int64(s.Number("region.status"));
    region["url_1"] = "http://" + a.host + ":" + std::to_string(a.httpPort) + kDiscoveryPath;
    region["url_2"] = "";
    region["name"] = name;
    return region;
}

// The region list: the scenario's region, and a second one when it names one; both lead to
// this server's discovery.
HttpAnswer Regions(const Scenario& s, const ServerAddress& a, const HttpAsk&)
{
    Json::Value list(Json::arrayValue);
    list.append(RegionEntry(s, a, s.Text("region.code"), s.Text("region.name")));
    if (!s.Text("region.second_code").empty())
        list.append(RegionEntry(s, a, s.Text("region.second_code"), s.Text("region.second_name")));
    return {200, "application/json", JsonBytes(list)};
}

struct HttpRouteEntry {
    const char* path;
    HttpRoute route;
};

// Paths are compared whole, so "/lobby/" does not reach the "/lobby" route.
const HttpRouteEntry kHttpRoutes[] = {
    {kDiscoveryPath, &Discovery},
    {kRegionsPath, &Regions},
};

// A status without a case, such as the purchase API's 405, still gets a phrase, which keeps the
// status line in its three parts.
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

HttpAnswer AnswerHttp(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask,
                      PurchaseLedger* ledger)
{
    if (IsPortalPath(ask.path))
        return AnswerPortal(scenario, address, ask, ledger);
    for (const HttpRouteEntry& r : kHttpRoutes)
        if (ask.path == r.path)
            return r.route(scenario, address, ask);
    return {404, "text/plain", "no such path on the local server: " + ask.path + "\n"};
}

std::string HttpResponseBytes(const HttpAnswer& answer)
{
    // The length counts the body's bytes, not characters, and must match what follows the blank
    // line.
    return "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
           "\r\nContent-Type: " + answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
           "\r\nConnection: close\r\n\r\n" + answer.body;
}

} // namespace localserver
