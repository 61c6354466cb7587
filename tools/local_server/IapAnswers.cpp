/*
 * Answers the purchase API from the scenario and keeps the account totals that purchases and
 * matches add to. AnswerPurchaseApi picks the action from the form body; a purchase passes the
 * scripted failures, then the receipt and product checks, and is then credited in the ledger. The
 * total in the answer is read after the credit, so it includes the purchase. The ledger holds just
 * what was added during the run, and ReefgemTotal and GoldTotal add the scenario's starting
 * amounts. RawFormValue and DecodeBase64 turn the sent form into text that can be checked.
 */
#include "IapAnswers.h"

#include <json/value.h>
#include <json/writer.h>

#include <sstream>
#include <vector>

namespace localserver {

namespace {

struct Product {
    std::string pid, name, image, price;
    int quantity = 0, quantity2 = 0, quantity3 = 0, flag = 0;
};

// "pid:name:quantity:bonus:daily:flag:image:price" entries, comma-separated.
std::vector<Product> Products(const Scenario& s)
{
    std::vector<Product> products;
    std::istringstream list(s.Text("iap.products"));
    std::string entry;
    while (std::getline(list, entry, ',')) {
        std::vector<std::string> f;
        std::istringstream fields(entry);
        std::string field;
        while (std::getline(fields, field, ':'))
            f.push_back(field);
        // An entry with another number of fields is skipped whole. Reading by ':' yields no field
        // after a final colon, so an entry with an empty price has 7 fields and is left out, while
        // an empty field in the middle counts.
        if (f.size() != 8)
            continue;
        Product p;
        p.pid = f[0];
        p.name = f[1];
        // Text that is not a number becomes 0 here and in the fields below.
        p.quantity = std::atoi(f[2].c_str());
        p.quantity2 = std::atoi(f[3].c_str());
        p.quantity3 = std::atoi(f[4].c_str());
        p.flag = std::atoi(f[5].c_str());
        p.image = f[6];
        p.price = f[7];
        products.push_back(p);
    }
    return products;
}

std::string JsonText(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

HttpAnswer ProductList(const Scenario& s)
{
    Json::Value v(Json::objectValue);
    v["error"] = 0;
    Json::Value products(Json::arrayValue);
    for (const Product& p : Products(s)) {
        Json::Value e(Json::objectValue);
        e["pid"] = p.pid;
        e["name"] = p.name;
        e["quantity"] = p.quantity;
        e["quantity2"] = p.quantity2;
        e["quantity3"] = p.quantity3;
        e["flag"] = p.flag;
        e["image"] = p.image;
        e["price_dollar"] = p.price;
        products.append(e);
    }
    v["data"]["count"] = products.size();
    v["data"]["products"] = products;
    return {200, "application/json", JsonText(v)};
}

HttpAnswer Purchase(const Scenario& s, const HttpAsk& ask, PurchaseLedger* ledger)
{
    // Two kinds of scripted failure come before the request is looked at: a status other than 200
    // gives an HTML page, and a purchase error gives JSON under status 200. Neither touches the
    // ledger.
    const int64_t status = s.Number("iap.purchase_status");
    if (status != 200)
        return {int(status), "text/html", "<html><body>purchase service unavailable</body></html>"};
    Json::Value v(Json::objectValue);
    if (s.Number("iap.purchase_error") != 0) {
        v["error"] = Json::Int64(s.Number("iap.purchase_error"));
        return {200, "application/json", JsonText(v)};
    }
    const std::string pid = RawFormValue(ask.body, "pid");
    const std::string transid = RawFormValue(ask.body, "transid");
    std::string receipt;
    // The decoded receipt must hold the exact text "transaction-id":"T1" for a reported T1, quotes
    // included and without spaces around the colon. The closing quote keeps T1 from matching a
    // receipt for T12.
    const bool receiptNamesIt = !transid.empty() && DecodeBase64(RawFormValue(ask.body, "receipt"), receipt) &&
                                receipt.find("\"transaction-id\":\"" + transid + "\"") != std::string::npos;
    const Product* bought = nullptr;
    // Kept in a local because "bought" points into it until the answer is built. When two products
    // share a pid, the later one is taken.
    const std::vector<Product> products = Products(s);
    for (const Product& p : products)
        if (p.pid == pid)
            bought = &p;
    if (!receiptNamesIt || !bought) {
        v["error"] = Json::Int64(s.Number("iap.bad_receipt_error"));
        return {200, "application/json", JsonText(v)};
    }
    const std::string uid = RawFormValue(ask.body, "uid");
    PurchaseLedger scratch; // without the server's ledger the credit lasts for this answer
    PurchaseLedger& book = ledger ? *ledger : scratch;
    // The credit comes before ReefgemTotal below. With "game.pearls" at 100 and a quantity of 60,
    // the first report answers a total of 160, and a repeat in the same ledger answers 160 again.
    const bool first = book.CreditOnce(transid, uid, bought->quantity);
    v["error"] = 0;
    // A repeat is answered as the first was: the purchase is done, and the total says so.
    if (!first)
        v["repeat"] = 1;
    v["data"]["uid"] = uid;
    v["data"]["pid"] = pid;
    v["data"]["ptype"] = 1;
    v["data"]["quantity"] = bought->quantity;
    v["data"]["increment"] = bought->quantity;
    v["data"]["total"] = Json::Int64(ReefgemTotal(s, &book, uid));
    return {200, "application/json", JsonText(v)};
}

} // namespace

// Walks the pairs between '&' signs and returns the first whose key matches. In "pid=a&uid=7" the
// key "uid" is found in the second pair, from 6 to 11, with its '=' at 9. An '=' beyond the pair's
// end belongs to a later pair, so a key without a value is passed over. A missing key and an empty
// value both give an empty text.
std::string RawFormValue(const std::string& body, const std::string& key)
{
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos)
            end = body.size();
        const size_t eq = body.find('=', at);
        if (eq != std::string::npos && eq < end && body.compare(at, eq - at, key) == 0 && eq - at == key.size())
            return body.substr(eq + 1, end - eq - 1);
        at = end + 1;
    }
    return "";
}

// Gathers 6 bits for each letter and writes a byte whenever 8 are there. "TWE=" brings 18 bits,
// which give the two bytes "Ma", and the last 2 bits are dropped. Empty text succeeds with no
// bytes; after a failure "out" may hold the part decoded so far.
bool DecodeBase64(const std::string& text, std::string& out)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            // Padding may stand in the last two places only, and an '=' in the last but one must
            // be followed by another.
            if (i + 2 < text.size() || (i + 1 < text.size() && text[i + 1] != '='))
                return false;
            break;
        }
        const size_t value = kAlphabet.find(text[i]);
        if (value == std::string::npos)
            return false;
        // Old bits run out at the top of the unsigned group; at most 12 are still needed at a
        // time.
        group = group << 6 | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((group >> bits) & 0xFF);
        }
    }
    return true;
}

bool PurchaseLedger::CreditOnce(const std::string& transactionId, const std::string& userId, int64_t amount)
{
    // The insert both tests and records the transaction. The ids are kept for all users together,
    // so the same id under another user credits nothing.
    if (!m_transactions.insert(transactionId).second)
        return false;
    Credit(userId, amount);
    return true;
}

int64_t PurchaseLedger::Credited(const std::string& userId) const
{
    // Looks the user up without adding him; one with no purchases has 0.
    const auto it = m_credited.find(userId);
    return it == m_credited.end() ? 0 : it->second;
}

int64_t ReefgemTotal(const Scenario& scenario, const PurchaseLedger* ledger, const std::string& userId)
{
    return scenario.Number("game.pearls") + (ledger ? ledger->Credited(userId) : 0);
}

int64_t PurchaseLedger::GoldEarned(const std::string& userId) const
{
    const auto it = m_gold.find(userId);
    return it == m_gold.end() ? 0 : it->second;
}

int64_t PurchaseLedger::ExpEarned(const std::string& userId) const
{
    const auto it = m_exp.find(userId);
    return it == m_exp.end() ? 0 : it->second;
}

int64_t GoldTotal(const Scenario& scenario, const PurchaseLedger* ledger, const std::string& userId)
{
    return scenario.Number("game.gold") + (ledger ? ledger->GoldEarned(userId) : 0);
}

HttpAnswer AnswerPurchaseApi(const Scenario& scenario, const HttpAsk& ask, PurchaseLedger* ledger)
{
    const std::string action = RawFormValue(ask.body, "action");
    if (ask.method != "POST")
        return {405, "text/plain", "the purchase API takes POST\n"};
    if (action == "getproducts")
        return ProductList(scenario);
    if (action == "purchase")
        return Purchase(scenario, ask, ledger);
    // An unknown or absent action is an error inside the JSON, still under status 200.
    return {200, "application/json", "{\"error\":1}"};
}

} // namespace localserver
