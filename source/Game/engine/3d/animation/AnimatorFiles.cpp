#include "Game/engine/3d/animation/AnimatorFiles.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/CTimelineController.h"
#include "eng/collada/SAnimationAccessor.h"

namespace animfiles {

eng::collada::CSceneNodeAnimator* BuildAnimator(const char* file)
{
    if (!file || !*file)
        return nullptr;
    eng::collada::CSceneNodeAnimator* animator =
        eng::collada::CColladaDatabase::constructAnimator(file, &eng::collada::CColladaDatabase::DefaultFactory);
    if (animator && !animator->getTimelineCtrl()) {
        eng::collada::SCollada* data = animator->getDatabase().getData();
        auto* controller = new eng::collada::CTimelineController(data ? &data->AnimationClips : nullptr);
        controller->setClip(0);
        animator->setTimelineCtrl(controller);
        controller->drop();
    }
    return animator;
}

int TargetCount(eng::collada::CSceneNodeAnimator& animator) { return animator.getEntryCount(); }

int TargetType(eng::collada::CSceneNodeAnimator& animator, int i)
{
    const eng::collada::SAnimation* animation = animator.getAnimation(i);
    return animation ? animation->Channel.ChannelType : 0;
}

void TargetValue(eng::collada::CSceneNodeAnimator& animator, int i, int timeMs, void* out)
{
    int hint = 0;
    eng::collada::SAnimationAccessor(animator.getAnimation(i)).getValue(timeMs, out, hint, true);
}

} // namespace animfiles
