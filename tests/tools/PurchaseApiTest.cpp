// The local server's purchase API: the product list, and the purchase report that is confirmed
// only when its receipt names the reported transaction.
#include "local_server/HttpAnswers.h"
#include "local_server/IapAnswers.h"
#include "local_server/LobbyAnswers.h"
#include "local_server/PortalAnswers.h"
#include "local_server/Scenario.h"

#include <gtest/gtest.h>

#include "authoring/LobbyBody.h"

#include <json/reader.h>
#include <json/value.h>

namespace purchaseapi_test {

using namespace localserver;

// The path and the target are set to the same string, with no query part: the fields, the action
// among them, travel in the body alone.
HttpAsk Post(const std::string& body)
{
    HttpAsk ask;
    ask.method = "POST";
    ask.path = ask.target = std::string(kPortalPath) + kPurchaseScript;
    ask.body = body;
    return ask;
}

// JsonCpp reads a missing member as 0 or an empty string, so it is the checks on other values,
// such as a total of 560, that prove a member was really in the answer.
Json::Value Parsed(const HttpAnswer& answer)
{
    Json::Value v;
    Json::Reader().parse(answer.body, v);
    return v;
}

// {"transaction-id":"1000","product-id":"com.reef.gem60"}
const char* const kReceipt1000 = "eyJ0cmFuc2FjdGlvbi1pZCI6IjEwMDAiLCJwcm9kdWN0LWlkIjoiY29tLnJlZWYuZ2VtNjAifQ==";

TEST(PurchaseApiTest, ListsTheProductsWithAMonthlyCard)
{
    Scenario s;
    const Json::Value v = Parsed(AnswerHttp(s, {}, Post("ptype=1&ggi=2&uid=10001&action=getproducts&cver=1")));
    EXPECT_EQ(0, v["error"].asInt());
    const Json::Value& products = v["data"]["products"];
    // The size is asserted before the indexing below. The entries are checked by position, so the
    // order of the product list is pinned too.
    ASSERT_EQ(4u, products.size());
    EXPECT_EQ("com.reef.gem60", products[0]["pid"].asString());
    EXPECT_EQ("0.99", products[0]["price_dollar"].asString());
    EXPECT_EQ(30, products[1]["quantity2"].asInt());
    EXPECT_EQ(1, products[3]["flag"].asInt());
    EXPECT_EQ(20, products[3]["quantity3"].asInt());
}

TEST(PurchaseApiTest, APurchaseIsConfirmedOnlyWhenItsReceiptNamesItsTransaction)
{
    struct Row {
        std::string scenario;
        std::string transid;
        std::string pid;
        int status;
        int error;
    };
    // The receipt names transaction 1000 and com.reef.gem60. The first row matches both and gets
    // error 0; reporting 1001, or a product the receipt does not name, gets 21002. The last two
    // rows send the matching report again, where a scenario line decides the outcome: error 20303,
    // or HTTP status 500.
    const Row rows[] = {
        {"", "1000", "com.reef.gem60", 200, 0},
        {"", "1001", "com.reef.gem60", 200, 21002},
        {"", "1000", "com.reef.unknown", 200, 21002},
        {"iap.purchase_error = 20303", "1000", "com.reef.gem60", 200, 20303},
        {"iap.purchase_status = 500", "1000", "com.reef.gem60", 500, -1},
    };
    for (const Row& row : rows) {
        // Each row gets its own scenario, so a forced error or status cannot leak into the next
        // row.
        Scenario s;
        std::string error;
        if (!row.scenario.empty()) {
            ASSERT_TRUE(s.SetLine(row.scenario, error)) << error;
        }
        // The receipt goes into the form as it is, with its closing "==" not percent-encoded, so
        // the server has to take those signs as part of the value.
        const HttpAnswer answer = AnswerHttp(s, {}, Post("pid=" + row.pid + "&receipt=" + kReceipt1000 +
                                                         "&ggi=2&uid=10001&transid=" + row.transid +
                                                         "&transdate=x&quantity=1&udid=SN&action=purchase"));
        EXPECT_EQ(row.status, answer.status) << row.scenario << row.transid;
        // An answer with a failing status carries markup instead of JSON, so the row ends here and
        // its error of -1 is never compared.
        if (row.status != 200) {
            EXPECT_EQ('<', answer.body[0]);
            continue;
        }
        const Json::Value v = Parsed(answer);
        EXPECT_EQ(row.error, v["error"].asInt()) << row.scenario << row.transid << row.pid;
        if (row.error == 0) {
            EXPECT_EQ("10001", v["data"]["uid"].asString());
            EXPECT_EQ(60, v["data"]["increment"].asInt());
            EXPECT_EQ(560, v["data"]["total"].asInt()) << "the game service's 500 and the 60 bought";
            EXPECT_EQ(1, v["data"]["ptype"].asInt());
        }
    }
}

TEST(PurchaseApiTest, FormValuesStayRawAndBase64DecodesStrictly)
{
    // A value runs to the next "&": the "=" signs inside it stay, and "+" is not turned into a
    // space. The name must match whole, so "xreceipt" does not answer for "receipt".
    EXPECT_EQ("ab+/cd==", RawFormValue("x=1&receipt=ab+/cd==&y=", "receipt"));
    EXPECT_EQ("", RawFormValue("x=1&y=", "y"));
    EXPECT_EQ("", RawFormValue("xreceipt=1", "receipt"));
    std::string out;
    // Eight characters with two padding signs give four bytes: "Zm9v" is "foo" and "Yg==" is the
    // single byte "b".
    EXPECT_TRUE(DecodeBase64("Zm9vYg==", out));
    EXPECT_EQ("foob", out);
    // "//6A" gives ff fe 80 and "AA==" gives 00. The expected string states its length of 4, since
    // the zero byte would otherwise end it early.
    EXPECT_TRUE(DecodeBase64("//6AAA==", out));
    EXPECT_EQ(std::string("\xff\xfe\x80\x00", 4), out);
    // In turn: a length that is not a multiple of four, data after padding, a character outside
    // the alphabet, and padding at the start.
    for (const char* bad : {"Zm9", "Zm=v", "Zm9v!A==", "=Zm9"})
        EXPECT_FALSE(DecodeBase64(bad, out)) << bad;
}

// The caller's reefgems in the lobby's answer to a refresh of the currency part.
uint32_t RefreshedReefgems(const Scenario& s, const PurchaseLedger& ledger, const std::string& userId)
{
    LobbyUser caller;
    caller.userId = userId;
    // The directory finds nobody, so the record in the answer can only come from the caller, the
    // scenario and the ledger.
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };
    const LobbyOutcome o = AnswerLobby(s, caller, nobody, 0x1215, authoring::LobbyBody().U32(4).bytes(), {}, &ledger);
    // Every failure in this helper comes back as 0, which matches neither 500 nor 560, so the
    // calling test fails on it.
    if (o.replies.size() != 1 || o.replies[0].opcode != 0x2115)
        return 0;
    authoring::LobbyBodyReader r(o.replies[0].body);
    int32_t result = -1;
    std::string id;
    uint32_t mask = 0, reefgems = 0;
    // The reads are chained with && because they must follow the order of the fields in the body.
    // The value counts only if the reply echoes the mask 4 that was asked for and names the same
    // user.
    const bool read = r.I32(result) && r.UserId(id) && r.U32(mask) && r.U32(reefgems);
    return read && result == 0 && id == userId && mask == 4 ? reefgems : 0;
}

// The server's ledger keeps what the purchase API confirmed: the lobby's user record then reports
// it, per user; a refused report credits nothing, and a transaction reported again (its first
// answer was lost) is answered as done and credited once.
TEST(PurchaseApiTest, ConfirmedPurchasesReachTheLobbysUserRecord)
{
    Scenario s;
    PurchaseLedger ledger;
    // The transaction id is left as the last field, so each report below is made by appending its
    // number.
    const std::string report = "pid=com.reef.gem60&receipt=" + std::string(kReceipt1000) +
                               "&ggi=2&uid=10001&transdate=x&quantity=1&udid=SN&action=purchase&transid=";
    // The amount before any purchase, from which the later 560 is reckoned.
    EXPECT_EQ(500u, RefreshedReefgems(s, ledger, "10001"));
    EXPECT_EQ(560, Parsed(AnswerHttp(s, {}, Post(report + "1000"), &ledger))["data"]["total"].asInt());
    EXPECT_NE(0, Parsed(AnswerHttp(s, {}, Post(report + "1001"), &ledger))["error"].asInt());
    const Json::Value repeat = Parsed(AnswerHttp(s, {}, Post(report + "1000"), &ledger));
    EXPECT_EQ(0, repeat["error"].asInt());
    EXPECT_EQ(1, repeat["repeat"].asInt());
    EXPECT_EQ(560, repeat["data"]["total"].asInt());
    // One credit in all: 500 + 60 = 560. Had the refused report or the repeat been credited as
    // well, this would be 620 or more.
    EXPECT_EQ(560u, RefreshedReefgems(s, ledger, "10001"));
    EXPECT_EQ(500u, RefreshedReefgems(s, ledger, "10002"));
}

} // namespace purchaseapi_test
