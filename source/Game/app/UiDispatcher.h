#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// "Run on the UI thread and wait". The main thread binds itself as the UI thread and
// serves the queue from its event loop; a call made on the UI thread (or before any thread
// is bound) runs at once. Every wait is bounded, and a thread the UI thread waits for can
// still get its calls served because the UI thread serves while it waits.
class UiDispatcher {
public:
    static constexpr uint32_t kDefaultTimeoutMS = 30000;

    static UiDispatcher& Instance();

    UiDispatcher() = default;
    UiDispatcher(const UiDispatcher&) = delete;
    UiDispatcher& operator=(const UiDispatcher&) = delete;

    // The calling thread becomes the UI thread; the dispatcher accepts calls again.
    void BindToCurrentThread();
    // No UI thread any more: calls run on their callers.
    void Unbind();
    bool IsUiThread() const;

    // Runs fn on the UI thread and returns once it has run (true). False when the call
    // was refused (closed) or was still queued when the time-out passed; it then never runs.
    // A call already running is always waited for.
    bool RunAndWait(std::function<void()> fn, uint32_t timeoutMS = kDefaultTimeoutMS);

    // Queues fn for the UI thread without waiting (runs it at once when no UI thread is bound).
    // False when the dispatcher is closed; fn then never runs.
    bool Post(std::function<void()> fn);
    // UI thread: runs the queued calls; returns how many ran.
    size_t Serve();
    // UI thread: waits up to timeoutMS for a call, then serves the queue.
    size_t ServeFor(uint32_t timeoutMS);
    // The same, also ended at once by a Wake() made since WakeCount() gave wakesSeen: a loop that
    // reads the count before looking at what it waits for misses no wake that comes in between.
    size_t ServeFor(uint32_t timeoutMS, uint64_t wakesSeen);
    uint64_t WakeCount() const;
    // UI thread: serves calls until done() is true or the time-out passes; true when done.
    bool ServeUntil(const std::function<bool()>& done, uint32_t timeoutMS);
    // Wakes a UI thread sleeping in ServeFor or ServeUntil (call after changing what done reads).
    void Wake();

    // Refuses further calls and drops the queued ones (their callers get false).
    void Close();
    bool IsClosed() const;
    size_t Pending() const;

private:
    struct Call {
        std::function<void()> fn;
        bool started = false;
        bool finished = false;
        bool dropped = false;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_queueCv; // UI side: a call arrived or Wake()
    std::condition_variable m_doneCv;  // callers: a call finished or was dropped
    std::deque<std::shared_ptr<Call>> m_queue;
    std::thread::id m_uiThread;
    bool m_bound = false;
    bool m_closed = false;
    uint64_t m_wakes = 0;
};
