#pragma once
// Turns the advance of an animator's timeline into calls of its event callback,
// one per event name whose key time was passed.
#include "eng/collada/SCollada.h"
#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace collada {

struct STriggeredEvent {
    // How far the update time is past the event's key time, in milliseconds.
    s32 Time;
    const char* Name;
};

typedef void (*EventCallback)(const STriggeredEvent& event, void* userData);

class CEventsManager : public IReferenceCounted {
public:
    CEventsManager(const SEvents* events, EventCallback callback, void* userData)
        : Callback(callback), UserData(userData), LastDispatched(-1), Events(events)
    {
    }

    // Events with from < key time <= to.
    virtual void onUpdate(int from, int to);
    // One frame of a timeline that may have wrapped from loopEnd back to loopBegin.
    virtual void onUpdate(int previous, int current, int loopBegin, int loopEnd);
    // The key time of the last event of that name, -1 when there is none.
    virtual int getEventTimeFromEventName(const char* name);

    void dispatchEvents(int first, int last, int time);
    void setCallback(EventCallback callback, void* userData)
    {
        Callback = callback;
        UserData = userData;
    }
    int getLastDispatched() const { return LastDispatched; }

private:
    bool knownFormat() const;
    bool frameFormat() const { return Events->KeyFormat == 1 || Events->KeyFormat == 3; }
    int keyCount() const;
    // Index of the last key at or before t; -1 before the first.
    int lastKeyAtOrBefore(int t) const;
    int keyTimeMs(int key) const;

    EventCallback Callback;
    void* UserData;
    int LastDispatched;
    const SEvents* Events;
};

} // namespace collada
} // namespace eng
