#pragma once
// The process-wide pool of float box records.
#include "eng/core/aabbox3d.h"

#include <cstddef>

namespace eng {
namespace memory {

// Same rules as the matrix pool: free-list records, chunks kept for the process,
// drawing thread only.
class Aabbox3dfPool {
public:
    // A default-made box; never null.
    static core::aabbox3d<float>* allocate();
    // Null is ignored.
    static void release(core::aabbox3d<float>* record);

    static std::size_t getFreeCount();
    static std::size_t getCapacity();
};

} // namespace memory
} // namespace eng
