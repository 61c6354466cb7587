/*
 * Implements the weak-pointer side of reference counting: proxies are created on demand, told when
 * their object dies, and recycled through a small static pool of raw blocks.
 */
#include "fplayer/src/base/smart_ptr.h"

#include <cstdlib>

namespace fplayer {

namespace {
void* s_mem_pool[weak_proxy::POOL_SIZE];
int s_mem_pool_pos = 0;
} // namespace

void* weak_proxy::operator new(size_t size)
{
    if (s_mem_pool_pos > 0)
        return s_mem_pool[--s_mem_pool_pos];
    return std::malloc(size < sizeof(weak_proxy) ? sizeof(weak_proxy) : size);
}

void weak_proxy::operator delete(void* block)
{
    if (!block)
        return;
    // A full pool sends the block back to the C heap, matching the malloc in operator new.
    if (s_mem_pool_pos < POOL_SIZE) {
        s_mem_pool[s_mem_pool_pos++] = block;
        return;
    }
    std::free(block);
}

void weak_proxy::ClearMemPool()
{
    while (s_mem_pool_pos > 0)
        std::free(s_mem_pool[--s_mem_pool_pos]);
}

int weak_proxy::pooled_count()
{
    return s_mem_pool_pos;
}

ref_counted::~ref_counted()
{
    fplayer_assert(m_ref_count == 0);
    if (m_weak_proxy) {
        // The notice must come first, since dropping the object's own reference may free the
        // proxy.
        m_weak_proxy->notify_object_died();
        m_weak_proxy->drop_ref();
        m_weak_proxy = nullptr;
    }
}

void ref_counted::destroy() const
{
    // The deleting destructor returns the block through the class's own operator delete.
    delete const_cast<ref_counted*>(this);
}

weak_proxy* ref_counted::get_weak_proxy() const
{
    if (!m_weak_proxy)
        m_weak_proxy = new weak_proxy();
    return m_weak_proxy;
}

// Weak pointers made so far read null from here on although the object lives; the next
// get_weak_proxy starts a fresh proxy.
void ref_counted::detach_weak_proxy() const
{
    if (!m_weak_proxy)
        return;
    m_weak_proxy->notify_object_died();
    m_weak_proxy->drop_ref();
    m_weak_proxy = nullptr;
}

} // namespace fplayer
