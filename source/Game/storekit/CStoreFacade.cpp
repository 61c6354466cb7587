/*
 * Turns list requests, buys and purchase-report answers into callbacks on the game thread. A
 * request or buy stores its callback under m_lock and goes out through StoreHttp or the platform
 * bridge. Replies reach the static callbacks, which settle the saved purchase and raise flags;
 * update() collects those flags under the lock, releases it, and then calls the game or submits
 * the next purchase. A report without a usable answer goes out again after a growing pause.
 * Anything that waits for the UI thread has to run without m_lock, because the UI side takes it
 * too.
 */
#include "Game/storekit/CStoreFacade.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/CCheatParser.h"
#include "Game/storekit/CStoreFacadeImp.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "base/http/JsonRead.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/LobbySession.h"

#include <json/value.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Part of the key a saved purchase is stored under: with another value, a purchase saved by an
// earlier run would no longer be found.
constexpr const char* kGameCode = "TDFC";
// Pay channels whose price text the operator writes whole.
constexpr const char* kOwnPriceChannels[] = {"android_kqv", "android_tom", "android_appChina",
                                             "android_huawei", "android_xiaomi", "android_RAZaza"};

// The first character must be the brace itself, so an empty body, an array or leading white space
// fails before the parser runs.
bool ParseJsonObject(const std::string& body, Json::Value& root)
{
    return !body.empty() && body[0] == '{' && jsonread::ParseObject(body.data(), body.data() + body.size(), root);
}

// A body that is wholly a decimal number (surrounding white space allowed).
bool WholeDecimal(const std::string& body, int& value)
{
    // For " -7\n" the two loops leave "-7", digits points at the 7, and value becomes -7.
    size_t begin = 0, end = body.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(body[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(body[end - 1])))
        --end;
    size_t digits = begin + (begin < end && (body[begin] == '-' || body[begin] == '+') ? 1 : 0);
    // A lone sign leaves no digits and fails the first test. The limit of nine digits keeps atoi
    // in range: 999999999 fits an int, while ten digits might not.
    if (digits >= end || end - digits > 9)
        return false;
    for (size_t i = digits; i < end; ++i)
        if (!std::isdigit(static_cast<unsigned char>(body[i])))
            return false;
    value = std::atoi(body.substr(begin, end - begin).c_str());
    return true;
}

// Success is reported apart from the value, so a missing member or the text "0" is not mistaken
// for error 0. On failure value keeps what it held.
bool IntegerMember(const Json::Value& root, const char* key, int& value)
{
    const Json::Value& member = jsonread::Member(root, key);
    if (!member.isInt())
        return false;
    value = member.asInt();
    return true;
}

// The part of a product id after its last '.', cut to fit.
template <size_t N>
void CopyProductTail(const std::string& pid, char (&out)[N])
{
    // "a.b.gold100" gives "gold100", and an id without a dot is copied whole. With the 32-byte
    // record fields at most 31 characters survive.
    const size_t dot = pid.rfind('.');
    const std::string tail = dot == std::string::npos ? pid : pid.substr(dot + 1);
    std::snprintf(out, N, "%s", tail.c_str());
}

} // namespace

// The two answer forms count in opposite ways: the bare body 1 confirms and any other number
// refuses, while {"error":0} confirms and {"error":1} refuses. Merging the two branches would turn
// refusals into confirmations.
ReportOutcome ClassifyReportAnswer(bool failed, const std::string& body, const std::string& uid,
                                   const std::string& pid, PURCHASE_INFO& info)
{
    // Reset before the first return, so a struct the caller reuses carries no counts from an
    // earlier report.
    info = PURCHASE_INFO();
    info.uid = uid;
    info.pid = pid;
    if (failed || body.empty())
        return ReportOutcome::NotDelivered;
    Json::Value root;
    if (body[0] == '{') {
        int error = 0;
        // A cut-off object or one without an integer error is treated as undelivered, which keeps
        // the purchase saved and due for another report.
        if (!ParseJsonObject(body, root) || !IntegerMember(root, "error", error))
            return ReportOutcome::NotDelivered;
        info.error = error;
        if (error != 0)
            return ReportOutcome::Refused;
        const Json::Value& data = jsonread::Member(root, "data");
        // Error 0 alone confirms; without a data object the counts keep their defaults and uid and
        // pid stay those of the report.
        if (data.isObject()) {
            info.uid = jsonread::Text(data, "uid");
            info.pid = jsonread::Text(data, "pid");
            info.ptype = jsonread::Int(data, "ptype");
            info.quantity = jsonread::Int(data, "quantity");
            info.increment = jsonread::Int(data, "increment");
            info.total = jsonread::Int(data, "total");
        }
        return ReportOutcome::Confirmed;
    }
    int number = 0;
    // An HTML error page, for instance, ends here: it is neither form of answer, so the purchase
    // is not given up because of it.
    if (!WholeDecimal(body, number))
        return ReportOutcome::NotDelivered;
    if (number == 1)
        return ReportOutcome::Confirmed;
    info.error = number;
    return ReportOutcome::Refused;
}

bool ParseProductList(const std::string& body, const std::string& payChannel, bool keepSubscriptions,
                      std::vector<CSTORE_ITEM>& products)
{
    products.clear();
    Json::Value root;
    // The isInt test is needed besides the value test, so that a reply whose error is missing or
    // not a number is refused too.
    if (!ParseJsonObject(body, root) || jsonread::Int(root, "error") != 0 || !jsonread::Member(root, "error").isInt())
        return false;
    const Json::Value& list = jsonread::Member(jsonread::Member(root, "data"), "products");
    bool ownPrice = false;
    // The match is on the whole channel name; a name that merely begins like one in the table
    // still gets the dollar sign.
    for (const char* channel : kOwnPriceChannels)
        ownPrice = ownPrice || payChannel == channel;
    const unsigned count = jsonread::Size(list);
    for (unsigned i = 0; i < count; ++i) {
        const Json::Value& product = jsonread::Element(list, i);
        CSTORE_ITEM item;
        item.pid = jsonread::Text(product, "pid");
        if (!keepSubscriptions && item.pid.find(".4hourssub") != std::string::npos)
            continue;
        item.name = jsonread::Text(product, "name");
        item.quantity = jsonread::Int(product, "quantity");
        item.quantity2 = jsonread::Int(product, "quantity2");
        item.quantity3 = jsonread::Int(product, "quantity3");
        item.flag = jsonread::UInt(product, "flag");
        item.image = jsonread::Text(product, "image");
        item.price = jsonread::Text(product, "price_dollar");
        // "4.99" becomes "$ 4.99" unless the channel writes its own price text. An empty price
        // stays empty, so that updateStoreItem can still tell that there is none.
        if (!item.price.empty() && !ownPrice)
            item.price = "$ " + item.price;
        products.push_back(std::move(item));
    }
    return true;
}

CStoreFacade::CStoreFacade(const std::string& ggi, const char* version, StorePurchaseCallback callback,
                           const char* uid)
    : m_http(new StoreHttp()), m_uid(uid ? uid : ""), m_ggi(ggi), m_buyCallback(callback)
{
    m_http->SetClientVersion(version);
    char key[256];
    // With ggi "12" the key is "keyseedTDFC12", so each ggi has its own saved purchase. The bridge
    // uses this key for its reads, writes and removals of the purchase in the user defaults.
    std::snprintf(key, sizeof key, "keyseed%s%s", kGameCode, m_ggi.c_str());
    m_pendingKey = key;
}

CStoreFacade::~CStoreFacade()
{
    delete m_http;
}

void CStoreFacade::SetUid(const std::string& uid)
{
    ScopedLock<Mutex> lock(m_lock);
    m_uid = uid;
}

std::string CStoreFacade::GetUid() const
{
    ScopedLock<Mutex> lock(m_lock);
    return m_uid;
}

// Reading consumes the text: a second call gives an empty string until another payment error
// stores a description.
void CStoreFacade::getLastErrorDescription(std::string& out)
{
    ScopedLock<Mutex> lock(m_lock);
    out = m_lastErrorDescription;
    m_lastErrorDescription.clear();
}

void CStoreFacade::RequestList(const char* ptype, PurchaseListReply reply, StoreListCallback callback)
{
    ParamList params;
    {
        // The callback and the uid are taken in one locked step because SetUid may change the uid
        // meanwhile. There is one callback slot for the list kinds, so a newer request replaces
        // the callback of an earlier one.
        ScopedLock<Mutex> lock(m_lock);
        m_listCallback = callback;
        params.set("ptype", ptype, true);
        params.set("ggi", m_ggi.c_str(), true);
        params.set("uid", m_uid.c_str(), true);
    }
    // Sent after the lock is released; this comes back as the user pointer of the reply function.
    m_http->initPurchasableContentList(reply, this, params);
}

void CStoreFacade::getReefgemMap(StoreListCallback callback)
{
    ui::World().PortalLog("iap", "request reefgem");
    RequestList("1", &callbackContentList, callback);
}

void CStoreFacade::getGoldMap(StoreListCallback callback)
{
    ui::World().PortalLog("iap", "request gold");
    RequestList("2", &callbackContentList, callback);
}

void CStoreFacade::getSubscriptionMap(StoreListCallback callback)
{
    RequestList("subscription", &callbackSubscriptionContentList, callback);
}

void CStoreFacade::buy(const std::string& productId, StorePurchaseCallback callback, unsigned long long userValue,
                       const std::string& userText)
{
    {
        // The product id is left here for buyCoreFunc, which reads it on the UI thread under the
        // same lock. The inner scope must end before BuyOnIphone, which waits for that thread;
        // holding the lock across it would deadlock.
        ScopedLock<Mutex> lock(m_lock);
        m_buyProductId = productId;
        m_buyCallback = callback;
        m_buyUserValue = userValue;
        m_buyUserText = userText;
    }
    BuyOnIphone();
}

void CStoreFacade::SubmitLastPurchase()
{
    // Raised before the submission, since submitLastPurchase may lower it again when it drops an
    // unusable saved purchase. While it is up, update() starts neither a start-up submission nor a
    // retry.
    m_submittingPending = true;
    submitLastPurchaseOnIphone();
}

void CStoreFacade::RetryUnansweredReport()
{
    {
        ScopedLock<Mutex> lock(m_lock);
        // The signed difference survives the wrap of the millisecond counter: with a due time of
        // 16 just past the wrap and a clock of 4294967280, it is -32, so the retry still waits.
        if (!m_retryDue || static_cast<int32_t>(OS::GetTimeMS() - m_nextRetryMs) < 0 || m_submittingPending)
            return;
        m_retryDue = false;
        // Counted before sending, so that the next failure sees a retry count above 0, stays quiet
        // and doubles the pause.
        ++m_reportRetries;
    }
    LOG_N("purchase report not answered: sent again");
    SubmitLastPurchase();
}

void CStoreFacade::update()
{
    m_http->update();
    if (hasPendingPurchaseInDisk() && !m_submittingPending)
        SubmitLastPurchase(); // a purchase saved by an earlier run goes out once after start-up
    RetryUnansweredReport();

    // Results are collected under the lock and handed out after it: a callback may buy, and
    // buying waits for the UI thread, whose store callbacks take this lock.
    StorePurchaseCallback buyCallback = nullptr;
    bool noPurchaseYet = false;
    InAppPurchaseBuyError buyResult = IAP_BUY_FAILED;
    PURCHASE_INFO info;
    unsigned long long userValue = 0;
    std::string userText;
    bool submitResult = false;
    int submitError = 0;
    StoreListCallback listCallback = nullptr;
    std::vector<CSTORE_ITEM> items;
    bool submitNext = false;
    {
        ScopedLock<Mutex> lock(m_lock);
        // The result is copied and its flag lowered in the same locked step, so it is handed out
        // once.
        if (m_buyResultReady && m_buyCallback) {
            buyCallback = m_buyCallback;
            // True when a result arrives though buy() has named no product, as with a purchase
            // left from an earlier run.
            noPurchaseYet = !m_buyProductId.has_value();
            buyResult = m_buyResult;
            info = m_purchaseInfo;
            userValue = m_buyUserValue;
            userText = m_buyUserText;
            m_buyResultReady = false;
        }
        // Raised in place of the buy result when a report settles and no buy callback is set; it
        // goes to the UI screens instead.
        if (m_submitResultReady) {
            submitResult = true;
            submitError = m_submitError;
            info = m_purchaseInfo;
            m_submitResultReady = false;
        }
        // Both the operator's list and the platform's prices raise this flag. A game may therefore
        // get the list twice, first with the operator's prices and then with the platform's, or
        // once if both came before this pass.
        if (m_listParsed) {
            m_listParsed = false;
            m_listReady = true;
        }
        if (m_listReady) {
            m_listReady = false;
            listCallback = m_listCallback;
            items = m_items;
        }
        // Held transactions wait here until a buy callback exists, as their results would
        // otherwise have no buyer to go to.
        if (m_reportNext && m_buyCallback) {
            m_reportNext = false;
            if (m_transactionCount != 0) {
                // Called directly, without a hop to the UI thread, because the lock is held here.
                RecordAppleTransactionOnIphone();
                submitNext = m_transactionCount != 0;
            }
        }
        // Both log functions take m_lock again, as the recording above does, so the mutex has to
        // allow a second lock by the thread that holds it.
        logAppleTransactionRecords();
        logECommerceSubmitRecords();
    }
    if (buyCallback)
        buyCallback(noPurchaseYet, buyResult, info, userValue, userText);
    if (submitResult)
        ui::World().PurchaseReported(submitError, info);
    if (listCallback)
        listCallback(items);
    // Last, and outside the lock, since it waits for the UI thread.
    if (submitNext)
        SubmitLastPurchase();
}

void CStoreFacade::callbackContentList(const std::string& body, void* user)
{
    auto* facade = static_cast<CStoreFacade*>(user);
    if (body.empty()) {
        ScopedLock<Mutex> lock(facade->m_lock);
        // No reply still answers the request: update() hands out the items held from before.
        facade->m_listReady = true;
        return;
    }
    facade->parseContentList(body);
}

void CStoreFacade::callbackSubscriptionContentList(const std::string& body, void* user)
{
    auto* facade = static_cast<CStoreFacade*>(user);
    if (body.empty()) {
        ScopedLock<Mutex> lock(facade->m_lock);
        facade->m_listReady = true;
    }
}

void CStoreFacade::parseContentList(const std::string& body)
{
    std::vector<CSTORE_ITEM> products;
    // Parsing goes into a local list, so a refused body leaves m_items as it was. The cheat switch
    // decides whether four-hour subscriptions are kept.
    if (!ParseProductList(body, _iap_pay_channel, s_cheatEnable, products)) {
        LOG_W("product list refused or unreadable");
        return;
    }
    {
        ScopedLock<Mutex> lock(m_lock);
        if (products.empty()) {
            m_listReady = true; // the previous list again
            return;
        }
        m_items = std::move(products);
        m_listParsed = true;
    }
    // Waits for the UI thread, where transformProductSet reads m_items under the lock, hence after
    // the scope above has ended.
    GetProductPriceOnIPhone();
}

void CStoreFacade::callbackCommitReceivedData(bool failed, int status, const std::string& body,
                                              const PurchaseWebRequest& request, void* user)
{
    auto* facade = static_cast<CStoreFacade*>(user);
    // The ids are read back from the request itself, so the answer is matched to the purchase it
    // was sent for, whatever has been bought since.
    const std::string pid = httpstr::ToStd(request.params.get("pid", true));
    const std::string uid = httpstr::ToStd(request.params.get("uid", true));
    const std::string transid = httpstr::ToStd(request.params.get("transid", true));
    PURCHASE_INFO info;
    const ReportOutcome outcome = ClassifyReportAnswer(failed, body, uid, pid, info);
    facade->m_lastError = 0;
    facade->m_networkError = outcome == ReportOutcome::NotDelivered;
    facade->m_networkErrorCode = status;

    bool quiet = false;
    if (outcome != ReportOutcome::NotDelivered) {
        // Answered, whatever it said: never sent again.
        SaveInAppPurchaseTransaction(transid.c_str());
        // The id was recorded as answered just before. If this clear cannot be written,
        // submitLastPurchase finds the id and drops the saved copy instead of reporting it twice.
        ClearIAPsavedInDiskOnIPhone();
        facade->m_submittingPending = false;
        facade->m_pendingInDisk = false;
        facade->m_purchaseUnsaved = false;
        facade->recordECommerceSubmisstion(body, request);
        ScopedLock<Mutex> lock(facade->m_lock);
        facade->m_retryDue = false;
        facade->m_reportRetries = 0;
    } else {
        LOG_W("purchase report of %s not answered (status %d): sent again later", transid.c_str(), status);
        // Settled before the state below allows a resend: a submission that found this report
        // still queued would send nothing and leave the purchase waiting for an answer that came.
        facade->Http().SettleHead();
        ScopedLock<Mutex> lock(facade->m_lock);
        // The player heard of the failure once; the retries are quiet until an answer.
        quiet = facade->m_reportRetries > 0;
        // With the default 5000 ms the pauses run 5000, 10000, 20000 and 40000, then 80000 is cut
        // to 60000. The shift stops at 4, so a long outage cannot overflow it, and a base above
        // the maximum becomes its own cap.
        const uint32_t pause = std::min(facade->m_reportRetryMs << std::min(facade->m_reportRetries, 4),
                                        std::max(facade->m_reportRetryMs, CStoreFacade::kMaxReportRetryMs));
        facade->m_retryDue = true;
        facade->m_nextRetryMs = OS::GetTimeMS() + pause;
        facade->m_submittingPending = false;
        facade->m_pendingInDisk = false; // the retry sends it, not the start-up's submission
    }
    if (outcome == ReportOutcome::Confirmed) {
        if (CGameSession* session = CGameSession::s_instance.get())
            if (vkrn::LobbySession* lobby = session->m_client.GetLobbySession())
                lobby->RefreshUserInfo(4);
    }
    bool release = false;
    {
        ScopedLock<Mutex> lock(facade->m_lock);
        facade->m_purchaseInfo = info;
        const bool confirmed = outcome == ReportOutcome::Confirmed;
        // A confirmed report with a buyer keeps its ids and is not released here; the other
        // outcomes drop both. The release itself waits for the UI thread, so it is only noted
        // under the lock.
        if (!confirmed || !facade->m_buyCallback) {
            facade->m_reportProductId.clear();
            facade->m_reportTransactionId.clear();
            release = true;
        }
        // quiet can be set only on an undelivered report, so a real answer after silent retries
        // still reaches the player.
        if (!quiet && facade->m_buyCallback) {
            facade->m_buyResult = confirmed ? IAP_BUY_SUCCEEDED : IAP_BUY_FAILED;
            facade->m_buyResultReady = true;
        } else if (!quiet) {
            facade->m_submitError = confirmed ? 0 : info.error;
            facade->m_submitResultReady = true;
        }
        // Keeps a batch moving: each settled report lets update() submit one more held
        // transaction.
        if (facade->m_transactionCount != 0)
            facade->m_reportNext = true;
    }
    if (release)
        ReleaseCurrentTransactionOnIphone();
}

void CStoreFacade::recordECommerceSubmisstion(const std::string& body, const PurchaseWebRequest& request)
{
    if (body.empty() || request.params.empty())
        return;
    ECommerceSubmitRecord record;
    std::snprintf(record.transactionId, sizeof record.transactionId, "%s",
                  httpstr::ToStd(request.params.get("transid", true)).c_str());
    record.result = std::atoi(body.c_str());
    CopyProductTail(httpstr::ToStd(request.params.get("pid", true)), record.product);
    // Only queued here; update() writes the line later on the game thread.
    ScopedLock<Mutex> lock(m_lock);
    m_ecommerceRecords.push_back(record);
}

void CStoreFacade::logAppleTransactionRecords()
{
    ScopedLock<Mutex> lock(m_lock);
    char line[256];
    for (const AppleTransactionRecord& record : m_appleRecords) {
        // A success names its transaction, a failure its code and description, and the reason is
        // added only when there is one.
        if (!record.failed)
            std::snprintf(line, 255, "[Apple] %s, transaction id:%s", record.product, record.transactionId);
        else if (record.reason[0] == '\0')
            std::snprintf(line, 255, "[Apple] %s, error:%d (%s)", record.product, record.code, record.description);
        else
            std::snprintf(line, 255, "[Apple] %s, error:%d (%s) (reason:%s)", record.product, record.code,
                          record.description, record.reason);
        ECommerceWebLog(line);
    }
    // Cleared under the same lock as the loop, so a record added by another thread cannot vanish
    // unlogged.
    m_appleRecords.clear();
}

void CStoreFacade::logECommerceSubmitRecords()
{
    ScopedLock<Mutex> lock(m_lock);
    char line[256];
    for (const ECommerceSubmitRecord& record : m_ecommerceRecords) {
        std::snprintf(line, 255, "[ECommerce %s, release:%d] %s, transaction id:%s, return:%d",
                      StoreHttp::domainshortname(), GetVersionIsReleased() ? 1 : 0, record.product,
                      record.transactionId, record.result);
        ECommerceWebLog(line);
    }
    // Emptied before the lock is released, so each record is logged once.
    m_ecommerceRecords.clear();
}
