#pragma once
#include "Game/storekit/StoreHttp.h"
#include "Game/storekit/StoreTypes.h"
#include "base/thread/Mutex.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

// How an answer to a purchase report settles it.
enum class ReportOutcome {
    NotDelivered, // no usable answer: the saved purchase stays and is sent again
    Confirmed,
    Refused,
};

// Reads a purchase report's answer. Only a JSON object with an integer "error" or a body that is
// wholly a decimal number is an answer; anything else was not delivered. info gets the result,
// with the report's uid and pid where the answer names none.
ReportOutcome ClassifyReportAnswer(bool failed, const std::string& body, const std::string& uid,
                                   const std::string& pid, PURCHASE_INFO& info);

// Reads a product-list reply; false when it is no list (not a JSON object, or a non-zero "error").
// products is left empty for a list without products. With keepSubscriptions, products whose id
// names a four-hour subscription are kept.
bool ParseProductList(const std::string& body, const std::string& payChannel, bool keepSubscriptions,
                      std::vector<CSTORE_ITEM>& products);

struct AppleTransactionRecord {
    char transactionId[32] = {};
    int failed = 0;
    int code = 0;
    char description[32] = {};
    char reason[32] = {};
    char product[32] = {};
};

struct ECommerceSubmitRecord {
    char transactionId[32] = {};
    int result = 0;
    char product[32] = {};
};

// The game's one entry point to in-app purchase. Product lists and purchase results reach
// their callbacks only inside update(), on the game thread; answers arrive on the HTTP thread
// and the platform's callbacks on the UI thread, all under the facade lock. The facade never
// waits for the UI thread while it holds that lock.
class CStoreFacade {
public:
    CStoreFacade(const std::string& ggi, const char* version, StorePurchaseCallback callback, const char* uid);
    virtual ~CStoreFacade();
    CStoreFacade(const CStoreFacade&) = delete;
    CStoreFacade& operator=(const CStoreFacade&) = delete;

    virtual int getLastError() { return m_lastError; }
    virtual void getLastErrorDescription(std::string& out);
    virtual bool isNetworkError() { return m_networkError; }
    virtual int getNetworkErrorCode() { return m_networkErrorCode; }
    virtual void getSubscriptionMap(StoreListCallback callback);
    virtual void getReefgemMap(StoreListCallback callback);
    virtual void getGoldMap(StoreListCallback callback);
    virtual void buy(const std::string& productId, StorePurchaseCallback callback, unsigned long long userValue,
                     const std::string& userText);
    virtual void SubmitLastPurchase();
    virtual void SetCurrentTransactionTimeout() {}
    virtual bool hasPendingPurchaseInDisk() { return m_pendingInDisk; }
    // The last purchase could not be written to the user directory: it lives in memory only,
    // and its platform transaction stays open until its report is answered.
    bool IsPurchaseUnsaved() const { return m_purchaseUnsaved; }

    // Game thread, once per frame.
    void update();
    void SetUid(const std::string& uid);
    std::string GetUid() const;

    // Steps the answers run through (public for the HTTP callbacks and tests).
    void parseContentList(const std::string& body);
    void recordECommerceSubmisstion(const std::string& body, const PurchaseWebRequest& request);
    void logAppleTransactionRecords();
    void logECommerceSubmitRecords();
    static void callbackContentList(const std::string& body, void* facade);
    static void callbackSubscriptionContentList(const std::string& body, void* facade);
    static void callbackCommitReceivedData(bool failed, int status, const std::string& body,
                                           const PurchaseWebRequest& request, void* facade);

    StoreHttp& Http() { return *m_http; }
    Mutex& Lock() { return m_lock; }

    // What the bridge reads and writes (under the lock, except the atomics).
    mutable Mutex m_lock;
    StoreHttp* m_http = nullptr;
    std::string m_uid;
    std::string m_ggi;
    bool m_reportNext = false;
    bool m_listParsed = false;
    std::vector<CSTORE_ITEM> m_items;
    unsigned long long m_buyUserValue = 0;
    StoreListCallback m_listCallback = nullptr;
    StorePurchaseCallback m_buyCallback = nullptr;
    bool m_listReady = false;
    bool m_buyResultReady = false;
    InAppPurchaseBuyError m_buyResult = IAP_BUY_FAILED;
    int m_submitError = 0;
    bool m_submitResultReady = false;
    PURCHASE_INFO m_purchaseInfo;
    int m_transactionCount = 0;
    std::string m_reportProductId;
    std::string m_reportTransactionId;
    std::optional<std::string> m_buyProductId;
    std::string m_buyUserText;
    std::atomic<int> m_lastError{0};
    std::string m_lastErrorDescription;
    std::atomic<bool> m_networkError{false};
    std::atomic<int> m_networkErrorCode{0};
    std::atomic<bool> m_pendingInDisk{false};
    std::atomic<bool> m_submittingPending{false};
    std::atomic<bool> m_purchaseUnsaved{false};
    // A report whose answer did not come back goes again after this pause (doubling up to
    // kMaxReportRetryMs) for as long as the client runs.
    static constexpr uint32_t kReportRetryMs = 5000;
    static constexpr uint32_t kMaxReportRetryMs = 60000;
    uint32_t m_reportRetryMs = kReportRetryMs;
    uint32_t m_nextRetryMs = 0;
    bool m_retryDue = false;
    // Reports sent again since the last answer: their failures are not shown again.
    int m_reportRetries = 0;
    std::string m_pendingKey;
    std::list<AppleTransactionRecord> m_appleRecords;
    std::list<ECommerceSubmitRecord> m_ecommerceRecords;

private:
    // Game thread: sends the saved purchase again once its pause is over.
    void RetryUnansweredReport();
    void RequestList(const char* ptype, PurchaseListReply reply, StoreListCallback callback);
};
