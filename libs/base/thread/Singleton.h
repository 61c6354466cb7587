#pragma once
#include "base/thread/RwLock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

// One process-wide instance per class T. A directly constructed T registers
// itself when it can take the class lock at once; newInstance() creates it on
// demand. Owners tear down by clearing s_instance and deleting the object.
template <class T>
class Singleton {
public:
    static T* newInstance()
    {
        s_alloc_lock.WriteLock();
        if (s_instance == nullptr) {
            try {
                s_instance = new T();
            } catch (...) {
                s_alloc_lock.WriteUnlock();
                throw;
            }
        }
        s_alloc_lock.WriteUnlock();
        return s_instance;
    }

    // The registered instance, created on first use.
    static T* instance()
    {
        T* p = s_instance;
        return p ? p : newInstance();
    }

    inline static std::atomic<T*> s_instance{nullptr};
    inline static RwLock s_alloc_lock;

protected:
    Singleton()
    {
        if (s_instance != nullptr) {
            std::fprintf(stderr, "assertion failed: the singleton object repeat construct\n");
            std::abort();
        }
        if (s_alloc_lock.TryWriteLock()) {
            s_instance = static_cast<T*>(this);
            s_alloc_lock.WriteUnlock();
        }
    }
    virtual ~Singleton() = default;
};
