#pragma once
#include <pthread.h>

namespace vur {

// Plain, non-recursive lock.
class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void Lock();
    void Unlock();
    bool TryLock();

private:
    pthread_mutex_t m_mutex;
};

// Holds a Mutex for its scope.
class ScopedLock {
public:
    explicit ScopedLock(Mutex& m) : m_m(m) { m_m.Lock(); }
    ~ScopedLock() { m_m.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex& m_m;
};

// Runs a callback about every 33 ms on a thread of its own until stopped.
class VurThread {
public:
    typedef void (*Callback)(void*, void*);
    VurThread(Callback callback, void* user1, void* user2, const char* name = nullptr);
    ~VurThread();
    VurThread(const VurThread&) = delete;
    VurThread& operator=(const VurThread&) = delete;

    void Stop();
    void SetEnabled(bool enabled);
    bool IsAlive();
    const char* GetName() const { return m_name; }

private:
    static void* Run(void* self);
    void Loop();

    Callback m_callback;
    void* m_user1;
    void* m_user2;
    Mutex m_mutex;
    bool m_enabled = false;
    bool m_alive = false;
    bool m_started = false;
    double m_previousStart = 0.0;
    char m_name[64];
    pthread_t m_thread{};
};

// Monotonic time in seconds.
double _GetTime();

} // namespace vur
