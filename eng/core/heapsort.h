#pragma once
// The engine's in-place heap sort and the binary search over a sorted array.
#include "eng/core/engTypes.h"

#include <utility>

namespace eng {
namespace core {

// Sifts element `element` down the max-heap of `max` elements.
template <class T, class Less>
void heapsink(T* array, s32 element, s32 max, Less less)
{
    while ((element << 1) < max) {
        s32 j = element << 1;
        if (j + 1 < max && less(array[j], array[j + 1]))
            j = j + 1;
        if (!less(array[element], array[j]))
            return;
        std::swap(array[j], array[element]);
        element = j;
    }
}

// Ascending order of `less`; equal elements keep no particular order.
template <class T, class Less>
void heapsort(T* array, s32 size, Less less)
{
    if (size < 2)
        return;
    // One-based heap over the array shifted by one element.
    T* virtualArray = array - 1;
    const s32 virtualSize = size + 2;
    for (s32 i = ((size - 1) / 2); i >= 0; --i)
        heapsink(virtualArray, i + 1, virtualSize - 1, less);
    for (s32 i = size - 1; i > 0; --i) {
        std::swap(array[0], array[i]);
        heapsink(virtualArray, 1, i + 1, less);
    }
}

template <class T>
void heapsort(T* array, s32 size)
{
    heapsort(array, size, [](const T& a, const T& b) { return a < b; });
}

// Index of an element equal to key in the ascending array, or -1.
template <class T, class K, class Less>
s32 binary_search(const T* array, s32 size, const K& key, Less less)
{
    s32 lo = 0;
    s32 hi = size;
    while (lo < hi) {
        const s32 mid = lo + (hi - lo) / 2;
        if (less(array[mid], key))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < size && !less(key, array[lo]))
        return lo;
    return -1;
}

} // namespace core
} // namespace eng
