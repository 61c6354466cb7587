/*
 * Passes each call on to the record pool template made for float boxes, which keeps that template
 * out of the header its users include.
 */
#include "eng/video/Aabbox3dfPool.h"

#include "eng/video/RecordPool.h"

namespace eng {
namespace memory {

namespace {
using Pool = detail::TRecordPool<core::aabbox3d<float>>;
}

core::aabbox3d<float>* Aabbox3dfPool::allocate()
{
    return Pool::allocate();
}

void Aabbox3dfPool::release(core::aabbox3d<float>* record)
{
    Pool::release(record);
}

std::size_t Aabbox3dfPool::getFreeCount() { return Pool::getFreeCount(); }
std::size_t Aabbox3dfPool::getCapacity() { return Pool::getCapacity(); }

} // namespace memory
} // namespace eng
