#pragma once
// The purchase API below the portal ("api/iap.php", form-encoded POSTs): "getproducts" lists the
// scenario's products (a monthly card among them); "purchase" confirms a report whose Base64
// receipt names the reported transaction, with the product's amount and the resulting total,
// and refuses any other. The scenario scripts refusals and failed answers.
#include "HttpAnswers.h"
#include "HttpRequestReader.h"
#include "Scenario.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace localserver {

constexpr const char* kPurchaseScript = "api/iap.php";

// The reefgems confirmed purchases credited, per user, for the server's run. An account's
// total is the scenario's "game.pearls" (the reefgems the game service reports) plus them.
// A transaction is credited once: a report sent again (its answer was lost) credits nothing.
class PurchaseLedger {
public:
    void Credit(const std::string& userId, int64_t amount) { m_credited[userId] += amount; }
    // Credits the transaction's amount unless it was credited before; false for a repeat.
    bool CreditOnce(const std::string& transactionId, const std::string& userId, int64_t amount);
    int64_t Credited(const std::string& userId) const;
    // The top-up rewards taken ("first" the first top-up gift, "tiers" the reached tiers).
    void Claim(const std::string& reward) { m_claimed.insert(reward); }
    bool Claimed(const std::string& reward) const { return m_claimed.count(reward) != 0; }
    // The gold the account's played matches earned.
    void EarnGold(const std::string& userId, int64_t amount) { m_gold[userId] += amount; }
    int64_t GoldEarned(const std::string& userId) const;
    // The experience they earned (PlayerRecord.h grows the account's level by it).
    void EarnExp(const std::string& userId, int64_t amount) { m_exp[userId] += amount; }
    int64_t ExpEarned(const std::string& userId) const;

private:
    std::map<std::string, int64_t> m_credited;
    std::set<std::string> m_claimed;
    std::set<std::string> m_transactions;
    std::map<std::string, int64_t> m_gold;
    std::map<std::string, int64_t> m_exp;
};

// The account's reefgems: the scenario's plus what the ledger (when there is one) credited.
int64_t ReefgemTotal(const Scenario& scenario, const PurchaseLedger* ledger, const std::string& userId);

// The account's gold: the scenario's plus what its played matches earned.
int64_t GoldTotal(const Scenario& scenario, const PurchaseLedger* ledger, const std::string& userId);

// A confirmed purchase is credited in `ledger` when one is given.
HttpAnswer AnswerPurchaseApi(const Scenario& scenario, const HttpAsk& ask, PurchaseLedger* ledger = nullptr);

// A form value exactly as sent (the receipt's '+' and '/' are not encoded); empty when absent.
std::string RawFormValue(const std::string& body, const std::string& key);
// Standard Base64 to bytes; false for anything else.
bool DecodeBase64(const std::string& text, std::string& out);

} // namespace localserver
