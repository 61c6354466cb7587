/*
 * Forwards to a single record pool for matrices and asks for records built with EM4CONST_NOTHING,
 * so a caller must fill a record before reading it.
 */
#include "eng/video/Matrix4Pool.h"

#include "eng/video/RecordPool.h"

namespace eng {
namespace memory {

namespace {
using Pool = detail::TRecordPool<core::CMatrix4<float>>;
}

core::CMatrix4<float>* Matrix4Pool::allocate()
{
    return Pool::allocate(core::CMatrix4<float>::EM4CONST_NOTHING);
}

void Matrix4Pool::release(core::CMatrix4<float>* record)
{
    Pool::release(record);
}

std::size_t Matrix4Pool::getFreeCount() { return Pool::getFreeCount(); }
std::size_t Matrix4Pool::getCapacity() { return Pool::getCapacity(); }

} // namespace memory
} // namespace eng
