#pragma once
// The local server's HTTP answers: one table of paths, each answered from the scenario.
#include "HttpRequestReader.h"
#include "Scenario.h"

#include <cstdint>
#include <string>

namespace localserver {

// Where the server's services listen, for answers that point at them.
struct ServerAddress {
    std::string host = "127.0.0.1";
    uint16_t httpPort = 0;
    uint16_t lobbyPort = 0;
    uint16_t gamePort = 0;
    // The game port a room join names, when something stands in front of the game service.
    uint16_t joinGamePort = 0;
    // Where the portal's own files (its notice picture) are read from; empty: none are served.
    std::string portalDir{};
};

struct HttpAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

class PurchaseLedger;

// `ledger` keeps the purchases the purchase API confirms (none: they are confirmed uncredited).
HttpAnswer AnswerHttp(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask,
                      PurchaseLedger* ledger = nullptr);

// The whole response as sent ("Connection: close").
std::string HttpResponseBytes(const HttpAnswer& answer);

// The paths the answers serve, for the client's configuration.
constexpr const char* kDiscoveryPath = "/lobby";
constexpr const char* kRegionsPath = "/regions";

} // namespace localserver
