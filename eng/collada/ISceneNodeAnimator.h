#pragma once
// The base of the database animators: tracks bound to targets on a timeline.
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace collada {

class ISceneNodeAnimator : public scene::ISceneNodeAnimator {
public:
    virtual bool isTrackEnabled(int) const { return true; }
    virtual void forceUnbindAll() {}
    virtual void onUnbindAll() { forceUnbindAll(); }
};

} // namespace collada
} // namespace eng
