#pragma once
#include "base/thread/Mutex.h"
#include "base/thread/RwLock.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

// Many producers, one consumer. Producers append to the write buffer under the
// lock; full write buffers are parked in FIFO order. The consumer reads without
// the lock: at a Swap under the lock it takes every parked buffer at once (or
// exchanges for the write buffer), then steps through what it took lock-free,
// so a backlog of many buffers costs it one lock, not one per buffer. Items come
// out in the order they were put. Put never refuses. Emptied buffers are kept
// (the two inner ones always, a few heap ones) for producers to fill again.
//
// FreeFn is called (with the item as an lvalue) for every item thrown away
// without being consumed; pass nullptr when items need no disposal. Lock is
// anything ScopedLock holds (RwLock, Mutex, std::mutex).
//
// The lock orders every hand-over of a buffer; the indices are still published
// with release stores and read with acquire loads, so whoever sees an index also
// sees the items below it on any processor, not only on x86. An item of a buffer
// the consumer has taken is claimed by moving the buffer's read index past it,
// by the consumer (Pop) or by a Clear from any thread, so each item is either
// consumed or thrown away, once, whichever thread clears and whenever.
template <class T, unsigned N, auto FreeFn = nullptr, class Lock = RwLock>
class DoubleBufferQueue {
    static_assert(N > 0 && (N & (N - 1)) == 0, "N must be a power of two");

public:
    struct Buffer {
        T items[N]{};
        // Counting up only; slot = index & (N - 1).
        std::atomic<uint32_t> read{0};
        std::atomic<uint32_t> write{0};
        Buffer* next = nullptr; // parked, taken or spare list link; written under the lock only

        uint32_t Count() const { return write.load(std::memory_order_acquire) - read.load(std::memory_order_acquire); }
    };

    DoubleBufferQueue() = default;
    DoubleBufferQueue(const DoubleBufferQueue&) = delete;
    DoubleBufferQueue& operator=(const DoubleBufferQueue&) = delete;

    // What is still queued is thrown away in the order it was put: the taken buffers,
    // the parked ones, then the write buffer.
    ~DoubleBufferQueue()
    {
        FreeList(m_taken);
        FreeList(m_parkedHead);
        PublishFill();
        FreeList(m_write);
        FreeList(m_spare);
    }

    // Any thread.
    void Put(T item)
    {
        ScopedLock<Lock> guard(m_lock);
        Append(std::move(item));
    }

    // Any thread: several items in order under one taking of the lock.
    void PutMany(T* items, unsigned count)
    {
        ScopedLock<Lock> guard(m_lock);
        for (unsigned i = 0; i < count; ++i)
            Append(std::move(items[i]));
    }

    // Consumer only: makes the next buffer readable when the current one is
    // empty; returns the number of items waiting in the read buffer.
    int Swap()
    {
        // Along the buffers taken earlier, lock-free; emptied ones go back at the next locked Swap.
        Buffer* read = Read();
        while (read->Count() == 0 && read->next != nullptr)
            read = read->next;
        m_read.store(read, std::memory_order_release);
        if (uint32_t waiting = read->Count())
            return static_cast<int>(waiting);
        if (m_pending.load(std::memory_order_acquire) == 0)
            return 0;
        ScopedLock<Lock> guard(m_lock);
        // Every buffer of the taken list is empty now, the read buffer included.
        while (m_taken != read) {
            Buffer* done = m_taken;
            m_taken = done->next;
            Release(done);
        }
        if (m_parkedHead != nullptr) {
            Release(read);
            m_taken = m_parkedHead;
            m_parkedHead = m_parkedTail = nullptr;
        } else if (m_fill != 0) {
            PublishFill();
            m_taken = m_write;
            Reset(read);
            m_write = read;
            m_fill = 0;
        } else {
            return 0;
        }
        m_pending.store(m_fill, std::memory_order_relaxed);
        m_read.store(m_taken, std::memory_order_release);
        return static_cast<int>(m_taken->Count());
    }

    // Consumer only: takes the next item of the read buffer (never swaps).
    bool Pop(T& out) { return PopMany(&out, 1) == 1; }

    // Consumer only: takes up to `max` items at the front of the read buffer into
    // out[0..n) in one step and returns n (never swaps).
    unsigned PopMany(T* out, unsigned max)
    {
        Buffer* b = Read();
        uint32_t first = 0;
        const uint32_t n = ClaimFront(b, max, first);
        for (uint32_t k = 0; k != n; ++k) {
            T& slot = b->items[(first + k) & (N - 1)];
            out[k] = std::move(slot);
            // What is left of a moved item goes now; a plain value stays until overwritten,
            // which keeps the line clean for the producer that fills the slot next.
            if constexpr (!std::is_trivially_destructible_v<T>)
                slot = T{};
        }
        return n;
    }

    // Items waiting in the read buffer (consumer).
    int ReadCount() const { return static_cast<int>(Read()->Count()); }

    // Any thread: throws every queued item away through FreeFn and returns how many.
    // Items of the buffers the consumer has taken are claimed from under it, so an
    // item it is reading at that moment is its own and is not counted here.
    int Clear()
    {
        ScopedLock<Lock> guard(m_lock);
        int count = 0;
        // The taken list changes only under the lock; the consumer merely moves along it.
        for (Buffer* b = m_taken; b; b = b->next)
            count += Claim(b);
        PublishFill();
        count += Drain(m_write);
        m_fill = 0;
        count += DrainFrom(m_parkedHead);
        while (Buffer* b = m_parkedHead) {
            m_parkedHead = b->next;
            Release(b);
        }
        m_parkedTail = nullptr;
        m_pending.store(0, std::memory_order_relaxed);
        return count;
    }

private:
    bool IsInner(const Buffer* b) const { return b == &m_a || b == &m_b; }

    // Under the lock.
    void Append(T item)
    {
        if (m_fill == N) {
            PublishFill();
            Park(m_write);
            m_write = NewBuffer();
            m_fill = 0;
        }
        m_write->items[m_fill & (N - 1)] = std::move(item);
        ++m_fill;
        m_pending.store(m_pending.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // The write buffer's index follows its fill only when the buffer is handed on
    // (parked, taken, cleared): a Put touches no line but the lock's and the slot's.
    void PublishFill() { m_write->write.store(m_fill, std::memory_order_release); }

    Buffer* Read() const { return m_read.load(std::memory_order_acquire); }

    static void Reset(Buffer* b)
    {
        b->read.store(0, std::memory_order_release);
        b->write.store(0, std::memory_order_release);
        b->next = nullptr;
    }

    // An empty buffer for producers, a kept one when there is one. Under the lock.
    Buffer* NewBuffer()
    {
        Buffer* b = m_spare;
        if (!b)
            return new Buffer;
        m_spare = b->next;
        b->next = nullptr;
        if (!IsInner(b))
            --m_spareCount;
        return b;
    }

    // Keeps (the inner ones always, a few heap ones) or frees an emptied buffer. Under the lock.
    void Release(Buffer* b)
    {
        Reset(b);
        if (!IsInner(b)) {
            if (m_spareCount >= kMaxSpare) {
                delete b;
                return;
            }
            ++m_spareCount;
        }
        b->next = m_spare;
        m_spare = b;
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

    // Throws away the items of one buffer; its indices end at 0, its link stays.
    static int Drain(Buffer* b)
    {
        int count = 0;
        uint32_t w = b->write.load(std::memory_order_acquire);
        for (uint32_t r = b->read.load(std::memory_order_acquire); r != w; ++r) {
            T& slot = b->items[r & (N - 1)];
            Dispose(slot);
            slot = T{};
            ++count;
        }
        b->read.store(0, std::memory_order_release);
        b->write.store(0, std::memory_order_release);
        return count;
    }

    // Throws away the items of a buffer the consumer may be reading: the read index
    // is moved past them first, so the consumer cannot take them as well.
    static int Claim(Buffer* b)
    {
        uint32_t first = 0;
        const uint32_t n = ClaimFront(b, UINT32_MAX, first);
        for (uint32_t k = 0; k != n; ++k) {
            T& slot = b->items[(first + k) & (N - 1)];
            Dispose(slot);
            slot = T{};
        }
        return static_cast<int>(n);
    }

    // Moves the buffer's read index past up to `max` waiting items in one atomic step, so
    // that the items from `first` on are the caller's alone; returns how many.
    static uint32_t ClaimFront(Buffer* b, uint32_t max, uint32_t& first)
    {
        uint32_t r = b->read.load(std::memory_order_acquire);
        uint32_t end;
        do {
            const uint32_t w = b->write.load(std::memory_order_acquire);
            if (r == w || max == 0)
                return 0;
            end = w - r > max ? r + max : w;
        } while (!b->read.compare_exchange_weak(r, end, std::memory_order_acq_rel, std::memory_order_acquire));
        first = r;
        return end - r;
    }

    static int DrainFrom(Buffer* b)
    {
        int count = 0;
        for (; b; b = b->next)
            count += Drain(b);
        return count;
    }

    // Drains and frees (heap buffers only) a list linked through next.
    void FreeList(Buffer* b)
    {
        while (b) {
            Buffer* next = b->next;
            Drain(b);
            if (!IsInner(b))
                delete b;
            b = next;
        }
    }

    static constexpr size_t kLine = 64;
    // Heap buffers kept: up to 64 KiB of them, so a burst's buffers serve the next one.
    static constexpr unsigned kMaxSpare = sizeof(Buffer) >= 8192 ? 8 : 65536 / sizeof(Buffer);

    // Producer side, one group of cache lines: the lock and what it guards.
    alignas(kLine) Lock m_lock;
    Buffer* m_write = &m_b;
    uint32_t m_fill = 0; // items in the write buffer, whose read index is 0
    Buffer* m_parkedHead = nullptr;
    Buffer* m_parkedTail = nullptr;
    Buffer* m_spare = nullptr; // emptied buffers kept for producers
    unsigned m_spareCount = 0; // heap buffers among them
    // Items in the write buffer and the parked ones; written under the lock, read
    // without it by a Swap that has nothing left to read, to skip an idle locking.
    std::atomic<uint32_t> m_pending{0};
    // Consumer side, on lines of its own so its lock-free steps do not pull the
    // producers' lines: the buffers taken at the last locked Swap, linked, and the
    // one being read among them. Those before the read one are empty.
    alignas(kLine) Buffer* m_taken = &m_a;
    std::atomic<Buffer*> m_read{&m_a};
    alignas(kLine) Buffer m_a;
    Buffer m_b;
};
