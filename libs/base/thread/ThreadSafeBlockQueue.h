#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

// A queue whose consumer can wait, with a time-out, for the next element.
// Waits are measured on the monotonic clock.
template <class T, class Container = std::deque<T>>
class ThreadSafeBlockQueue {
public:
    void Enqueue(T value)
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_items.push_back(std::move(value));
            m_size.store(m_items.size(), std::memory_order_relaxed);
        }
        m_cond.notify_one();
    }

    // 0 with the front element moved into out; 1 when nothing came within ms
    // milliseconds (at once when ms is 0 and the queue is empty).
    int Dequeue(T& out, long ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_items.empty()) {
            if (ms <= 0)
                return 1;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            if (!m_cond.wait_until(lock, deadline, [this] { return !m_items.empty(); }))
                return 1;
        }
        out = std::move(m_items.front());
        m_items.pop_front();
        m_size.store(m_items.size(), std::memory_order_relaxed);
        return 0;
    }

    // Approximate when read without the lock; never torn.
    size_t Size() const { return m_size.load(std::memory_order_relaxed); }

    // Hands every element to f and empties the queue.
    template <class F>
    void DrainWith(F&& f)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (auto& item : m_items)
            f(item);
        m_items.clear();
        m_size.store(0, std::memory_order_relaxed);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    Container m_items;
    std::atomic<size_t> m_size{0};
};
