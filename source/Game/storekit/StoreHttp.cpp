/*
 * Sends purchase API requests from a locked list whose front entry is the one under way. Queue
 * appends, doNextAction marks the front entry, and dispatchSender sends a copy of it. The reply
 * comes back through Relay to Complete, which runs the callback, settles the entry and calls
 * doNextAction(false) to pop it and start the next. Callbacks run without m_lock held, so they may
 * queue or query requests here.
 */
#include "Game/storekit/StoreHttp.h"

#include "Game/Network/CGameSession.h"
#include "base/thread/Logger.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"

struct StoreHttp::Relay : HttpHandler {
    std::mutex mutex;
    StoreHttp* owner = nullptr;

    void OnRequestComplete(bool ok, const HttpResponse& response, void* context) override
    {
        // The context holds this relay alive for the one completion every accepted request gets.
        std::unique_ptr<std::shared_ptr<Relay>> keep(static_cast<std::shared_ptr<Relay>*>(context));
        std::lock_guard<std::mutex> lock(mutex);
        if (owner)
            owner->OnRequestComplete(ok, response, nullptr);
    }
};

StoreHttp::StoreHttp() : m_relay(std::make_shared<Relay>())
{
    m_relay->owner = this;
    m_client.Initialize();
}

StoreHttp::~StoreHttp()
{
    {
        // Relay holds this mutex for a whole delivery, so taking it waits for a reply in progress,
        // and later ones find no owner. A callback delivered through the relay must therefore not
        // destroy the client: its thread already holds the mutex.
        std::lock_guard<std::mutex> lock(m_relay->mutex);
        m_relay->owner = nullptr;
    }
    m_client.Finalize();
    ScopedLock<Mutex> lock(m_lock);
    m_requests.clear();
}

void StoreHttp::initPurchasableContentList(PurchaseListReply callback, void* userData, const ParamList& params)
{
    PurchaseWebRequest request;
    request.listCallback = callback;
    Queue(PurchaseWebRequest::kProductList, request, userData, params);
}

void StoreHttp::initSubmitTransaction(PurchaseReportReply callback, void* userData, const ParamList& params)
{
    PurchaseWebRequest request;
    request.reportCallback = callback;
    Queue(PurchaseWebRequest::kPurchaseReport, request, userData, params);
}

void StoreHttp::Queue(int kind, PurchaseWebRequest& request, void* userData, const ParamList& params)
{
    request.kind = kind;
    request.params = params;
    request.userData = userData;
    ScopedLock<Mutex> lock(m_lock);
    m_requests.push_back(request);
}

size_t StoreHttp::QueuedCount() const
{
    ScopedLock<Mutex> lock(m_lock);
    return m_requests.size();
}

// An entry stays in the list while its callback runs, so the answered flag, not its absence, is
// what ends the match.
bool StoreHttp::IsReportQueued(const std::string& transactionId) const
{
    ScopedLock<Mutex> lock(m_lock);
    for (const PurchaseWebRequest& request : m_requests)
        if (request.kind == PurchaseWebRequest::kPurchaseReport && !request.answered &&
            httpstr::ToStd(request.params.get("transid", true)) == transactionId)
            return true;
    return false;
}

void StoreHttp::SettleHead()
{
    ScopedLock<Mutex> lock(m_lock);
    // A front entry still waiting to be sent is left alone; marking it would make Complete ignore
    // its reply.
    if (!m_requests.empty() && m_requests.front().underWay)
        m_requests.front().answered = true;
}

void StoreHttp::doNextAction(bool keepHead)
{
    // Loops only past entries of an unsent kind. With kinds 0 and 2 queued, update() marks the 0,
    // the second pass pops it and marks the 2, which is then sent.
    for (;;) {
        {
            ScopedLock<Mutex> lock(m_lock);
            if (m_requests.empty())
                return;
            if (!keepHead) {
                m_requests.pop_front();
                if (m_requests.empty())
                    return;
            }
            PurchaseWebRequest& head = m_requests.front();
            if (head.underWay)
                return;
            // Set under the lock before sending, so that the game thread's update and a completion
            // on the HTTP thread cannot both send the same entry.
            head.underWay = true;
            if (head.kind != PurchaseWebRequest::kProductList && head.kind != PurchaseWebRequest::kPurchaseReport) {
                keepHead = false; // a head of another kind is dropped unsent
                continue;
            }
        }
        dispatchSender();
        return;
    }
}

void StoreHttp::dispatchSender()
{
    PurchaseWebRequest copy;
    {
        ScopedLock<Mutex> lock(m_lock);
        if (m_requests.empty())
            return;
        // Send can come straight back through OnRequestFailed to Complete, which takes m_lock
        // itself, so only a copy leaves this block.
        copy = m_requests.front();
    }
    Send(copy);
}

ParamList StoreHttp::SentParams(const PurchaseWebRequest& request, const std::string& cver)
{
    const bool list = request.kind == PurchaseWebRequest::kProductList;
    // The sender's values go into a copy; the callback later sees the parameters as they were
    // queued.
    ParamList params = request.params;
    params.set("action", list ? "getproducts" : "purchase", true);
    params.set("salechann", _app_sale_channel.c_str(), true);
    params.set("paychann", _iap_pay_channel.c_str(), true);
    params.set("cver", cver.c_str(), true);
    params.set("dtype", list ? "" : vkrn::GetMachineName(), true);
    return params;
}

std::string StoreHttp::Url() const
{
    if (!m_url.empty())
        return m_url;
    CGameSession* session = CGameSession::s_instance.get();
    const char* base = session ? session->m_client.GetReefgemPlusUrl() : nullptr;
    // Nothing is inserted between the two parts, so the base address must bring its own trailing
    // slash.
    return std::string(base ? base : "") + "api/iap.php";
}

void StoreHttp::Send(const PurchaseWebRequest& request)
{
    HttpRequest http(Url());
    http.SetMethod("POST");
    http.AddHeader("Content-Type", "application/x-www-form-urlencoded");
    http.SetData(httpstr::ToStd(SentParams(request, m_cver).toString("=", "&")));
    // An accepted request hands this pointer to Relay::OnRequestComplete, which deletes it; a
    // refused one gets no completion, so it is deleted here.
    auto* context = new std::shared_ptr<Relay>(m_relay);
    if (!m_client.RequestAsync(http, m_relay.get(), true, context)) {
        delete context;
        OnRequestFailed(nullptr);
    }
}

void StoreHttp::OnRequestComplete(bool ok, const HttpResponse& response, void* /*context*/)
{
    Complete(ok, response.GetStatus(), ok ? response.GetData() : std::string());
}

void StoreHttp::OnRequestFailed(void* /*context*/)
{
    LOG_E("purchase API request could not be started");
    // The status is the one from the previous completion and may be 200; ok=false still makes a
    // report count as failed.
    Complete(false, m_lastStatus, std::string());
}

void StoreHttp::Complete(bool ok, int status, const std::string& data)
{
    m_lastStatus = status;
    PurchaseWebRequest copy;
    {
        ScopedLock<Mutex> lock(m_lock);
        if (m_requests.empty() || !m_requests.front().underWay || m_requests.front().answered)
            return;
        copy = m_requests.front();
    }
    std::string body = data;
    if (!body.empty() && (body[0] == '!' || body[0] == '<'))
        body.clear(); // an error page is no reply
    // A report with status 500 arrives as failed, with its body. Status 200 with "<html>" arrives
    // as not failed but with an empty body, so the callback has to check both. A list callback
    // sees only the body, empty when the transfer failed.
    if (copy.kind == PurchaseWebRequest::kPurchaseReport && copy.reportCallback)
        copy.reportCallback(!ok || status != 200, status, body, copy, copy.userData);
    else if (copy.kind == PurchaseWebRequest::kProductList && copy.listCallback)
        copy.listCallback(body, copy.userData);
    // Only now, with its answer recorded, does a report stop counting as queued (unless its
    // callback settled it sooner): a submission in between would send the transaction again.
    SettleHead();
    doNextAction(false);
}
