#pragma once
// The web portal's answers below "/plus/api/": the device registration and the action log
// (acknowledged), the remote configuration by name and the outside-channel login. Every reply is
// the portal's envelope {"result": 0, "data": ...}.
#include "HttpAnswers.h"
#include "HttpRequestReader.h"
#include "Scenario.h"

#include <string>

namespace localserver {

// The portal's base below the HTTP service (the address discovery gives the client).
constexpr const char* kPortalPath = "/plus/";

bool IsPortalPath(const std::string& path);
HttpAnswer AnswerPortal(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask);

// The value of `key` in a query text ("a=1&b=2"), percent-decoded; empty when absent.
std::string QueryValue(const std::string& query, const std::string& key);

} // namespace localserver
