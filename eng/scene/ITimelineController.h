#pragma once
#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace scene {

// Chooses the clip an animator plays; implemented with the scene database's animators.
class ITimelineController : public IReferenceCounted {
public:
    virtual void setClip(int index) = 0;
    virtual void setClip(const char* name) = 0;
    virtual int getClipIndex(const char* name) const = 0;
};

} // namespace scene
} // namespace eng
