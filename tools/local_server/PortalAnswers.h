#pragma once
// The web portal's answers below "/plus/api/": the device registration, the action and store logs
// (acknowledged), the remote configuration by name (with the initial data and the string tables),
// the news counts and notices, the account edits, visits, flowers, top-up rewards, the recharge
// guide, guild logos, leaderboard rewards and the outside-channel login. Every reply is
// the portal's envelope {"result": 0, "data": ...}; the notice picture and plain portal pages
// ("api/show.php") are served beside them.
#include "HttpAnswers.h"
#include "IapAnswers.h"
#include "HttpRequestReader.h"
#include "Scenario.h"

#include <string>

namespace localserver {

// The portal's base below the HTTP service (the address discovery gives the client).
constexpr const char* kPortalPath = "/plus/";
// The notice banner's picture below the portal's base, read from the portal folder's file of the
// same path (the content kit writes it).
constexpr const char* kNoticePicture = "notice/banner.png";
// The folder of the guild logos the logo catalogue offers (each "<name>.png" there).
constexpr const char* kGuildLogoFolder = "logo/";
// A notice picture the portal does not have: its address answers 404.
constexpr const char* kMissingNoticePicture = "notice/missing.png";

bool IsPortalPath(const std::string& path);
HttpAnswer AnswerPortal(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask,
                        PurchaseLedger* ledger = nullptr);

// The value of `key` in a query text ("a=1&b=2"), percent-decoded; empty when absent.
std::string QueryValue(const std::string& query, const std::string& key);

} // namespace localserver
