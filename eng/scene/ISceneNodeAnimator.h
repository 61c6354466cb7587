/*
 * Declares the common base of the node animators. The per-frame step and cloning are left pure,
 * while events, binding, timing and length have neutral defaults to override as needed. Clip calls
 * go to a timeline controller that the animator shares by reference count.
 */
#pragma once
#include "eng/IEventReceiver.h"
#include "eng/io/IAttributeExchangingObject.h"
#include "eng/scene/ESceneNodeTypes.h"

namespace eng {
namespace scene {

class ISceneNode;
class ITimelineController;

// Changes a node over time; the defaults do nothing.
class ISceneNodeAnimator : public virtual io::IAttributeExchangingObject, public IEventReceiver {
public:
    ISceneNodeAnimator() : TimelineCtrl(nullptr) {}
    ~ISceneNodeAnimator() override;

    virtual void animateNode(ISceneNode* node, u32 timeMs) = 0;
    virtual void updateTime(u32 timeMs) {}
    virtual ISceneNodeAnimator* createClone() = 0;
    virtual bool isEventReceiverEnabled() const { return false; }
    bool onEvent(const SEvent&) override { return false; }
    virtual E_SCENE_NODE_ANIMATOR_TYPE getType() const { return ESNAT_UNKNOWN; }
    virtual void onBind(ISceneNode* node) {}
    virtual void onUnbind(ISceneNode* node) {}
    // The clip operations need a timeline controller; without one they do nothing (index -1).
    virtual void setAnimationClip(int index);
    virtual void setAnimationClip(const char* name);
    virtual int getAnimationClipIndex(const char* name);
    // Adds a reference of its own, so the caller keeps and still has to drop the one it holds.
    // Null detaches the current controller.
    virtual void setTimelineCtrl(ITimelineController* controller);
    virtual const ITimelineController* getTimelineCtrl() const { return TimelineCtrl; }
    virtual ITimelineController* getTimelineCtrl() { return TimelineCtrl; }
    virtual u32 getLength() const { return 0; }
    virtual void computeAnimationValues(u32 timeMs) {}
    virtual void applyAnimationValues(u32 timeMs) {}

private:
    // Null until one is set, hence the tests before each use.
    ITimelineController* TimelineCtrl;
};

} // namespace scene
} // namespace eng
