/*
 * Passes clip requests on to an optional timeline controller and holds one counted reference to it
 * until it is replaced or the animator is destroyed.
 */
#include "eng/scene/ISceneNodeAnimator.h"

#include "eng/scene/ITimelineController.h"

namespace eng {
namespace scene {

ISceneNodeAnimator::~ISceneNodeAnimator()
{
    if (TimelineCtrl)
        TimelineCtrl->drop();
}

void ISceneNodeAnimator::setAnimationClip(int index)
{
    if (TimelineCtrl)
        TimelineCtrl->setClip(index);
}

void ISceneNodeAnimator::setAnimationClip(const char* name)
{
    if (TimelineCtrl)
        TimelineCtrl->setClip(name);
}

int ISceneNodeAnimator::getAnimationClipIndex(const char* name)
{
    return TimelineCtrl ? TimelineCtrl->getClipIndex(name) : -1;
}

void ISceneNodeAnimator::setTimelineCtrl(ITimelineController* controller)
{
    // Grab before drop: setting the current controller again then cannot free it in between.
    if (controller)
        controller->grab();
    if (TimelineCtrl)
        TimelineCtrl->drop();
    TimelineCtrl = controller;
}

} // namespace scene
} // namespace eng
