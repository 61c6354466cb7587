#pragma once
// The web portal's reply cache: one item per request kind, each with the time it was stored, a
// minimum lifetime that a soft removal cannot cut short and a maximum lifetime (0: never expires).
// Ages are whole seconds of an injectable clock; every operation holds the lock for its whole run.
#include "base/thread/Mutex.h"

#include <cstdint>
#include <ctime>
#include <map>

template <class Value>
struct CacheItem {
    Value m_value;
    int32_t m_time = 0;
    int32_t m_minLifetime = 0;
    int32_t m_maxLifetime = 0;
};

template <class Key, class Value, class Lock>
class Cache {
public:
    using Clock = int32_t (*)();

    static int32_t WallClock() { return static_cast<int32_t>(std::time(nullptr)); }

    void SetClock(Clock clock) { m_clock = clock ? clock : &WallClock; }

    void Set(const Key& key, const Value& value, int maxLifetime, int minLifetime)
    {
        ScopedLock<Lock> hold(m_lock);
        CacheItem<Value>& item = m_items[key];
        item.m_value = value;
        item.m_time = m_clock();
        item.m_minLifetime = minLifetime;
        item.m_maxLifetime = maxLifetime;
    }

    bool Get(const Key& key, Value& out, bool removeExpired)
    {
        ScopedLock<Lock> hold(m_lock);
        auto it = m_items.find(key);
        if (it == m_items.end())
            return false;
        if (Expired(it->second)) {
            if (removeExpired)
                m_items.erase(it);
            return false;
        }
        out = it->second.m_value;
        return true;
    }

    // A soft removal of a young item only shortens its life to its minimum lifetime.
    bool Remove(const Key& key, bool force)
    {
        ScopedLock<Lock> hold(m_lock);
        auto it = m_items.find(key);
        if (it == m_items.end())
            return false;
        CacheItem<Value>& item = it->second;
        if (!force && item.m_minLifetime >= 1 && (item.m_maxLifetime == 0 || item.m_minLifetime < item.m_maxLifetime) &&
            Age(item) < item.m_minLifetime) {
            item.m_maxLifetime = item.m_minLifetime;
            return false;
        }
        m_items.erase(it);
        return true;
    }

    bool Find(const Key& key, bool checkExpiry)
    {
        ScopedLock<Lock> hold(m_lock);
        auto it = m_items.find(key);
        return it != m_items.end() && !(checkExpiry && Expired(it->second));
    }

    void Clear()
    {
        ScopedLock<Lock> hold(m_lock);
        m_items.clear();
    }

private:
    int32_t Age(const CacheItem<Value>& item) const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(m_clock()) - static_cast<uint32_t>(item.m_time));
    }
    bool Expired(const CacheItem<Value>& item) const { return item.m_maxLifetime != 0 && Age(item) >= item.m_maxLifetime; }

    Lock m_lock;
    std::map<Key, CacheItem<Value>> m_items;
    Clock m_clock = &WallClock;
};
