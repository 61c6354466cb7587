#pragma once
// A web portal for tests: an HttpResponder whose "/lobby" answers the lobby discovery with the
// portal's address ("/plus/" on the same responder), and the lobby configuration pointed at it,
// so that the client's portal requests land here. Scripts answer below "/plus/api/".
#include "support/HttpResponder.h"
#include "vkrn_client/LobbySession.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

class PortalResponder {
public:
    PortalResponder()
    {
        http.Route("/lobby", HttpReply::Json("{\"result\":1,\"reefgemplus\":\"" + http.url("/plus/") +
                                             "\",\"lobby_servers\":[{\"address\":\"127.0.0.1\",\"port\":1}]}"));
        PointLobbyHere();
    }
    // The lobby configuration names this discovery (again after a test reset it).
    void PointLobbyHere() { vkrn::LobbySession::SetServerConfig(1001, "1.2.3", "EN", http.url("/lobby").c_str(), "", "", 0, ""); }
    // Answers a script ("api/login.php") with a JSON body.
    void Answer(const std::string& script, const std::string& json, int status = 200)
    {
        http.Route("/plus/" + script, HttpReply::Json(json, status));
    }
    // The requests to a script so far, waiting up to `timeoutMS` until there are `count`.
    std::vector<HttpRequestSeen> RequestsTo(const std::string& script, size_t count = 0, unsigned timeoutMS = 3000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMS);
        for (;;) {
            std::vector<HttpRequestSeen> seen;
            for (const HttpRequestSeen& r : http.Requests())
                if (r.path == "/plus/" + script)
                    seen.push_back(r);
            if (seen.size() >= count || std::chrono::steady_clock::now() >= end)
                return seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    HttpResponder http;
};

} // namespace testkit
