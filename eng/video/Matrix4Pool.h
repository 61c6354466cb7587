#pragma once
// The process-wide pool of matrix records.
#include "eng/core/matrix4.h"

#include <cstddef>

namespace eng {
namespace memory {

// Records come from the head of a free list, or from a new chunk whose record
// count doubles at each growth; released records go back on the list and never
// to the general heap. No lock: used on the drawing thread only.
class Matrix4Pool {
public:
    // A record with unspecified contents; never null.
    static core::CMatrix4<float>* allocate();
    // Null is ignored.
    static void release(core::CMatrix4<float>* record);

    // For checks: records on the free list, and records made so far.
    static std::size_t getFreeCount();
    static std::size_t getCapacity();
};

} // namespace memory
} // namespace eng
