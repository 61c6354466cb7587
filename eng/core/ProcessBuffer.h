#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace eng {
namespace core {

// Scratch buffers from one 128 KiB stack-like heap. Blocks need not be given
// back in stack order: free neighbours merge and the top comes down over them.
// A request that does not fit goes to the global allocator while the excess
// mode is on (the default), else yields null. Data addresses are 16-byte aligned.
void* allocProcessBuffer(int size);
void releaseProcessBuffer(void* p);
bool isProcessBufferHeapExcessEnabled();
void setProcessBufferHeapExcessEnabled(bool enabled);

namespace detail {
// Registers the heap's init step once (also done by this library's own static initialiser).
void registerProcessBufferHeapInit();
// The heap step itself: true makes the storage, false frees it.
void processBufferHeapStep(bool initialize);
// For checks: bytes of storage, and the offsets of begin and top in words.
std::size_t processBufferHeapCapacity();
std::ptrdiff_t processBufferHeapUsedWords();
bool processBufferHeapContains(const void* p);
} // namespace detail

// Standard-container allocator over the process-buffer heap.
template <class T>
class SProcessBufferAllocator {
public:
    typedef T value_type;
    template <class U>
    struct rebind {
        typedef SProcessBufferAllocator<U> other;
    };

    SProcessBufferAllocator() noexcept {}
    template <class U>
    SProcessBufferAllocator(const SProcessBufferAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > (std::size_t)0x7fffffff / sizeof(T))
            throw std::bad_alloc();
        void* p = allocProcessBuffer((int)(n * sizeof(T)));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { releaseProcessBuffer(p); }

    template <class U>
    bool operator==(const SProcessBufferAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const SProcessBufferAllocator<U>&) const noexcept
    {
        return false;
    }
};

// Holds one process buffer of T elements; releases it when destroyed and
// before taking a new one.
template <class T>
class SScopedProcessArray {
public:
    SScopedProcessArray() : m_data(nullptr) {}
    explicit SScopedProcessArray(std::size_t count) : m_data(nullptr) { reset(count); }
    ~SScopedProcessArray() { reset(); }
    SScopedProcessArray(const SScopedProcessArray&) = delete;
    SScopedProcessArray& operator=(const SScopedProcessArray&) = delete;

    // Null for a count of 0 or one too large to allocate.
    T* reset(std::size_t count = 0)
    {
        if (m_data) {
            releaseProcessBuffer(m_data);
            m_data = nullptr;
        }
        if (count > 0 && count <= (std::size_t)0x7fffffff / sizeof(T))
            m_data = static_cast<T*>(allocProcessBuffer((int)(count * sizeof(T))));
        return m_data;
    }

    T* get() const { return m_data; }
    T& operator[](std::size_t i) const { return m_data[i]; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    T* m_data;
};

} // namespace core
} // namespace eng
