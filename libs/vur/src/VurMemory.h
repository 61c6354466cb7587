#pragma once
// Every engine object and buffer is taken from the engine's allocation hooks.
#include "Common/mem/EngMemory.h"

#include <cstddef>
#include <new>
#include <utility>

namespace vur {

template <class T, class... A>
T* VurNew(A&&... args)
{
    void* p = VurAlloc(sizeof(T), __FILE__, __LINE__);
    if (!p)
        return nullptr;
    return new (p) T(std::forward<A>(args)...);
}

template <class T>
void VurDelete(T* p)
{
    if (p) {
        p->~T();
        VurFree(p);
    }
}

// Allocator of the engine's containers.
template <class T>
struct SAllocator {
    using value_type = T;
    SAllocator() = default;
    template <class U>
    SAllocator(const SAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        void* p = VurAlloc(static_cast<unsigned long>(n * sizeof(T)), __FILE__, __LINE__);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { VurFree(p); }
    template <class U>
    bool operator==(const SAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const SAllocator<U>&) const { return false; }
};

} // namespace vur

// Plain-function hooks for the C decoding libraries.
extern "C" void* VurAlloc_c(unsigned long size, const char* file, const char* function, int line);
extern "C" void VurFree_c(void* ptr);
