/*
 * Hands functions from other threads to one bound thread through a queue guarded by a mutex.
 * RunAndWait and Post append a shared Call record; Serve takes records from the front, runs them
 * with the mutex released and marks them finished. One condition variable wakes the serving
 * thread, the other the callers waiting for a result. Because functions run unlocked, they may use
 * the dispatcher themselves.
 */
#include "Game/app/UiDispatcher.h"

#include <chrono>

UiDispatcher& UiDispatcher::Instance()
{
    static UiDispatcher dispatcher;
    return dispatcher;
}

void UiDispatcher::BindToCurrentThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uiThread = std::this_thread::get_id();
    m_bound = true;
    m_closed = false;
}

void UiDispatcher::Unbind()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bound = false;
}

bool UiDispatcher::IsUiThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bound && m_uiThread == std::this_thread::get_id();
}

bool UiDispatcher::RunAndWait(std::function<void()> fn, uint32_t timeoutMS)
{
    if (!fn)
        return false;
    auto call = std::make_shared<Call>();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // On the UI thread, queueing would deadlock, as the caller would wait for a queue that it
        // alone serves. The lock is released first because fn may call the dispatcher and the
        // mutex is not recursive.
        if (!m_bound || m_uiThread == std::this_thread::get_id()) {
            lock.unlock();
            fn();
            return true;
        }
        if (m_closed)
            return false;
        call->fn = std::move(fn);
        m_queue.push_back(call);
    }
    m_queueCv.notify_all();

    std::unique_lock<std::mutex> lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMS);
    while (!call->finished && !call->dropped) {
        // The time-out gives up only on a call that has not started. A started one may still be
        // using references to the caller's locals, so the loop goes on until it finishes.
        if (m_doneCv.wait_until(lock, deadline) == std::cv_status::timeout && !call->finished && !call->dropped &&
            !call->started) {
            // Serve needs this same mutex to take a call, so one erased here can no longer run.
            for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
                if (*it == call) {
                    m_queue.erase(it);
                    break;
                }
            }
            return false;
        }
    }
    return call->finished;
}

bool UiDispatcher::Post(std::function<void()> fn)
{
    if (!fn)
        return false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_bound) {
            lock.unlock();
            fn();
            return true;
        }
        if (m_closed)
            return false;
        auto call = std::make_shared<Call>();
        call->fn = std::move(fn);
        m_queue.push_back(call);
    }
    m_queueCv.notify_all();
    return true;
}

size_t UiDispatcher::Serve()
{
    size_t ran = 0;
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty())
                break;
            call = m_queue.front();
            m_queue.pop_front();
            // Set under the same lock as the pop, so a caller timing out finds the call either
            // still queued or already started.
            call->started = true;
        }
        call->fn();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            call->finished = true;
            // Releases what fn captured before the waiting caller can see finished, which it reads
            // under this mutex.
            call->fn = nullptr;
        }
        m_doneCv.notify_all();
        ++ran;
    }
    return ran;
}

size_t UiDispatcher::ServeFor(uint32_t timeoutMS)
{
    return ServeFor(timeoutMS, WakeCount());
}

size_t UiDispatcher::ServeFor(uint32_t timeoutMS, uint64_t wakesSeen)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is also tested before sleeping, so a call queued or a wake made earlier
        // ends the wait at once.
        m_queueCv.wait_for(lock, std::chrono::milliseconds(timeoutMS),
                           [&] { return !m_queue.empty() || m_wakes != wakesSeen; });
    }
    return Serve();
}

uint64_t UiDispatcher::WakeCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wakes;
}

bool UiDispatcher::ServeUntil(const std::function<bool()>& done, uint32_t timeoutMS)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMS);
    for (;;) {
        Serve();
        if (done())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // Waits at most 10 ms at a time, so done is tested again even without a Wake: with 25 ms
        // left, the waits are about 10, 10 and 5 ms.
        ServeFor((uint32_t)std::min<long long>(left, 10));
    }
}

void UiDispatcher::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_wakes;
    }
    m_queueCv.notify_all();
}

void UiDispatcher::Close()
{
    std::deque<std::shared_ptr<Call>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        // The records move to a list that outlives the locked block, so functions released with it
        // are destroyed without the mutex held. A call already taken by Serve is not in the queue
        // and still finishes.
        dropped.swap(m_queue);
        for (auto& call : dropped)
            call->dropped = true;
    }
    m_doneCv.notify_all();
}

bool UiDispatcher::IsClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

size_t UiDispatcher::Pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}
