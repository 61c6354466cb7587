#pragma once
// Node allocator of the table maps: every copy shares one block whose buffer, sized for the
// expected rows, hands out nodes one after the other; nodes that do not fit come from the heap.
// Freed buffer nodes are not reused; the block and its buffer go with the last reference.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace ftable {

struct FBufferBlock {
    unsigned char* buffer = nullptr;
    size_t capacity = 0;
    size_t next = 0;
    std::atomic<long> refs{1};
    long nodes = 0;

    bool Owns(const void* p) const
    {
        auto* c = static_cast<const unsigned char*>(p);
        return buffer && c >= buffer && c < buffer + capacity;
    }
    void Release()
    {
        if (refs.fetch_sub(1) == 1) {
            ::operator delete[](buffer, std::align_val_t(alignof(std::max_align_t)));
            delete this;
        }
    }
};

}  // namespace ftable

template <class T>
class FBufferedAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;
    template <class U>
    struct rebind {
        using other = FBufferedAllocator<U>;
    };

    FBufferedAllocator() : m_block(new ftable::FBufferBlock) {}
    FBufferedAllocator(const FBufferedAllocator& o) noexcept : m_block(o.m_block) { m_block->refs.fetch_add(1); }
    template <class U>
    FBufferedAllocator(const FBufferedAllocator<U>& o) noexcept : m_block(o.Block())
    {
        m_block->refs.fetch_add(1);
    }
    FBufferedAllocator& operator=(const FBufferedAllocator& o) noexcept
    {
        if (m_block != o.m_block) {
            o.m_block->refs.fetch_add(1);
            m_block->Release();
            m_block = o.m_block;
        }
        return *this;
    }
    ~FBufferedAllocator() { m_block->Release(); }

    // Gives the shared block a buffer of `bytes` usable bytes when it has none yet.
    void initfbuffer(unsigned long bytes)
    {
        if (m_block->buffer || bytes == 0) return;
        size_t cap = size_t(bytes) + 4;
        m_block->buffer = static_cast<unsigned char*>(::operator new[](cap, std::align_val_t(kAlign)));
        std::fill(m_block->buffer, m_block->buffer + 4, 0);
        m_block->capacity = cap;
        m_block->next = 4;
    }

    T* allocate(size_t n)
    {
        if (n == 1 && m_block->buffer) {
            size_t at = (m_block->next + alignof(T) - 1) / alignof(T) * alignof(T);
            if (at + sizeof(T) <= m_block->capacity) {
                m_block->next = at + sizeof(T);
                m_block->refs.fetch_add(1);
                ++m_block->nodes;
                return reinterpret_cast<T*>(m_block->buffer + at);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (m_block->Owns(p)) {
            --m_block->nodes;
            m_block->Release();
            return;
        }
        ::operator delete(p, std::align_val_t(alignof(T)));
    }

    // Nodes living in the buffer, bytes handed out (for tests and statistics).
    long BufferedNodes() const { return m_block->nodes; }
    size_t BufferCapacity() const { return m_block->capacity; }
    size_t BufferUsed() const { return m_block->next; }

    ftable::FBufferBlock* Block() const noexcept { return m_block; }
    bool operator==(const FBufferedAllocator& o) const noexcept { return m_block == o.m_block; }
    bool operator!=(const FBufferedAllocator& o) const noexcept { return m_block != o.m_block; }

private:
    static constexpr size_t kAlign = alignof(std::max_align_t);
    ftable::FBufferBlock* m_block;
};
