#pragma once
// The purchase API below the portal ("api/iap.php", form-encoded POSTs): "getproducts" lists the
// scenario's products (a monthly card among them); "purchase" confirms a report whose Base64
// receipt names the reported transaction, with the product's amount and the resulting total,
// and refuses any other. The scenario scripts refusals and failed answers.
#include "HttpAnswers.h"
#include "HttpRequestReader.h"
#include "Scenario.h"

#include <string>

namespace localserver {

constexpr const char* kPurchaseScript = "api/iap.php";

HttpAnswer AnswerPurchaseApi(const Scenario& scenario, const HttpAsk& ask);

// A form value exactly as sent (the receipt's '+' and '/' are not encoded); empty when absent.
std::string RawFormValue(const std::string& body, const std::string& key);
// Standard Base64 to bytes; false for anything else.
bool DecodeBase64(const std::string& text, std::string& out);

} // namespace localserver
