#pragma once
#include "base/thread/Mutex.h"
#include "base/thread/RwLock.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>

// Many producers, one consumer. Producers append to the write buffer under the
// lock; the consumer drains the read buffer without it and exchanges buffers
// in Swap(). Full write buffers are parked in FIFO order behind the read
// buffer, so items come out in the order they were put. Put never refuses.
//
// FreeFn is called (with the item as an lvalue) for every item thrown away
// without being consumed; pass nullptr when items need no disposal. Lock is
// anything ScopedLock holds (RwLock, Mutex, std::mutex). Emptied heap buffers
// are kept (a few) for the next ones producers need.
template <class T, unsigned N, auto FreeFn = nullptr, class Lock = RwLock>
class DoubleBufferQueue {
    static_assert(N > 0 && (N & (N - 1)) == 0, "N must be a power of two");

public:
    struct Buffer {
        T items[N]{};
        // Counting up only; slot = index & (N - 1).
        std::atomic<uint32_t> read{0};
        std::atomic<uint32_t> write{0};
        Buffer* next = nullptr; // parked list link

        uint32_t Count() const { return write.load(std::memory_order_relaxed) - read.load(std::memory_order_relaxed); }
    };

    DoubleBufferQueue() = default;
    DoubleBufferQueue(const DoubleBufferQueue&) = delete;
    DoubleBufferQueue& operator=(const DoubleBufferQueue&) = delete;

    ~DoubleBufferQueue()
    {
        Drain(m_read);
        Drain(m_write);
        Release(m_read);
        Release(m_write);
        while (Buffer* b = m_parkedHead) {
            m_parkedHead = b->next;
            Drain(b);
            Release(b);
        }
        while (Buffer* b = m_spare) {
            m_spare = b->next;
            delete b;
        }
    }

    // Any thread.
    void Put(T item)
    {
        ScopedLock<Lock> guard(m_lock);
        if (m_write->Count() == N) {
            Park(m_write);
            m_write = NewBuffer();
        }
        uint32_t w = m_write->write.load(std::memory_order_relaxed);
        m_write->items[w & (N - 1)] = std::move(item);
        m_write->write.store(w + 1, std::memory_order_relaxed);
    }

    // Consumer only: makes the next buffer readable when the current one is
    // empty; returns the number of items waiting in the read buffer.
    int Swap()
    {
        m_consumer.store(std::this_thread::get_id(), std::memory_order_relaxed);
        DropReadIfAsked();
        uint32_t waiting = m_read->Count();
        if (waiting != 0)
            return static_cast<int>(waiting);
        ScopedLock<Lock> guard(m_lock);
        if (m_parkedHead == nullptr) {
            if (m_write->Count() != 0) {
                Buffer* empty = m_read;
                m_read = m_write;
                empty->read.store(0, std::memory_order_relaxed);
                empty->write.store(0, std::memory_order_relaxed);
                m_write = empty;
            }
        } else {
            if (IsInner(m_read)) {
                Park(m_write);
                m_write = m_read;
                m_write->read.store(0, std::memory_order_relaxed);
                m_write->write.store(0, std::memory_order_relaxed);
            } else {
                Drain(m_read);
                Release(m_read);
            }
            m_read = m_parkedHead;
            m_parkedHead = m_read->next;
            if (m_parkedHead == nullptr)
                m_parkedTail = nullptr;
            m_read->next = nullptr;
        }
        return static_cast<int>(m_read->Count());
    }

    // Consumer only: takes the next item of the read buffer (never swaps).
    bool Pop(T& out)
    {
        DropReadIfAsked();
        Buffer* b = m_read;
        uint32_t r = b->read.load(std::memory_order_relaxed);
        if (r == b->write.load(std::memory_order_relaxed))
            return false;
        T& slot = b->items[r & (N - 1)];
        out = std::move(slot);
        slot = T{};
        b->read.store(r + 1, std::memory_order_relaxed);
        return true;
    }

    // Items waiting in the read buffer (consumer).
    int ReadCount() const { return static_cast<int>(m_read->Count()); }

    // Throws every queued item away through FreeFn and returns how many. Called
    // off the consumer thread, the read buffer's items are counted here and
    // freed by the consumer at its next Swap or Pop, since it may be reading them.
    int Clear()
    {
        ScopedLock<Lock> guard(m_lock);
        int count = 0;
        std::thread::id consumer = m_consumer.load(std::memory_order_relaxed);
        if (consumer == std::thread::id() || consumer == std::this_thread::get_id()) {
            count += Drain(m_read);
        } else {
            count += static_cast<int>(m_read->Count());
            m_dropRead.store(true, std::memory_order_release);
        }
        count += Drain(m_write);
        while (Buffer* b = m_parkedHead) {
            m_parkedHead = b->next;
            b->next = nullptr;
            count += Drain(b);
            Release(b);
        }
        m_parkedTail = nullptr;
        return count;
    }

private:
    bool IsInner(const Buffer* b) const { return b == &m_a || b == &m_b; }

    // An empty heap buffer, a kept one when there is one. Under the lock.
    Buffer* NewBuffer()
    {
        Buffer* b = m_spare;
        if (!b)
            return new Buffer;
        m_spare = b->next;
        b->next = nullptr;
        --m_spareCount;
        return b;
    }

    // Keeps or frees a drained heap buffer (inner ones stay where they are). Under the lock.
    void Release(Buffer* b)
    {
        if (IsInner(b))
            return;
        if (m_spareCount >= kMaxSpare) {
            delete b;
            return;
        }
        b->next = m_spare;
        m_spare = b;
        ++m_spareCount;
    }

    void Park(Buffer* b)
    {
        b->next = nullptr;
        if (m_parkedTail)
            m_parkedTail->next = b;
        else
            m_parkedHead = b;
        m_parkedTail = b;
    }

    static void Dispose(T& item)
    {
        if constexpr (!std::is_same_v<std::remove_cv_t<decltype(FreeFn)>, std::nullptr_t>)
            FreeFn(item);
    }

    int Drain(Buffer* b)
    {
        int count = 0;
        uint32_t w = b->write.load(std::memory_order_relaxed);
        for (uint32_t r = b->read.load(std::memory_order_relaxed); r != w; ++r) {
            T& slot = b->items[r & (N - 1)];
            Dispose(slot);
            slot = T{};
            ++count;
        }
        b->read.store(0, std::memory_order_relaxed);
        b->write.store(0, std::memory_order_relaxed);
        return count;
    }

    void DropReadIfAsked()
    {
        if (m_dropRead.load(std::memory_order_acquire) && m_dropRead.exchange(false, std::memory_order_acq_rel))
            Drain(m_read);
    }

    Lock m_lock;
    Buffer m_a;
    Buffer m_b;
    Buffer* m_read = &m_a;
    Buffer* m_write = &m_b;
    Buffer* m_parkedHead = nullptr;
    Buffer* m_parkedTail = nullptr;
    static constexpr unsigned kMaxSpare = 8;
    Buffer* m_spare = nullptr; // drained heap buffers kept for reuse
    unsigned m_spareCount = 0;
    std::atomic<std::thread::id> m_consumer{};
    std::atomic<bool> m_dropRead{false};
};
