#pragma once
#include "base/http/HttpClient.h"
#include "base/thread/Mutex.h"
#include "base/thread/Singleton.h"
#include "base/thread/Thread.h"

#include <curl/curl.h>

#include <atomic>
#include <pthread.h>
#include <vector>

class HttpClientAsyncImpl;

// The process-wide thread that drives every asynchronous transfer over one libcurl multi handle.
// Set up by the first valid HttpClient, released by the last; its thread starts with the first
// accepted request and stops when the service is released.
//
// Every accepted request receives exactly one OnRequestComplete on this thread: when its
// transfer ends, or with ok false when the service is released first.
class HttpClientService : public Thread, public Singleton<HttpClientService> {
public:
    HttpClientService();
    ~HttpClientService() override;

    static HttpClientService* Instance() { return Singleton<HttpClientService>::instance(); }

    // Raises the set-up count; the first call sets up libcurl and the multi handle.
    // A failed set-up does not count.
    bool Initialize();
    // Lowers the set-up count; the last call stops the thread, ends every pending transfer
    // with OnRequestComplete(false), removes the handles and cleans up libcurl, in that order.
    void Finalize();

    // Copies the request and queues it. Not accepted (service not set up, shutting down, or the
    // transfer cannot be prepared): OnRequestFailed on this thread and false.
    bool RequestAsync(const HttpRequest& request, HttpHandler* handler, bool keepBody, void* context);

    // For tests and diagnostics. A transfer is pending until its OnRequestComplete has returned.
    int GetSetupCount() const;
    size_t GetPendingCount() const;

protected:
    int _Prepare() override { return 0; }
    int _Initialize() override;
    int _Kernel() override;
    int _Finalize() override;
    int _Finish() override { return 0; }

private:
    struct Finished {
        HttpClientAsyncImpl* transfer;
        bool ok;
    };

    void AddNewTransfers(std::vector<Finished>& refused);
    // Hands every running transfer's gathered body bytes to its handler.
    void DeliverGathered();
    void CollectFinished(std::vector<Finished>& out);
    // Ends every pending transfer: removes the added ones from the multi handle and reports
    // them failed, without any lock held while the handlers run. With unlessAccepting, nothing
    // is dropped once the service has been set up again: those requests are a new thread's.
    void DropPending(bool unlessAccepting = false);
    void Deliver(std::vector<Finished>& finished);
    void CleanUp();
    bool OnServiceThread() const;

    // Lock order: start lock, service lock, list lock. Handlers run with no lock held, except
    // OnReceiveHeaders/OnReceiveData, which run inside libcurl with the service lock held.
    mutable Mutex m_serviceLock; // guards the multi handle and the set-up count
    int m_setupCount = 0;
    CURLM* m_multi = nullptr;
    mutable Mutex m_listLock; // guards the pending list and m_accepting
    Mutex m_startLock;        // serialises starting and stopping the thread (never taken on it)
    std::vector<HttpClientAsyncImpl*> m_pending;
    // Taken off the list and not yet told to their handlers.
    size_t m_delivering = 0;
    bool m_accepting = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_cleanupOnThread{false};
    std::atomic<pthread_t> m_threadId{};
    std::atomic<bool> m_threadIdSet{false};
};
