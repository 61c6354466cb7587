#pragma once
// The position of a database animation: a named clip of the clip library (or an explicit range)
// played at a speed factor, forwards or backwards, looping or stopping at its end.
#include "eng/collada/SCollada.h"
#include "eng/scene/ITimelineController.h"

namespace eng {
namespace collada {

class CTimelineController : public scene::ITimelineController {
public:
    // clips may be null: then ranges are set with setRange.
    explicit CTimelineController(SLibraryAnimationClips* clips = nullptr) : Clips(clips) {}

    void update(int clockMs) override;
    void jumpTo(int ms) override;
    void setClip(int index) override;
    int setClip(const char* name) override;
    int getClipIndex(const char* name) const override;
    int getClipCount() const override;
    int getClipStart(int index) const override;
    int getClipEnd(int index) const override;
    int getClipLength(int index) const override { return getClipEnd(index) - getClipStart(index); }
    int getCurrentClipStart() const override { return getClipStart(ClipIndex); }
    int getCurrentClipEnd() const override { return getClipEnd(ClipIndex); }
    int getCurrentClipLength() const override { return getClipLength(ClipIndex); }
    int getCurrentClipIndex() const override { return ClipIndex; }
    const char* getClipName(int index) const override;
    void setLoop(bool loop) override { Loop = loop; }
    bool getLoop() const override { return Loop; }
    void setScale(float speed) override { Speed = speed; }
    float getScale() const override { return Speed; }
    void setRange(int startMs, int endMs, bool jump) override;

    void setEndCallback(EndCallback callback, void* userData)
    {
        Callback = callback;
        UserData = userData;
    }
    // The position the animators read.
    int getCurrentTime() const { return CurrentTimeMs; }
    bool isEndReached() const { return EndReached; }
    int getRangeStart() const { return RangeStartMs; }
    int getRangeEnd() const { return RangeEndMs; }

private:
    const SAnimationClip* clip(int index) const;
    void setRangeMs(int startMs, int endMs);
    // The position left the range across `boundary`.
    void wrap(bool forwards, float boundary);
    void callEnd();

    int CurrentTimeMs = 0;
    EndCallback Callback = nullptr;
    void* UserData = nullptr;
    int RangeStartMs = 0;
    int RangeEndMs = 0;
    bool Loop = true;
    float LastStep = 0.f;
    float RangeStart = 0.f;
    float RangeLength = 0.f;
    // The last clock value in ms: steps are taken from whole-ms differences, wrap-safe, since a
    // float of the clock in seconds loses a frame's milliseconds a few days into a run.
    int LastClockMs = 0;
    float CurrentTime = 0.f;
    float Speed = 1.f;
    SLibraryAnimationClips* Clips;
    int ClipIndex = 0;
    bool EndReached = false;
    bool Started = false;
};

} // namespace collada
} // namespace eng
