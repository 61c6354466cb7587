/*
 * Turns clock values into a position within a clip or range. update advances CurrentTime in
 * seconds, wrap handles leaving the range, and the result is published in whole milliseconds as
 * CurrentTimeMs.
 */
#include "eng/collada/CTimelineController.h"

#include <cmath>
#include <cstdint>
#include <strings.h>

namespace eng {
namespace collada {

void CTimelineController::update(int clockMs)
{
    float step = 0.f;
    // The first update only records the clock, as there is no earlier value to measure from.
    // Later, 40 ms at Speed 2 gives a step of 0.08 s.
    if (Started)
        step = float(int32_t(uint32_t(clockMs) - uint32_t(LastClockMs))) / 1000.f * Speed;
    Started = true;
    LastClockMs = clockMs;
    CurrentTime += step;
    if (step < 0.f) {
        LastStep = -step;
        if (CurrentTime < RangeStart)
            wrap(false, RangeStart);
    } else {
        LastStep = step;
        if (CurrentTime > RangeStart + RangeLength)
            wrap(true, RangeStart + RangeLength);
    }
    // Computed after wrap, so a jumpTo made by the end callback takes hold. During that callback
    // getCurrentTime still returns the previous position.
    CurrentTimeMs = int(CurrentTime * 1000.f);
}

void CTimelineController::wrap(bool forwards, float boundary)
{
    if (!Loop) {
        CurrentTime = boundary;
        if (!EndReached) {
            // Set before the callback, so that a jumpTo or setClip inside it can clear the flag
            // again. Until then the end is reported once.
            EndReached = true;
            callEnd();
        }
        return;
    }
    const float end = RangeStart + RangeLength;
    // fmod by a zero length would give NaN. For a range of 1 to 3 s, 3.5 forwards becomes 1 + 0.5
    // = 1.5, and 0.5 backwards becomes 3 - 0.5 = 2.5. A step spanning several lengths still makes
    // one callback.
    if (RangeLength == 0.f)
        CurrentTime = RangeStart;
    else if (forwards)
        CurrentTime = RangeStart + std::fmod(CurrentTime - end, RangeLength);
    else
        CurrentTime = end + std::fmod(CurrentTime - RangeStart, RangeLength);
    callEnd();
}

void CTimelineController::callEnd()
{
    if (Callback)
        Callback(this, UserData);
}

// The position is not clamped to the range; the next update deals with that.
void CTimelineController::jumpTo(int ms)
{
    CurrentTimeMs = ms;
    CurrentTime = float(ms) / 1000.f;
    EndReached = false;
}

void CTimelineController::setRangeMs(int startMs, int endMs)
{
    RangeStartMs = startMs;
    RangeEndMs = endMs;
    RangeStart = float(startMs) / 1000.f;
    RangeLength = float(endMs - startMs) / 1000.f;
}

// The range must be set before the jump, which reads RangeStartMs. An unknown index gives an empty
// range at 0.
void CTimelineController::setClip(int index)
{
    ClipIndex = index;
    EndReached = false;
    setRangeMs(getCurrentClipStart(), getCurrentClipEnd());
    jumpTo(RangeStartMs);
}

int CTimelineController::setClip(const char* name)
{
    const int index = getClipIndex(name);
    if (index >= 0)
        setClip(index);
    return index;
}

// Ignores case, and the first match wins; -1 means no library, no name or no match.
int CTimelineController::getClipIndex(const char* name) const
{
    if (!Clips || !name)
        return -1;
    for (size_t i = 0; i < Clips->Clips.size(); ++i)
        if (strcasecmp(Clips->Clips[i].Id.c_str(), name) == 0)
            return int(i);
    return -1;
}

int CTimelineController::getClipCount() const { return Clips ? int(Clips->Clips.size()) : 0; }

const SAnimationClip* CTimelineController::clip(int index) const
{
    // An index outside the library reads as an empty clip rather than past the array.
    if (!Clips || index < 0 || size_t(index) >= Clips->Clips.size())
        return nullptr;
    return &Clips->Clips[size_t(index)];
}

int CTimelineController::getClipStart(int index) const
{
    const SAnimationClip* c = clip(index);
    return c ? c->Begin : 0;
}

int CTimelineController::getClipEnd(int index) const
{
    const SAnimationClip* c = clip(index);
    return c ? c->End : 0;
}

const char* CTimelineController::getClipName(int index) const
{
    const SAnimationClip* c = clip(index);
    return c ? c->Id.c_str() : nullptr;
}

// With a clip library the given range is ignored, but jump still returns to the start of the
// current one.
void CTimelineController::setRange(int startMs, int endMs, bool jump)
{
    if (!Clips)
        setRangeMs(startMs, endMs);
    if (jump)
        jumpTo(RangeStartMs);
}

} // namespace collada
} // namespace eng
