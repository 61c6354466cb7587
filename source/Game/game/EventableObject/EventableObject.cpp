/*
 * Runs delayed callbacks from a frame step. Scheduling finds the holder through the manager by
 * instance id, then puts one event in both the owner's map and the holder's list, each counting
 * one use. The holder's Update counts the time down and runs what is due. It never touches the
 * owner's map, so a finished event still occupies its key there. The manager's mutex guards the id
 * map alone, not the events or their use counts.
 */
#include "Game/game/EventableObject/EventableObject.h"

#include "base/thread/Logger.h"

void TimedEvent::Release(TimedEvent* event)
{
    if (--event->m_useCount > 0)
        return;
    delete event->m_pCallback;
    delete event;
}

EventableObject::~EventableObject()
{
    for (auto& entry : m_eventMap) {
        // Marked before the release because the holder's list may still have the event; the mark
        // makes Update drop it without running the callback.
        entry.second->m_bExpired = true;
        TimedEvent::Release(entry.second);
    }
    m_eventMap.clear();
}

bool EventableObject::event_AddEvent(uint32_t key, TimedEventCallback* callback, uint32_t period, uint16_t repeats,
                                     uint8_t flags)
{
    EventableObjectMgr* mgr = EventableObjectMgr::s_instance.get();
    EventableObjectHolder* holder = mgr ? mgr->GetHolder(event_GetInstanceID()) : nullptr;
    if (!holder || m_eventMap.count(key)) {
        LOG_W("timed event %u not scheduled (%s)", key, holder ? "key in use" : "no holder");
        delete callback;
        return false;
    }
    auto* event = new TimedEvent;
    event->m_pCallback = callback;
    event->m_flags = flags;
    event->m_period = period;
    event->m_timeLeft = period;
    event->m_repeatsLeft = repeats;
    event->m_useCount = 1;
    m_eventMap[key] = event;
    holder->AddEvent(event);
    return true;
}

EventableObjectHolder::EventableObjectHolder(int id) : m_instanceId(id)
{
    // The result is not checked: under an id already registered, this holder stays out of the map
    // and GetHolder keeps returning the earlier one.
    if (EventableObjectMgr* mgr = EventableObjectMgr::s_instance.get())
        mgr->AddHolder(id, this);
}

EventableObjectHolder::~EventableObjectHolder()
{
    if (EventableObjectMgr* mgr = EventableObjectMgr::s_instance.get())
        mgr->RemoveHolder(this);
    for (TimedEvent* event : m_events)
        TimedEvent::Release(event);
    m_events.clear();
}

void EventableObjectHolder::AddEvent(TimedEvent* event)
{
    ++event->m_useCount;
    m_events.push_back(event);
}

void EventableObjectHolder::Update(long dt)
{
    // A negative dt counts as 0, yet an event with no time left is still due then.
    const uint32_t step = dt > 0 ? (uint32_t)dt : 0;
    for (auto it = m_events.begin(); it != m_events.end();) {
        // A callback may append events to this list; std::list iterators stay valid through that.
        auto next = std::next(it);
        TimedEvent* event = *it;
        // Its owner is gone, also when an earlier callback of this update took it away: the
        // callback must not run on a destroyed owner.
        if (event->m_bExpired) {
            m_events.erase(it);
            TimedEvent::Release(event);
            it = next;
            continue;
        }
        // With period 100 and steps of 40 the time goes 100, 60, 20, then the event runs. The
        // overshoot of 20 is not carried over, and one update runs an event at most once.
        if (event->m_timeLeft > step) {
            event->m_timeLeft -= step;
            it = next;
            continue;
        }
        if (event->m_flags & TimedEvent::FLAG_RUN_ONCE) {
            event->m_bExpired = true;
            if (event->m_pCallback)
                event->m_pCallback->Run();
        } else {
            if (event->m_pCallback)
                event->m_pCallback->Run();
            // Starting from 3, the third run brings the count to 0 and expires the event; a count
            // that starts at 0 is not decremented.
            if (event->m_repeatsLeft != 0 && --event->m_repeatsLeft == 0)
                event->m_bExpired = true;
        }
        // Also true when the callback destroyed the owner; the holder's own use has kept the event
        // alive up to here.
        if (event->m_bExpired) {
            m_events.erase(it);
            TimedEvent::Release(event);
        } else {
            event->m_timeLeft = event->m_period;
        }
        it = next;
    }
}

EventableObjectMgr::~EventableObjectMgr()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_holders.clear();
}

bool EventableObjectMgr::AddHolder(int id, EventableObjectHolder* holder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_holders.emplace(id, holder).second;
}

void EventableObjectMgr::RemoveHolder(EventableObjectHolder* holder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Searched by pointer, not id, so a holder whose registration was refused cannot remove the
    // one registered under the same id.
    for (auto it = m_holders.begin(); it != m_holders.end(); ++it) {
        if (it->second == holder) {
            m_holders.erase(it);
            return;
        }
    }
}

EventableObjectHolder* EventableObjectMgr::GetHolder(int id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_holders.find(id);
    return it == m_holders.end() ? nullptr : it->second;
}
