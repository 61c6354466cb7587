#pragma once
// The rows of a table, side by side in id order. Rows come made (a CSV load, rows added by hand) or
// pending: each is made from its record the first time it is read, so that loading a large table
// does not decode rows that are never asked for. Reading a pending row is safe from several
// threads at once; changing the rows (Rows()) first makes every pending one.
#include "base/data/ftable/RowVector.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace ftable {

template <class T>
class RowStore {
public:
    // Fills a freshly made row from the record with that number.
    using Fill = std::function<void(size_t record, T& row)>;

    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    ~RowStore() { DropPending(); }

    void Assign(RowVector<T>&& rows)
    {
        clear();
        m_made = std::move(rows);
    }
    // n pending rows: row k from record records[k], or from record k when records is empty.
    void AssignPending(size_t n, std::vector<uint32_t>&& records, Fill fill)
    {
        clear();
        if (n == 0) return;
        m_pending = std::allocator<T>().allocate(n);
        m_state = std::make_unique<std::atomic<uint8_t>[]>(n);
        m_count = n;
        m_records = std::move(records);
        m_fill = std::move(fill);
    }

    size_t size() const { return m_pending ? m_count : m_made.size(); }
    bool empty() const { return size() == 0; }
    const T& operator[](size_t k) const { return m_pending ? Pending(k) : m_made[k]; }
    // The rows to change: every pending row is made first and they are held as made rows from then on.
    RowVector<T>& Rows()
    {
        Settle();
        return m_made;
    }
    void clear()
    {
        DropPending();
        m_made.clear();
    }

private:
    enum : uint8_t { kWaiting, kMaking, kMade };

    const T& Pending(size_t k) const
    {
        if (m_state[k].load(std::memory_order_acquire) != kMade) Make(k);
        return m_pending[k];
    }
    // The first reader of a row makes it; a reader that comes meanwhile waits for it.
    void Make(size_t k) const
    {
        std::atomic<uint8_t>& state = m_state[k];
        uint8_t expected = kWaiting;
        if (state.compare_exchange_strong(expected, kMaking, std::memory_order_acquire)) {
            T* row = ::new (static_cast<void*>(m_pending + k)) T;
            m_fill(m_records.empty() ? k : m_records[k], *row);
            state.store(kMade, std::memory_order_release);
            state.notify_all();
            return;
        }
        while (expected != kMade) {
            state.wait(expected, std::memory_order_acquire);
            expected = state.load(std::memory_order_acquire);
        }
    }
    void Settle()
    {
        if (!m_pending) return;
        RowVector<T> rows;
        rows.reserve(m_count);
        for (size_t k = 0; k < m_count; ++k) rows.push_back(std::move(const_cast<T&>(Pending(k))));
        DropPending();
        m_made = std::move(rows);
    }
    void DropPending()
    {
        if (!m_pending) return;
        for (size_t k = 0; k < m_count; ++k)
            if (m_state[k].load(std::memory_order_relaxed) == kMade) m_pending[k].~T();
        std::allocator<T>().deallocate(m_pending, m_count);
        m_pending = nullptr;
        m_state.reset();
        m_count = 0;
        m_records.clear();
        m_fill = nullptr;
    }

    RowVector<T> m_made;
    // Room for m_count rows, row k constructed once m_state[k] is kMade.
    T* m_pending = nullptr;
    std::unique_ptr<std::atomic<uint8_t>[]> m_state;
    size_t m_count = 0;
    std::vector<uint32_t> m_records;
    Fill m_fill;
};

}  // namespace ftable
