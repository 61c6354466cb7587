#pragma once
#include "base/http/HttpClient.h"
#include "base/http/ParamList.h"
#include "base/thread/Mutex.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>

struct PurchaseWebRequest;
using PurchaseListReply = void (*)(const std::string& body, void* userData);
using PurchaseReportReply = void (*)(bool failed, int status, const std::string& body, const PurchaseWebRequest& request,
                                     void* userData);

// One queued request of the purchase API.
struct PurchaseWebRequest {
    static constexpr int kProductList = 1;
    static constexpr int kPurchaseReport = 2;

    int kind = 0;
    ParamList params;
    void* userData = nullptr;
    PurchaseListReply listCallback = nullptr;     // kind 1
    PurchaseReportReply reportCallback = nullptr; // kind 2
    bool underWay = false;
    bool answered = false; // its callback has returned; it leaves the queue next
};

// The client of the operator's purchase API: a first-in, first-out queue of form-encoded POSTs,
// one under way at a time; each reply goes to the callback its request was queued with, on the
// HTTP service thread.
class StoreHttp : public HttpHandler {
public:
    StoreHttp();
    ~StoreHttp() override;
    StoreHttp(const StoreHttp&) = delete;
    StoreHttp& operator=(const StoreHttp&) = delete;

    void initPurchasableContentList(PurchaseListReply callback, void* userData, const ParamList& params);
    void initSubmitTransaction(PurchaseReportReply callback, void* userData, const ParamList& params);
    // Game thread, once per frame: starts the head request when none is under way.
    void update() { doNextAction(true); }
    void doNextAction(bool keepHead);

    void OnRequestComplete(bool ok, const HttpResponse& response, void* context) override;
    // A request the HTTP client refused to start completes as a failed transfer, so the queue moves on.
    void OnRequestFailed(void* context) override;

    static const char* domainshortname() { return "confirmation"; }
    void SetClientVersion(const char* version) { m_cver = version ? version : ""; }
    int GetLastStatus() const { return m_lastStatus; }
    // The address requests go to (the portal base address plus "api/iap.php" when empty).
    void SetUrl(const std::string& url) { m_url = url; }
    size_t QueuedCount() const;
    // A purchase report of this transaction waits or is under way.
    bool IsReportQueued(const std::string& transactionId) const;
    // From a reply's callback: the request under way has its answer recorded and no longer counts
    // as queued, so that a submission the callback's own state lets through is not refused.
    void SettleHead();

    // The body of a request as sent: the queued parameters with the sender's five set.
    static ParamList SentParams(const PurchaseWebRequest& request, const std::string& cver);

private:
    // Carries a reply to its client, or nowhere once the client is gone (the HTTP service may
    // outlive it with a request under way).
    struct Relay;

    void dispatchSender();
    // Appends the request, not under way, at the tail.
    void Queue(int kind, PurchaseWebRequest& request, void* userData, const ParamList& params);
    void Send(const PurchaseWebRequest& request);
    void Complete(bool ok, int status, const std::string& data);
    std::string Url() const;

    HttpClient m_client;
    std::shared_ptr<Relay> m_relay;
    mutable Mutex m_lock;
    std::atomic<int> m_lastStatus{0};
    std::list<PurchaseWebRequest> m_requests;
    std::string m_cver;
    std::string m_url;
};
