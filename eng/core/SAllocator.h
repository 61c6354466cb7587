/*
 * Lets standard containers take memory from EngAlloc with a hint fixed at compile time and return
 * it through EngFree.
 */
#pragma once
#include "Common/mem/EngMemory.h"

#include <cstddef>
#include <new>

namespace eng {
namespace core {

// Standard-container allocator over the engine's allocation hooks.
template <class T, eng::memory::E_MEMORY_HINT hint = eng::memory::EMH_DEFAULT>
class SAllocator {
public:
    typedef T value_type;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;

    // Needed because the hint is not a type parameter, so the standard library cannot work out the
    // rebound type by itself.
    template <class U>
    struct rebind {
        typedef SAllocator<U, hint> other;
    };

    SAllocator() noexcept {}
    template <class U>
    SAllocator(const SAllocator<U, hint>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        // Without this check the product could wrap round and yield a block far too small.
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(EngAlloc(static_cast<unsigned long>(n * sizeof(T)), hint));
    }
    void deallocate(T* p, std::size_t) noexcept { EngFree(p); }

    // The allocator has no state, so any instance may free what another allocated.
    template <class U>
    bool operator==(const SAllocator<U, hint>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const SAllocator<U, hint>&) const noexcept
    {
        return false;
    }
};

} // namespace core
} // namespace eng
