/*
 * Turns a step of animation time into callbacks for the named events whose keys it passed. Both
 * onUpdate forms map times to key indices through lastKeyAtOrBefore, and dispatchEvents clamps the
 * range and calls back once per name. The search stops at the first later key, so keys must be in
 * ascending order.
 */
#include "eng/collada/CEventsManager.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace collada {

namespace {
const f32 MS_PER_FRAME = 33.333332f;
}

bool CEventsManager::knownFormat() const
{
    return Events && (frameFormat() || Events->KeyFormat == 4);
}

int CEventsManager::keyCount() const
{
    // A key without its list of names is never dispatched.
    return int(std::min(Events->Keys.size(), Events->Lists.size()));
}

int CEventsManager::lastKeyAtOrBefore(int t) const
{
    if (!knownFormat())
        return 0;
    const int count = keyCount();
    for (int k = 0; k < count; ++k) {
        const f32 key = f32(Events->Keys[size_t(k)]);
        const bool after = frameFormat() ? f32(t) / MS_PER_FRAME < key : f32(t) < key;
        if (after)
            return k - 1;
    }
    return count - 1;
}

int CEventsManager::keyTimeMs(int key) const
{
    const int k = Events->Keys[size_t(key)];
    return frameFormat() ? int(f32(k) * MS_PER_FRAME) : k;
}

void CEventsManager::dispatchEvents(int first, int last, int time)
{
    if (!Callback || !knownFormat())
        return;
    first = std::max(first, 0);
    last = std::min(last, keyCount() - 1);
    for (int k = first; k <= last; ++k) {
        const f32 key = f32(Events->Keys[size_t(k)]);
        const f32 past = frameFormat() ? f32(time) + key * -MS_PER_FRAME : f32(time) - key;
        for (const std::string& name : Events->Lists[size_t(k)])
            Callback(STriggeredEvent{s32(past), name.c_str()}, UserData);
    }
}

void CEventsManager::onUpdate(int from, int to)
{
    if (!Callback)
        return;
    dispatchEvents(lastKeyAtOrBefore(from) + 1, lastKeyAtOrBefore(to), to);
}

void CEventsManager::onUpdate(int previous, int current, int loopBegin, int loopEnd)
{
    if (previous == current || !Callback)
        return;
    // Searching from previous - 1 includes a key exactly at previous; the test on LastDispatched
    // then drops it if the last step already ended on it.
    int first = lastKeyAtOrBefore(previous - 1) + 1;
    if (first == LastDispatched)
        ++first;
    const int last = lastKeyAtOrBefore(current);
    if (previous <= current) {
        dispatchEvents(first, last, current);
    } else {
        // On a wrap the tail is timed as if the loop had run on: going from 900 to 100 in a loop
        // of 0 to 1000 passes 1100, so an event at 950 ms is 150 ms past.
        dispatchEvents(first, lastKeyAtOrBefore(loopEnd), current - loopBegin + loopEnd);
        dispatchEvents(lastKeyAtOrBefore(loopBegin - 1) + 1, last, current);
    }
    LastDispatched = last;
}

int CEventsManager::getEventTimeFromEventName(const char* name)
{
    if (!knownFormat())
        return 0;
    if (Events->Lists.empty() || !name)
        return -1;
    // With duplicate names the last key wins; -1 means no match.
    int result = -1;
    for (int k = 0; k < keyCount(); ++k)
        for (const std::string& candidate : Events->Lists[size_t(k)])
            if (candidate == name)
                result = keyTimeMs(k);
    return result;
}

} // namespace collada
} // namespace eng
