#pragma once
#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace scene {

// Turns the frame clock into an animation's position: a clip or range played at a speed,
// looping or stopping at its end; implemented with the scene database's animators.
class ITimelineController : public IReferenceCounted {
public:
    // Called when the position passes an end of the range.
    using EndCallback = void (*)(ITimelineController* controller, void* userData);

    virtual void update(int clockMs) = 0;
    virtual void jumpTo(int ms) = 0;
    virtual void setClip(int index) = 0;
    virtual int setClip(const char* name) = 0;
    virtual int getClipIndex(const char* name) const = 0;
    virtual int getClipCount() const = 0;
    virtual int getClipStart(int index) const = 0;
    virtual int getClipEnd(int index) const = 0;
    virtual int getClipLength(int index) const = 0;
    virtual int getCurrentClipStart() const = 0;
    virtual int getCurrentClipEnd() const = 0;
    virtual int getCurrentClipLength() const = 0;
    virtual int getCurrentClipIndex() const = 0;
    virtual const char* getClipName(int index) const = 0;
    virtual void setLoop(bool loop) = 0;
    virtual bool getLoop() const = 0;
    virtual void setScale(float speed) = 0;
    virtual float getScale() const = 0;
    virtual void setRange(int startMs, int endMs, bool jump) = 0;
};

} // namespace scene
} // namespace eng
