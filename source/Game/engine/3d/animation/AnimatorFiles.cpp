/*
 * Wraps building a collada animator from a file and reading its targets by index, the calls
 * AnimTraceMgr samples its traces with.
 */
#include "Game/engine/3d/animation/AnimatorFiles.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CSceneNodeAnimator.h"

namespace animfiles {

eng::collada::CSceneNodeAnimator* BuildAnimator(const char* file)
{
    if (!file || !*file)
        return nullptr;
    return eng::collada::CColladaDatabase::constructAnimator(file, &eng::collada::CColladaDatabase::DefaultFactory);
}

int TargetCount(eng::collada::CSceneNodeAnimator& animator) { return animator.getTargetCount(); }

int TargetType(eng::collada::CSceneNodeAnimator& animator, int i)
{
    const eng::collada::SChannel* channel = animator.getAnimationTrack(i);
    // Zero lies outside the ranges AnimTraceMgr::Sample tests for, so a target without a channel
    // is passed over.
    return channel ? channel->ChannelType : 0;
}

void TargetValue(eng::collada::CSceneNodeAnimator& animator, int i, int timeMs, void* out)
{
    animator.getAnimationValue(i, timeMs, out);
}

} // namespace animfiles
