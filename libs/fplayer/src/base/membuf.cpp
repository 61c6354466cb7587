/*
 * Manages a byte buffer that either grows in its own block or wraps outside memory. A wrapping
 * buffer starts with capacity 0, which keeps the destructor from freeing it.
 */
#include "fplayer/src/base/membuf.h"

namespace fplayer {

membuf::membuf(bool read_only, const void* data, int size)
    : m_size(size < 0 ? 0 : size), m_capacity(0), m_data(static_cast<unsigned char*>(const_cast<void*>(data))),
      m_read_only(read_only)
{
}

membuf::~membuf()
{
    if (m_data && m_capacity != 0 && !m_read_only)
        free_internal(m_data, (size_t)m_capacity);
    m_data = nullptr;
}

int membuf::capacity(int n)
{
    if (n <= 0)
        return 256;
    // Rounds up to a multiple of 256: 256 stays 256, 257 gives 512.
    return (int)(((unsigned)n + 255u) & ~255u);
}

void membuf::reserve(int n)
{
    // Never below the size: a later copy would lose bytes.
    if (m_read_only || n < 0 || n < m_size)
        return;
    if (!m_data) {
        m_data = static_cast<unsigned char*>(malloc_internal((size_t)(n ? n : 1)));
        m_capacity = n;
        return;
    }
    if (m_capacity < n)
        m_data = static_cast<unsigned char*>(realloc_internal(m_data, (size_t)n, (size_t)m_capacity));
    m_capacity = n;
}

void membuf::resize(int n)
{
    if (m_read_only || n < 0)
        return;
    // The null test makes even resize(0) on a fresh buffer request a block of 256 bytes.
    if (n > m_capacity || !m_data)
        reserve(capacity(n));
    m_size = n;
}

} // namespace fplayer
