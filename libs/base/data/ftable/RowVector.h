#pragma once
// Storage of a table's rows. A row made without arguments is default-initialised: row types give
// every member its value themselves (member initialisers or a constructor), so the whole row is
// not zero-filled first only to be overwritten by the decoder a moment later.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ftable {

template <class T>
struct DefaultInitAllocator {
    using value_type = T;

    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const DefaultInitAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using RowVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace ftable
