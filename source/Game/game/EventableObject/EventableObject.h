#pragma once
// Callbacks that run after a delay, once, a fixed number of times or endlessly, driven by the
// frame time. An event is held by its owner's map and by one holder's list; it is deleted
// when the last of them lets it go.
#include "base/thread/Singleton.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>

class EventableObjectHolder;

// The work of an event.
class TimedEventCallback {
public:
    virtual ~TimedEventCallback() {}
    virtual void Run() = 0;
};

struct TimedEvent {
    enum { FLAG_RUN_ONCE = 0x02 };

    TimedEventCallback* m_pCallback = nullptr;
    uint8_t m_flags = 0;
    uint32_t m_period = 0;
    uint32_t m_timeLeft = 0;
    // Runs still to come; 0 without limit.
    uint16_t m_repeatsLeft = 0;
    // Finished, or its owner is gone: the holder lets it go when its time comes.
    bool m_bExpired = false;
    // Containers holding the event (its owner's map and a holder's list).
    int32_t m_useCount = 0;

    // One container lets the event go; the last one deletes it with its callback.
    static void Release(TimedEvent* event);
};

class EventableObject {
public:
    EventableObject() = default;
    virtual ~EventableObject();
    EventableObject(const EventableObject&) = delete;
    EventableObject& operator=(const EventableObject&) = delete;

    // The instance id of the holder that runs this object's events.
    virtual int event_GetInstanceID() { return 0; }

    // Schedules callback (taken over) under key: first run after period ms, then every period
    // ms, repeats times (0: endlessly), or once with FLAG_RUN_ONCE. The event goes into this
    // object's map and the list of the holder of event_GetInstanceID(); false (callback deleted)
    // without that holder or when key is in use.
    bool event_AddEvent(uint32_t key, TimedEventCallback* callback, uint32_t period, uint16_t repeats,
                        uint8_t flags);
    bool event_HasEvent(uint32_t key) const { return m_eventMap.count(key) != 0; }

    std::map<uint32_t, TimedEvent*> m_eventMap;
};

class EventableObjectHolder {
public:
    explicit EventableObjectHolder(int id);
    ~EventableObjectHolder();
    EventableObjectHolder(const EventableObjectHolder&) = delete;
    EventableObjectHolder& operator=(const EventableObjectHolder&) = delete;

    // Advances every event by dt ms; due events run.
    void Update(long dt);
    // Takes a use of event into the list (the scheduling side).
    void AddEvent(TimedEvent* event);
    int GetInstanceID() const { return m_instanceId; }
    size_t GetEventCount() const { return m_events.size(); }

private:
    int m_instanceId;
    std::list<TimedEvent*> m_events;
};

class EventableObjectMgr : public Singleton<EventableObjectMgr> {
public:
    ~EventableObjectMgr() override;

    // An id already registered keeps its earlier holder; false then.
    bool AddHolder(int id, EventableObjectHolder* holder);
    // Removes the first entry (in key order) naming holder.
    void RemoveHolder(EventableObjectHolder* holder);
    EventableObjectHolder* GetHolder(int id);

private:
    std::map<int, EventableObjectHolder*> m_holders;
    std::mutex m_lock;
};
