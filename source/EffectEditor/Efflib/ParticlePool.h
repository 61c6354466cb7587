#pragma once
// A fixed-capacity pool of memory blocks per particle class: blocks of deleted
// particles are kept for the next new one, past the capacity they go back to
// the global allocator, and an empty pool falls back to it.
#include "EffectEditor/Efflib/IParticle.h"
#include "base/thread/Logger.h"
#include "base/thread/RwLock.h"
#include "base/thread/ThreadSafePool.h"

#include <atomic>
#include <cstddef>
#include <new>

template <class Derived, int N, int LogNumber, class Base = IParticle>
class PooledParticle : public Base {
public:
    using Base::Base;

    static void* operator new(std::size_t size)
    {
        void* block = nullptr;
        if (size == sizeof(Derived) && s_obj_mem_pool.Take(block))
            return block;
        return ::operator new(size);
    }

    static void operator delete(void* p, std::size_t size)
    {
        if (!p)
            return;
        if (size == sizeof(Derived) && s_obj_mem_pool.GiveBack(p)) {
            const int count = s_obj_mem_pool.Count();
            if (count > s_mem_pool_max.load(std::memory_order_relaxed))
                s_mem_pool_max.store(count, std::memory_order_relaxed);
            return;
        }
        ::operator delete(p);
    }

    // Frees every cached block and logs the peak.
    static void ClearMemPool()
    {
        s_obj_mem_pool.Empty([](void* block) { ::operator delete(block); });
        Logger::Log(__FILE__, "ClearMemPool", __LINE__, 'N', "Peak of %s Pool:(%d / %d)\n", Derived::k_className,
                    s_mem_pool_max.load(std::memory_order_relaxed), LogNumber);
    }

    static ThreadSafePool<void*, N, RwLock> s_obj_mem_pool;
    // A statistic: raised after the lock is let go.
    static std::atomic<int> s_mem_pool_max;
};

template <class Derived, int N, int LogNumber, class Base>
ThreadSafePool<void*, N, RwLock> PooledParticle<Derived, N, LogNumber, Base>::s_obj_mem_pool;
template <class Derived, int N, int LogNumber, class Base>
std::atomic<int> PooledParticle<Derived, N, LogNumber, Base>::s_mem_pool_max{0};
