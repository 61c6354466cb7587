#include "base/http/curl/HttpClientService.h"

#include "base/http/curl/HttpClientImpl.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <exception>
#include <memory>

namespace {
// Longest wait of one pass; new requests and shutdown wake the thread sooner.
constexpr int kMaxWaitMS = 1000;
} // namespace

HttpClientService::HttpClientService() = default;

HttpClientService::~HttpClientService()
{
    {
        ScopedLock<Mutex> sl(m_serviceLock);
        ScopedLock<Mutex> ll(m_listLock);
        m_accepting = false;
        if (m_multi)
            curl_multi_wakeup(m_multi);
    }
    m_stopping = true;
    if (!OnServiceThread())
        Stop();
    DropPending();
    ScopedLock<Mutex> sl(m_serviceLock);
    CleanUp();
}

bool HttpClientService::Initialize()
{
    ScopedLock<Mutex> sl(m_serviceLock);
    if (m_setupCount > 0) {
        ++m_setupCount;
        return true;
    }
    if (m_multi == nullptr) {
        if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
            return false;
        m_multi = curl_multi_init();
        if (m_multi == nullptr) {
            curl_global_cleanup();
            return false;
        }
    }
    ++m_setupCount;
    m_stopping = false;
    m_cleanupOnThread = false;
    ScopedLock<Mutex> ll(m_listLock);
    m_accepting = true;
    return true;
}

void HttpClientService::Finalize()
{
    {
        ScopedLock<Mutex> sl(m_serviceLock);
        if (m_setupCount <= 0)
            return;
        if (--m_setupCount > 0)
            return;
        ScopedLock<Mutex> ll(m_listLock);
        m_accepting = false;
        m_stopping = true;
        if (m_multi)
            curl_multi_wakeup(m_multi);
    }
    if (OnServiceThread()) {
        // Released from inside a handler: the thread tears down after its current pass,
        // unless it is set up again before then.
        m_cleanupOnThread = true;
        return;
    }
    // 1. stop the thread; on its way out it ends every transfer it knew of.
    int stopped;
    {
        ScopedLock<Mutex> st(m_startLock);
        stopped = Stop();
    }
    if (stopped != 0) {
        // The thread is stuck in a handler: it must clean up itself when it ends.
        LOG_E("HTTP service thread did not stop in time");
        m_cleanupOnThread = true;
        return;
    }
    if (GetSetupCount() > 0) {
        // Set up again meanwhile: keep serving what was accepted since.
        ScopedLock<Mutex> st(m_startLock);
        Start(true);
        return;
    }
    // 2. remove what is left from the multi handle (reported failed), 3. clean up.
    DropPending(true);
    ScopedLock<Mutex> sl(m_serviceLock);
    if (m_setupCount == 0)
        CleanUp();
}

bool HttpClientService::RequestAsync(const HttpRequest& request, HttpHandler* handler, bool keepBody, void* context)
{
    auto transfer = std::make_unique<HttpClientAsyncImpl>(request, handler, keepBody, context);
    bool accepting;
    {
        ScopedLock<Mutex> ll(m_listLock);
        accepting = m_accepting;
    }
    if (!accepting || !transfer->Prepare()) {
        transfer->Fail();
        return false;
    }
    HttpClientAsyncImpl* queued = transfer.get();
    {
        ScopedLock<Mutex> ll(m_listLock);
        if (m_accepting) {
            m_pending.push_back(transfer.release());
            curl_multi_wakeup(m_multi);
        }
    }
    if (transfer) {
        transfer->Fail();
        return false;
    }
    // From here the request is accepted unless its thread cannot be started: every path
    // below that keeps it in the list leads to exactly one completion.
    if (OnServiceThread()) {
        if (GetState() != kStopped)
            return true;
        // Asked by a handler of the ending thread, which cannot start its successor.
    } else {
        ScopedLock<Mutex> st(m_startLock);
        {
            ScopedLock<Mutex> ll(m_listLock);
            if (!m_accepting)
                return true; // shutting down: the drop reports it
        }
        if (Start(true) == 0)
            return true;
    }
    LOG_E("HTTP service thread could not be started");
    {
        ScopedLock<Mutex> ll(m_listLock);
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (*it == queued) {
                m_pending.erase(it);
                transfer.reset(queued);
                break;
            }
        }
    }
    if (!transfer)
        return true; // a still running thread took it over
    transfer->Fail();
    return false;
}

int HttpClientService::GetSetupCount() const
{
    ScopedLock<Mutex> sl(m_serviceLock);
    return m_setupCount;
}

size_t HttpClientService::GetPendingCount() const
{
    ScopedLock<Mutex> ll(m_listLock);
    return m_pending.size() + m_delivering;
}

int HttpClientService::_Initialize()
{
    m_threadId = pthread_self();
    m_threadIdSet = true;
    return 0;
}

int HttpClientService::_Kernel()
{
    std::vector<Finished> finished;
    CURLM* multi;
    {
        ScopedLock<Mutex> sl(m_serviceLock);
        multi = m_multi;
        if (multi) {
            AddNewTransfers(finished);
            int running = 0;
            curl_multi_perform(multi, &running);
            DeliverGathered();
            // Collected on every pass, so a transfer that ends in its first step is reported too.
            CollectFinished(finished);
        }
    }
    Deliver(finished);
    if (m_stopping) {
        // Decided under the service lock, so a set-up made after it finds the thread stopped
        // and starts a new one.
        ScopedLock<Mutex> sl(m_serviceLock);
        if (m_setupCount == 0)
            Stop();
        return 0;
    }
    if (multi == nullptr) {
        OS::SleepMS(10);
        return 0;
    }
    // Sockets, libcurl's own timers, a new request or shutdown end the wait.
    curl_multi_poll(multi, nullptr, 0, kMaxWaitMS, nullptr);
    return 0;
}

int HttpClientService::_Finalize()
{
    // Set up again while this thread was ending: what is pending is the next thread's.
    DropPending(true);
    if (m_cleanupOnThread.exchange(false)) {
        ScopedLock<Mutex> sl(m_serviceLock);
        if (m_setupCount == 0)
            CleanUp();
    }
    m_threadIdSet = false;
    return 0;
}

void HttpClientService::AddNewTransfers(std::vector<Finished>& refused)
{
    ScopedLock<Mutex> ll(m_listLock);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        HttpClientAsyncImpl* t = *it;
        if (t->IsAdded() || curl_multi_add_handle(m_multi, t->GetHandle()) == CURLM_OK) {
            t->SetAdded(true);
            ++it;
        } else {
            // Never retried: it ends now as a failed transfer.
            refused.push_back({t, false});
            ++m_delivering;
            it = m_pending.erase(it);
        }
    }
}

void HttpClientService::DeliverGathered()
{
    std::vector<HttpClientAsyncImpl*> added;
    {
        ScopedLock<Mutex> ll(m_listLock);
        for (HttpClientAsyncImpl* t : m_pending)
            if (t->IsAdded())
                added.push_back(t);
    }
    // Outside the list lock, as libcurl's own callbacks run: a handler may queue a request. Only
    // this thread, holding the service lock, removes a transfer from the list.
    for (HttpClientAsyncImpl* t : added)
        t->DeliverData();
}

void HttpClientService::CollectFinished(std::vector<Finished>& out)
{
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        CURL* easy = msg->easy_handle;
        const bool ok = msg->data.result == CURLE_OK;
        curl_multi_remove_handle(m_multi, easy);
        ScopedLock<Mutex> ll(m_listLock);
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if ((*it)->GetHandle() == easy) {
                (*it)->SetAdded(false);
                out.push_back({*it, ok});
                ++m_delivering;
                m_pending.erase(it);
                break;
            }
        }
    }
}

void HttpClientService::DropPending(bool unlessAccepting)
{
    std::vector<Finished> dropped;
    {
        ScopedLock<Mutex> sl(m_serviceLock);
        ScopedLock<Mutex> ll(m_listLock);
        if (unlessAccepting && m_accepting)
            return;
        for (auto* t : m_pending) {
            if (t->IsAdded() && m_multi)
                curl_multi_remove_handle(m_multi, t->GetHandle());
            t->SetAdded(false);
            dropped.push_back({t, false});
            ++m_delivering;
        }
        m_pending.clear();
    }
    Deliver(dropped);
}

void HttpClientService::Deliver(std::vector<Finished>& finished)
{
    for (auto& f : finished) {
        std::unique_ptr<HttpClientAsyncImpl> transfer(f.transfer);
        try {
            transfer->Complete(f.ok);
        } catch (const std::exception& e) {
            LOG_E("HTTP completion handler threw: %s", e.what());
        } catch (...) {
            LOG_E("HTTP completion handler threw");
        }
        transfer.reset();
        ScopedLock<Mutex> ll(m_listLock);
        --m_delivering;
    }
    finished.clear();
}

void HttpClientService::CleanUp()
{
    if (m_multi == nullptr)
        return;
    curl_multi_cleanup(m_multi);
    m_multi = nullptr;
    curl_global_cleanup();
}

bool HttpClientService::OnServiceThread() const
{
    return m_threadIdSet.load() && pthread_equal(m_threadId.load(), pthread_self());
}
